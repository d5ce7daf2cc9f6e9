#include "UndoHistory.h"

namespace engine {

namespace {

// Typing that goes on where the step's inserted bytes end. Typing over a
// selection starts a step of its own, which later typing may join.
bool continuesTyping(const Change& step, const Change& change)
{
    return change.RemovedLength() == 0 && step.pos + step.InsertedLength() == change.pos;
}

// A Backspace that removes the bytes just before the step's start.
bool continuesBackspace(const Change& step, const Change& change)
{
    return change.pos + change.RemovedLength() == step.pos;
}

// A Delete that removes the bytes just after what the step left in place;
// for plain deletions that is the step's own position.
bool continuesDelete(const Change& step, const Change& change)
{
    return change.pos == step.pos + step.InsertedLength();
}

bool continues(EditKind kind, const Change& step, const Change& change)
{
    if (change.otherText) // a change of the whole text starts a step of its own
        return false;
    switch (kind) {
    case EditKind::Typing:
        return continuesTyping(step, change);
    case EditKind::Backspace:
        return continuesBackspace(step, change);
    case EditKind::Delete:
        return continuesDelete(step, change);
    case EditKind::Other:
        break;
    }
    return false;
}

size_t bytesOf(const Change& change)
{
    return change.removed.size() + change.inserted.size() + change.otherBytes;
}

// Folds `change` into `step` so that the step takes both back at once.
void merge(EditKind kind, Change& step, Change&& change)
{
    if (step.otherText) {
        // The other text is the one before the step: only the span grows.
        if (kind == EditKind::Backspace)
            step.pos = change.pos;
        step.removedLength += change.removed.size();
        step.insertedLength += change.inserted.size();
        step.otherBytes += change.removed.size() + change.inserted.size();
        step.after = change.after;
        step.stateAfter = change.stateAfter;
        return;
    }
    if (kind == EditKind::Backspace) {
        // The new change lies just before the step: it becomes the front.
        step.pos = change.pos;
        step.removed.insert(0, change.removed);
        step.inserted.insert(0, change.inserted);
    } else {
        step.removed += change.removed;
        step.inserted += change.inserted;
    }
    step.after = change.after;
    step.stateAfter = change.stateAfter;
}

} // namespace

void UndoHistory::Record(Change change, EditKind kind)
{
    // A change that changes nothing would be an undo step that does nothing.
    if (change.removed.empty() && change.inserted.empty() && change.insertedInText == 0 && !change.otherText)
        return;
    DropRedo();
    if (m_runOpen && !m_steps.empty() && m_steps.back().kind == kind && continues(kind, m_steps.back().change, change)) {
        if (m_saved == m_done)
            m_saved = kNowhere; // the step that ended at the saved text grows past it
        m_held += bytesOf(change);
        merge(kind, m_steps.back().change, std::move(change));
    } else {
        m_held += bytesOf(change);
        m_steps.push_back({ std::move(change), kind });
        m_done = m_steps.size();
    }
    m_runOpen = kind != EditKind::Other;
    while (m_held > m_limit && m_steps.size() > 1)
        dropOldest();
}

void UndoHistory::DropRedo()
{
    for (auto undone = m_steps.begin() + std::ptrdiff_t(m_done); undone != m_steps.end(); ++undone)
        m_held -= bytesOf(undone->change);
    m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_done), m_steps.end());
    if (m_saved != kNowhere && m_saved > m_done)
        m_saved = kNowhere; // the saved text lay in the steps just dropped
}

void UndoHistory::dropOldest()
{
    m_held -= bytesOf(m_steps.front().change);
    m_steps.pop_front();
    --m_done;
    if (m_saved != kNowhere)
        m_saved = m_saved == 0 ? kNowhere : m_saved - 1;
}

void UndoHistory::CloseRun()
{
    m_runOpen = false;
}

void UndoHistory::Clear()
{
    m_steps.clear();
    m_held = 0;
    m_done = 0;
    m_saved = 0;
    m_runOpen = false;
}

void UndoHistory::MarkSaved()
{
    m_saved = m_done;
    m_runOpen = false;
}

void UndoHistory::ForgetSaved()
{
    m_saved = kNowhere;
}

Change* UndoHistory::Undo()
{
    m_runOpen = false;
    if (!CanUndo())
        return nullptr;
    --m_done;
    return &m_steps[m_done].change;
}

Change* UndoHistory::Redo()
{
    m_runOpen = false;
    if (!CanRedo())
        return nullptr;
    ++m_done;
    return &m_steps[m_done - 1].change;
}

} // namespace engine
