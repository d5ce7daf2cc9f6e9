#include "Editor.h"

#include "ByteClasses.h"
#include "LineBreaks.h"

#include <algorithm>
#include <memory>

namespace engine {

namespace {

// A span at least this long is not copied into the undo step that removes
// it: the step keeps the text as it was instead, which costs the same for
// any size, and undoing it swaps the texts back.
constexpr size_t kSwapSpan = 1024 * 1024;

} // namespace

void Editor::Load(std::string bytes)
{
    const BreakCount count = CountBreaks(bytes);
    NormalizeBreaksInPlace(bytes, count, 0);
    LoadNormalized(std::move(bytes), count.breaks);
}

void Editor::LoadNormalized(std::string bytes, size_t breaks)
{
    TextBuffer text;
    // The old text goes first, so that two texts are never held at once.
    m_buffer = TextBuffer();
    text.LoadNormalized(std::move(bytes), breaks);
    Load(std::move(text));
}

void Editor::Load(TextBuffer&& text)
{
    m_buffer = std::move(text);
    m_history.Clear();
    m_state = m_nextState++;
    m_sel = Selection{};
    m_modified = false;
    if (onReset)
        onReset();
    if (onSelection)
        onSelection();
}

size_t Editor::Snap(size_t pos) const
{
    pos = std::min(pos, m_buffer.Size());
    return m_buffer.InsideBreak(pos) ? pos - 1 : pos;
}

void Editor::Select(size_t anchor, size_t caret)
{
    const Selection next{Snap(anchor), Snap(caret)};
    if (next.anchor == m_sel.anchor && next.caret == m_sel.caret)
        return;
    m_sel = next;
    m_history.CloseRun();
    if (onSelection)
        onSelection();
}

void Editor::SetModified(bool modified)
{
    m_modified = modified;
    if (modified)
        m_history.ForgetSaved();
    else
        m_history.MarkSaved();
}

void Editor::apply(size_t pos, size_t removed, std::string_view inserted, bool modified)
{
    m_buffer.Replace(pos, removed, inserted);
    m_modified = modified;
    if (onReplaced)
        onReplaced(pos, removed, inserted.size());
}

void Editor::record(size_t pos, std::string removed, std::string_view inserted, Selection before, EditKind kind)
{
    Change change;
    change.pos = pos;
    change.removed = std::move(removed);
    change.inserted = std::string(inserted);
    recordStep(std::move(change), before, kind);
}

// Every step ends here: the selections around it, and the history's bound
// as the text now stands.
void Editor::recordStep(Change change, Selection before, EditKind kind)
{
    change.before = before;
    change.after = m_sel;
    change.stateBefore = m_stateBefore;
    change.stateAfter = m_state;
    m_history.SetLimit(historyLimit());
    m_history.Record(std::move(change), kind);
}

void Editor::ReplaceSelection(std::string_view text, EditKind kind)
{
    replaceSpan(SelStart(), SelEnd() - SelStart(), text, kind);
}

void Editor::Delete(size_t from, size_t to)
{
    from = Snap(from);
    to = Snap(to);
    replaceSpan(std::min(from, to), std::max(from, to) - std::min(from, to), {}, EditKind::Other);
}

// The selection before the change is the one the user had, so that undo
// gives back what was selected (and only that).
void Editor::replaceSpan(size_t start, size_t length, std::string_view text, EditKind kind)
{
    std::string copy;
    if (!FollowsBreakRule(text)) {
        copy = NormalizeBreaks(text);
        text = copy;
    }
    const std::string_view normalized = text;
    if (length == 0 && normalized.empty())
        return;
    const Selection before = m_sel;
    newState();
    if (length >= kSwapSpan) {
        auto old = std::make_shared<TextBuffer>(m_buffer.Snapshot());
        apply(start, length, normalized);
        m_sel = Selection{start + normalized.size(), start + normalized.size()};
        recordSwap(start, std::move(old), length, normalized.size(), length, before, kind);
    } else {
        std::string removed = m_buffer.Copy(start, length);
        apply(start, length, normalized);
        m_sel = Selection{start + normalized.size(), start + normalized.size()};
        record(start, std::move(removed), normalized, before, kind);
    }
    if (onSelection)
        onSelection();
}

// A step whose other side is a whole text, held rather than copied.
void Editor::recordSwap(size_t pos, std::shared_ptr<TextBuffer> other, size_t removedLength,
                        size_t insertedLength, size_t heldBytes, Selection before, EditKind kind, bool keepsPlace)
{
    Change change;
    change.pos = pos;
    change.keepsPlace = keepsPlace;
    change.otherText = std::move(other);
    change.removedLength = removedLength;
    change.insertedLength = insertedLength;
    change.otherBytes = heldBytes;
    recordStep(std::move(change), before, kind);
}

bool Editor::ReplaceAll(std::string_view text)
{
    const std::string_view old = m_buffer.Contiguous();
    size_t prefix = 0, oldLength = 0, newLength = 0;
    if (!DifferingSpan(old, text, prefix, oldLength, newLength))
        return false;
    replaceDifferingSpan(prefix, oldLength, text.substr(prefix, newLength));
    return true;
}

void Editor::replaceDifferingSpan(size_t prefix, size_t oldLength, std::string_view inserted)
{
    const Selection before = m_sel;
    std::string removed = m_buffer.Copy(prefix, oldLength);
    newState();
    apply(prefix, oldLength, inserted);
    // The caret keeps its offset where it can.
    const size_t caret = Snap(std::min(m_sel.caret, m_buffer.Size()));
    m_sel = Selection{caret, caret};
    recordWhole(prefix, std::move(removed), inserted.size(), before);
    if (onSelection)
        onSelection();
}

// A step for a change of most of the text: its new bytes are left in the
// text, and copied out only if it is ever undone. Its undo and redo keep
// the selection where the user had it.
void Editor::recordWhole(size_t pos, std::string removed, size_t insertedLength, Selection before)
{
    Change change;
    change.pos = pos;
    change.keepsPlace = true;
    change.removed = std::move(removed);
    change.insertedInText = insertedLength;
    recordStep(std::move(change), before, EditKind::Other);
}

WholeText::WholeText(std::string_view from, std::string text, size_t breaks)
{
    m_differs = DifferingSpan(from, text, m_prefix, m_oldLength, m_newLength);
    if (!m_differs)
        return;
    m_swap = m_newLength >= text.size() / 2;
    if (m_swap && breaks != kUncounted)
        m_loaded.LoadNormalized(std::move(text), breaks);
    else if (m_swap)
        m_loaded.Load(std::move(text));
    else
        m_span = text.substr(m_prefix, m_newLength);
}

bool Editor::ReplaceAll(std::string&& text)
{
    return ReplaceAll(WholeText(m_buffer.Contiguous(), std::move(text)));
}

bool Editor::ReplaceAll(WholeText&& text)
{
    if (!text.m_differs)
        return false;
    if (text.m_swap)
        swapInWhole(std::move(text.m_loaded), text.m_prefix, text.m_oldLength, text.m_newLength);
    else
        replaceDifferingSpan(text.m_prefix, text.m_oldLength, text.m_span);
    text.m_differs = false; // put in once only
    return true;
}

void Editor::swapInWhole(TextBuffer&& text, size_t prefix, size_t oldLength, size_t newLength)
{
    const Selection selection = m_sel;
    // The old text, as it is held, becomes the undo step's other side.
    auto before = std::make_shared<TextBuffer>(std::move(m_buffer));
    const size_t beforeSize = before->Size();
    m_buffer = std::move(text);
    m_modified = true;
    newState();
    if (onReplaced)
        onReplaced(prefix, oldLength, newLength);
    const size_t caret = Snap(selection.caret);
    m_sel = Selection{caret, caret};
    recordSwap(prefix, std::move(before), oldLength, newLength, beforeSize, selection, EditKind::Other, true);
    if (onSelection)
        onSelection();
}

void Editor::TransformInPlace(const std::function<void(char*, size_t)>& transform)
{
    const size_t size = m_buffer.Size();
    if (size == 0)
        return;
    // Piece by piece, each within one stored piece of the buffer: the old
    // bytes are kept from the first one that changes on, so an unchanged
    // beginning is never copied.
    constexpr size_t kPiece = 64 * 1024;
    std::string old;
    std::string removed;
    size_t first = SIZE_MAX;
    size_t last = 0;
    for (size_t at = 0, length = 0; at < size; at += length) {
        size_t storedStart = 0;
        const size_t stored = m_buffer.PieceAt(at, storedStart).size();
        length = std::min(kPiece, storedStart + stored - at);
        char* now = m_buffer.MutableSpan(at, length);
        old.assign(now, length);
        transform(now, length);
        size_t tail = length;
        while (tail > 0 && old[tail - 1] == now[tail - 1])
            --tail;
        if (tail == 0) { // nothing changed in this piece
            if (first != SIZE_MAX)
                removed += old;
            continue;
        }
        if (first == SIZE_MAX) {
            size_t head = 0;
            while (old[head] == now[head])
                ++head;
            first = at + head;
            removed.reserve(size - first);
            removed.append(old, head, std::string::npos);
        } else {
            removed += old;
        }
        last = at + tail;
    }
    if (first == SIZE_MAX)
        return;
    removed.resize(last - first);
    m_modified = true;
    newState();
    recordWhole(first, std::move(removed), last - first, m_sel);
    if (onReplaced)
        onReplaced(first, last - first, last - first);
}

void Editor::DeleteBackward()
{
    if (HasSelection()) {
        ReplaceSelection({}, EditKind::Other);
        return;
    }
    const size_t caret = Caret();
    if (caret == 0)
        return;
    const size_t from = PrevChar(caret);
    replaceSpan(from, caret - from, {}, EditKind::Backspace);
}

void Editor::DeleteForward()
{
    if (HasSelection()) {
        ReplaceSelection({}, EditKind::Other);
        return;
    }
    const size_t caret = Caret();
    if (caret >= Size())
        return;
    replaceSpan(caret, NextChar(caret) - caret, {}, EditKind::Delete);
}

bool Editor::Undo()
{
    Change* step = m_history.Undo();
    if (!step)
        return false;
    m_state = step->stateBefore;
    if (step->otherText) {
        swapText(*step->otherText, step->pos, step->insertedLength, step->removedLength);
    } else if (step->insertedInText > 0) {
        step->inserted = m_buffer.Copy(step->pos, step->insertedInText);
        step->insertedInText = 0;
        m_history.Grew(step->inserted.size());
    }
    if (!step->otherText)
        apply(step->pos, step->inserted.size(), step->removed, !m_history.AtSaved());
    if (step->keepsPlace || step->before.anchor != step->before.caret) {
        // A selection that was replaced comes back selected; after a step
        // over the whole text, the caret comes back where it stood.
        m_sel = Selection{Snap(step->before.anchor), Snap(step->before.caret)};
    } else {
        // As desktop editors do: the caret goes after the text put back.
        const size_t caret = Snap(step->pos + step->RemovedLength());
        m_sel = Selection{caret, caret};
    }
    if (onSelection)
        onSelection();
    return true;
}

bool Editor::Redo()
{
    const Change* step = m_history.Redo();
    if (!step)
        return false;
    m_state = step->stateAfter;
    if (step->otherText)
        swapText(*step->otherText, step->pos, step->removedLength, step->insertedLength);
    else
        apply(step->pos, step->removed.size(), step->inserted, !m_history.AtSaved());
    if (step->keepsPlace) {
        m_sel = Selection{Snap(step->after.anchor), Snap(step->after.caret)};
    } else {
        const size_t caret = Snap(step->pos + step->InsertedLength());
        m_sel = Selection{caret, caret};
    }
    if (onSelection)
        onSelection();
    return true;
}

// Undoing or redoing a step that holds the whole text of its other side:
// the span [pos, pos + removed) of the text becomes [pos, pos + inserted)
// by trading the two texts, at no cost that grows with them.
void Editor::swapText(TextBuffer& other, size_t pos, size_t removed, size_t inserted)
{
    std::swap(m_buffer, other);
    m_modified = !m_history.AtSaved();
    if (onReplaced)
        onReplaced(pos, removed, inserted);
}

size_t Editor::PrevChar(size_t pos) const
{
    if (pos == 0)
        return 0;
    return m_buffer.InsideBreak(pos - 1) ? pos - 2 : pos - 1;
}

size_t Editor::NextChar(size_t pos) const
{
    if (pos >= Size())
        return Size();
    return m_buffer.At(pos) == '\r' ? std::min(pos + 2, Size()) : pos + 1;
}

size_t Editor::NextWord(size_t pos) const
{
    const size_t line = m_buffer.LineOf(pos);
    const size_t end = m_buffer.LineEnd(line);
    if (pos >= end)
        return line + 1 < m_buffer.LineCount() ? m_buffer.LineStart(line + 1) : pos;
    auto at = [this](size_t p) { return static_cast<unsigned char>(m_buffer.At(p)); };
    // Over a run of word bytes, or of other bytes (punctuation, signs,
    // control bytes); a blank starts no run.
    const ByteClass run = ClassOf(at(pos));
    while (pos < end && run != ByteClass::Blank && ClassOf(at(pos)) == run)
        ++pos;
    while (pos < end && IsBlank(at(pos)))
        ++pos;
    return pos;
}

size_t Editor::PrevWord(size_t pos) const
{
    const size_t line = m_buffer.LineOf(pos);
    const size_t start = m_buffer.LineStart(line);
    if (pos <= start)
        return line > 0 ? m_buffer.LineEnd(line - 1) : 0;
    auto at = [this](size_t p) { return static_cast<unsigned char>(m_buffer.At(p)); };
    while (pos > start && IsBlank(at(pos - 1)))
        --pos;
    if (pos > start) {
        const ByteClass run = ClassOf(at(pos - 1));
        while (pos > start && ClassOf(at(pos - 1)) == run)
            --pos;
    }
    return pos;
}

std::pair<size_t, size_t> Editor::WordAt(size_t pos) const
{
    const size_t line = m_buffer.LineOf(pos);
    const size_t start = m_buffer.LineStart(line);
    const size_t end = m_buffer.LineEnd(line);
    auto at = [this](size_t p) { return static_cast<unsigned char>(m_buffer.At(p)); };
    size_t from = pos;
    size_t to = pos;
    if (pos < end && !IsWordByte(at(pos)) && (pos == start || !IsWordByte(at(pos - 1))))
        return {pos, std::min(end, pos + 1)};
    while (from > start && IsWordByte(at(from - 1)))
        --from;
    while (to < end && IsWordByte(at(to)))
        ++to;
    return {from, to};
}

} // namespace engine
