#pragma once
// The editor's undo history: every change as the span it replaced, the bytes
// it removed and inserted, and the selection before and after. Typing runs
// group into one step. Plain C++, no Qt.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TextBuffer;

struct Selection {
    size_t anchor = 0;
    size_t caret = 0;
};

struct Change {
    size_t pos = 0;          // where the replaced span starts
    std::string removed;     // the bytes that were there
    std::string inserted;    // the bytes put in their place
    Selection before;
    Selection after;
    // The text's number (Editor::TextState) before and after the step.
    uint64_t stateBefore = 0;
    uint64_t stateAfter = 0;
    // When non-zero, a large change left its inserted bytes in the text
    // rather than copying them: this many, at pos. Whoever takes the step
    // back copies them into `inserted` first.
    size_t insertedInText = 0;
    // When set, the step holds the whole text on its other side (the text
    // before it while it is done, after it once taken back): taking it
    // back or doing it again swaps the two texts, whatever their size.
    // `removed` and `inserted` stay empty then; these are their lengths,
    // and `otherBytes` what holding the other text counts for.
    std::shared_ptr<TextBuffer> otherText;
    size_t removedLength = 0;
    size_t insertedLength = 0;
    size_t otherBytes = 0;

    // Set for a step over the whole text (Replace All, a conversion), whose
    // changes may lie anywhere: taking it back gives back the selection, or
    // the bare caret, just as it stood before, and doing it again the one
    // it left after, rather than a place at the end of its last change.
    bool keepsPlace = false;

    size_t RemovedLength() const { return otherText ? removedLength : removed.size(); }
    size_t InsertedLength() const { return otherText ? insertedLength : inserted.size(); }
};

// How a change came about; runs of the same kind at adjacent places merge.
enum class EditKind {
    Typing,     // characters typed at the caret (not line breaks)
    Backspace,  // one character removed before the caret
    Delete,     // one character removed after the caret
    Other,      // anything else: paste, cut, Enter, a replacement; never merges
};

class UndoHistory {
public:
    // Records a change that has just been made. Anything that could be redone
    // is dropped. A Typing change merges into the step before when that step
    // was typing that ended exactly where this one starts; Backspace merges
    // into a Backspace step that started where this one ends; Delete merges
    // into a Delete step at the same position. Merged steps keep the first
    // change's `before` selection and take the last one's `after`.
    void Record(Change change, EditKind kind);
    // Ends the current run, so that the next change starts a step of its own
    // (the caret was moved, the input language switched, ...).
    void CloseRun();
    // Empties the history; the text as it stands counts as saved.
    void Clear();
    // Drops whatever could be redone, as recording a change does.
    void DropRedo();

    // The text as it stands was saved: the run ends, and an undo or redo
    // that comes back to this point comes back to the saved text.
    void MarkSaved();
    // No point of the history holds the saved text any more (it was never
    // written, or a write failed).
    void ForgetSaved();
    bool AtSaved() const { return m_saved == m_done; }

    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_steps.size(); }
    // The step to take back: the caller replaces `inserted` at `pos` by
    // `removed` and restores `before`. Null when there is none.
    Change* Undo();
    // The step to do again: replace `removed` at `pos` by `inserted` and
    // restore `after`. Null when there is none.
    Change* Redo();

    // Bytes held by the history.
    size_t HeldBytes() const { return m_held; }
    // The most bytes the history keeps: past it, recording drops the oldest
    // steps, always keeping the last one. A saved point among the dropped
    // steps can no longer be reached.
    void SetLimit(size_t bytes) { m_limit = bytes; }
    // A step taken back copied `bytes` of its inserted text out of the text
    // (see Change::insertedInText): the history holds them now.
    void Grew(size_t bytes) { m_held += bytes; }

private:
    struct Step {
        Change change;
        EditKind kind;
    };
    void dropOldest();

    std::deque<Step> m_steps;
    size_t m_held = 0;
    size_t m_limit = size_t(-1);
    size_t m_done = 0;        // steps [0, m_done) are done
    static constexpr size_t kNowhere = size_t(-1);
    size_t m_saved = 0;       // steps done when the text was saved, or kNowhere
    bool m_runOpen = false;   // the last done step may take more of its kind
};

} // namespace engine
