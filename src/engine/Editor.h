#pragma once
// The document being edited: its bytes, its undo history, the selection and
// the editing operations on them, in byte offsets. It knows nothing of
// fonts or the screen. Plain C++, no Qt.

#include "LineBreaks.h"
#include "TextBuffer.h"
#include "UndoHistory.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// A whole new text made from the editor's own, readied beside it (on the
// thread that made it): where it differs from the text it was made from is
// found there, and, when most of it differs, its line index is built there
// too, so that putting it in costs the editor next to nothing.
class WholeText {
public:
    // `text`, made from `from`, already follows the line break rule;
    // `breaks`, when known, is how many line breaks it holds.
    static constexpr size_t kUncounted = size_t(-1);
    WholeText(std::string_view from, std::string text, size_t breaks = kUncounted);
    bool Differs() const { return m_differs; }

private:
    friend class Editor;
    bool m_differs = false;
    // Most of the text differs: the new text is loaded whole, to take the
    // old one's place. Otherwise only its span that differs is kept.
    bool m_swap = false;
    TextBuffer m_loaded;
    std::string m_span;
    size_t m_prefix = 0;
    size_t m_oldLength = 0;
    size_t m_newLength = 0;
};

class Editor {
public:
    // The most bytes the text may take, its line breaks held as CR LF:
    // offsets then fit the int of the editor control's interface.
    static constexpr size_t kDefaultCapacity = size_t(1024) * 1024 * 1024;
    explicit Editor(size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}
    size_t Capacity() const { return m_capacity; }
    // Whether `text` would fit as the whole text, and in place of the
    // selection: the one capacity rule of every edit, counted on the text
    // as it will be held (a lone CR or LF becomes two bytes).
    bool FitsAsWhole(std::string_view text) const { return FitsHeldSize(HeldSize(text)); }
    bool FitsHeldSize(size_t heldSize) const { return heldSize <= m_capacity; }
    bool FitsInPlaceOfSelection(std::string_view text) const
    {
        return Size() - (SelEnd() - SelStart()) + HeldSize(text) <= m_capacity;
    }

    // Told after every change of the text: the span [pos, pos + removed)
    // became [pos, pos + inserted).
    std::function<void(size_t pos, size_t removed, size_t inserted)> onReplaced;
    // Told after the whole text was swapped (loading, clearing).
    std::function<void()> onReset;
    // Told after the selection (or the caret) moved.
    std::function<void()> onSelection;

    const TextBuffer& Buffer() const { return m_buffer; }
    // The whole text as one piece, for searching.
    std::string_view ContiguousText() { return m_buffer.Contiguous(); }
    // Takes `joined`, the text as it is now joined into one piece elsewhere
    // (TextBuffer::Joined of a snapshot), in place of its pieces: nothing
    // else changes, neither the selection nor the history.
    void TakeJoined(TextBuffer&& joined)
    {
        if (joined.Size() == m_buffer.Size()) // never another text's
            m_buffer = std::move(joined);
    }
    size_t Size() const { return m_buffer.Size(); }

    // Takes `bytes` as the whole text (line breaks normalised); the history
    // is cleared and the caret goes to the start.
    void Load(std::string bytes);
    // The same for bytes that already follow the line break rule, with
    // their number of line breaks.
    void LoadNormalized(std::string bytes, size_t breaks);
    // The same for a text loaded elsewhere (on another thread), its line
    // index built there.
    void Load(TextBuffer&& text);

    Selection Sel() const { return m_sel; }
    size_t Caret() const { return m_sel.caret; }
    size_t Anchor() const { return m_sel.anchor; }
    size_t SelStart() const { return std::min(m_sel.anchor, m_sel.caret); }
    size_t SelEnd() const { return std::max(m_sel.anchor, m_sel.caret); }
    bool HasSelection() const { return m_sel.anchor != m_sel.caret; }
    std::string SelectedText() const { return m_buffer.Copy(SelStart(), SelEnd() - SelStart()); }
    // Offsets are clipped to the text and moved off the middle of a line
    // break to its start. A selection that moves ends the typing run.
    void Select(size_t anchor, size_t caret);
    void MoveCaret(size_t caret, bool extend) { Select(extend ? m_sel.anchor : caret, caret); }

    // Replaces the selection by `text` (line breaks normalised); the caret
    // ends after the new text.
    void ReplaceSelection(std::string_view text, EditKind kind);
    // Replaces the whole text by `text` (already normalised) as one step
    // holding only the span that differs. Returns false when equal.
    bool ReplaceAll(std::string_view text);
    // The same, taking the new text over: when most of the text differs,
    // the new string becomes the buffer and the old one the undo record,
    // so that nothing the size of the document is copied.
    bool ReplaceAll(std::string&& text);
    // The same for a text readied from this editor's text as it still is.
    bool ReplaceAll(WholeText&& text);
    // Transforms bytes in place, keeping their number (code page recoding):
    // `transform` is given the text in consecutive writable pieces and must
    // treat each byte on its own. One step, holding the old bytes of the
    // span that changed; the new ones stay in the text until undone.
    void TransformInPlace(const std::function<void(char* bytes, size_t length)>& transform);
    // Deletes the selection, or else the character before / after the caret
    // (a line break as one unit).
    void DeleteBackward();
    void DeleteForward();
    // Deletes [from, to) in either order (Ctrl+Backspace, Ctrl+Delete): a
    // step of its own, which gives back the caret, not a selection.
    void Delete(size_t from, size_t to);

    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    // Drops what could be redone: a whole-text command about to be worked
    // beside the editor does so as it begins, so that a whole text held
    // for redo is not kept beside the text and the one being made.
    void DropRedo() { m_history.DropRedo(); }

    // Whether the text differs from what was last opened or saved: set by
    // every change, and cleared by an undo or redo that comes back to the
    // saved text.
    bool Modified() const { return m_modified; }
    // Cleared when the text was saved: that point of the history is the
    // saved text, and the typing run ends there. Set when the file does not
    // hold the text, whatever the history says (a write that failed).
    void SetModified(bool modified);
    // The text as it stands, as a number: every change gives the text a new
    // one, told before the change is (onReplaced), and an undo or redo gives
    // back the number the text had at that point. Two equal numbers are
    // always the same text; numbers are never given twice, not even by Load.
    uint64_t TextState() const { return m_state; }

    // Ends the typing run, so that what is typed next is undone on its own.
    void EndTypingRun() { m_history.CloseRun(); }

    // Caret steps: one character, a line break counting as one.
    size_t PrevChar(size_t pos) const;
    size_t NextChar(size_t pos) const;
    // Word steps as desktop editors take them: over a word or a run of
    // other bytes (punctuation, signs), then over the blanks after it; a
    // line's end and start are stops of their own. Words are as ByteClasses
    // tells them.
    size_t PrevWord(size_t pos) const;
    size_t NextWord(size_t pos) const;
    // The word around pos, for double clicks; a byte of no word alone.
    std::pair<size_t, size_t> WordAt(size_t pos) const;

    size_t Snap(size_t pos) const;

private:
    // A change is about to be made: the text takes a new number.
    void newState()
    {
        m_stateBefore = m_state;
        m_state = m_nextState++;
    }
    void replaceSpan(size_t start, size_t length, std::string_view text, EditKind kind);
    // The undo history keeps at most the larger of 256 MiB and the text's
    // own size, so that one whole-text conversion can always be undone.
    size_t historyLimit() const { return std::max(size_t(256) * 1024 * 1024, Size()); }
    // Makes a change and tells of it; `modified` is the flag the text has
    // once changed (an undo may come back to the saved text).
    void apply(size_t pos, size_t removed, std::string_view inserted, bool modified = true);
    void recordWhole(size_t pos, std::string removed, size_t insertedLength, Selection before);
    void replaceDifferingSpan(size_t prefix, size_t oldLength, std::string_view inserted);
    void swapInWhole(TextBuffer&& text, size_t prefix, size_t oldLength, size_t newLength);
    void record(size_t pos, std::string removed, std::string_view inserted, Selection before, EditKind kind);
    void recordStep(Change change, Selection before, EditKind kind);
    void recordSwap(size_t pos, std::shared_ptr<TextBuffer> other, size_t removedLength, size_t insertedLength,
                    size_t heldBytes, Selection before, EditKind kind, bool keepsPlace = false);
    void swapText(TextBuffer& other, size_t pos, size_t removed, size_t inserted);

    size_t m_capacity;
    TextBuffer m_buffer;
    UndoHistory m_history;
    Selection m_sel;
    bool m_modified = false;
    uint64_t m_nextState = 2;
    uint64_t m_state = 1;
    uint64_t m_stateBefore = 1; // of the change being made
};

} // namespace engine
