// Searching the editor: Find Next up or down, with or without wrapping
// round, which selects and shows what it finds; and Replace All, which
// builds the new text in one pass and puts it in as one undoable step.

#include "Memo.h"

#include "TextView.h"
#include "WaitCursor.h"
#include "engine/ByteSearch.h"
#include "files/Error.h"

namespace editor {

namespace {

constexpr size_t npos = std::string_view::npos;

size_t findOnce(const engine::TextBuffer& text, const engine::Editor& document, std::string_view pattern,
                const Memo::SearchOptions& options)
{
    if (options.up) {
        const size_t found = engine::FindBackward(text, document.SelStart(), pattern, options.matchCase, options.wholeWord);
        if (found != npos || !options.wrap)
            return found;
        return engine::FindBackward(text, text.Size(), pattern, options.matchCase, options.wholeWord);
    }
    const size_t found = engine::FindForward(text, document.SelEnd(), pattern, options.matchCase, options.wholeWord);
    if (found != npos || !options.wrap)
        return found;
    return engine::FindForward(text, 0, pattern, options.matchCase, options.wholeWord);
}

} // namespace

bool Memo::FindNext(std::string_view pattern, bool matchCase, bool wholeWord)
{
    SearchOptions options;
    options.matchCase = matchCase;
    options.wholeWord = wholeWord;
    return Find(pattern, options);
}

bool Memo::Find(std::string_view pattern, const SearchOptions& options)
{
    engine::Editor& document = m_view->Document();
    size_t found = npos;
    {
        const WaitCursor wait;
        found = findOnce(document.Buffer(), document, pattern, options);
    }
    if (found == npos)
        return false;
    document.Select(found, found + pattern.size());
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
