// Searching the editor: Find Next up or down, with or without wrapping
// round, at once or a stretch at a time, which selects and shows what it
// finds; and Replace All, which builds the new text in one pass and puts
// it in as one undoable step.

#include "Memo.h"

#include "TextView.h"
#include "WaitCursor.h"
#include "engine/ByteSearch.h"
#include "files/Error.h"

namespace editor {

bool Memo::FindNext(std::string_view pattern, bool matchCase, bool wholeWord)
{
    SearchOptions options;
    options.matchCase = matchCase;
    options.wholeWord = wholeWord;
    return Find(pattern, options);
}

bool Memo::Find(std::string_view pattern, const SearchOptions& options)
{
    engine::FindSteps steps = StartFind(pattern, options);
    {
        const WaitCursor wait;
        FindStep(steps, SIZE_MAX);
    }
    return SelectFound(steps);
}

engine::FindSteps Memo::StartFind(std::string_view pattern, const SearchOptions& options) const
{
    const engine::Editor& document = m_view->Document();
    return engine::FindSteps(document.Buffer().Size(), document.SelStart(), document.SelEnd(), std::string(pattern),
                             options);
}

bool Memo::FindStep(engine::FindSteps& steps, size_t bytes) const
{
    return steps.Step(m_view->Document().Buffer(), bytes);
}

bool Memo::SelectFound(const engine::FindSteps& steps)
{
    if (steps.Found() == std::string_view::npos)
        return false;
    m_view->Document().Select(steps.Found(), steps.Found() + steps.Pattern().size());
    m_view->EnsureCaretVisible();
    return true;
}

bool Memo::SelectionMatches(std::string_view pattern, bool matchCase, bool wholeWord) const
{
    engine::Editor& document = m_view->Document();
    return document.SelEnd() - document.SelStart() == pattern.size()
        && engine::IsMatchAt(document.Buffer(), document.SelStart(), pattern, matchCase, wholeWord);
}

int Memo::ReplaceAll(std::string_view pattern, std::string_view replacement, bool matchCase, bool wholeWord)
{
    const WaitCursor wait;
    const std::string_view held = m_view->Document().ContiguousText();
    std::string text;
    const size_t count = engine::ReplaceEveryMatch(held, pattern, replacement, matchCase, wholeWord, text);
    if (count != 0)
        PutWholeText(ReadyWholeText(held, std::move(text)));
    return int(count);
}

} // namespace editor
