// Find Next on the editor: a search of the bytes from the end of the
// selection, which selects and shows what it finds.

#include "Memo.h"

#include "TextView.h"
#include "WaitCursor.h"
#include "engine/ByteSearch.h"

namespace editor {

bool Memo::FindNext(std::string_view pattern, bool matchCase, bool wholeWord)
{
    engine::Editor& document = m_view->Document();
    size_t found = std::string_view::npos;
    {
        const WaitCursor wait;
        found = engine::FindForward(document.Buffer(), document.SelEnd(), pattern, matchCase, wholeWord);
    }
    if (found == std::string_view::npos)
        return false;
    document.Select(found, found + pattern.size());
    m_view->EnsureCaretVisible();
    return true;
}

} // namespace editor
