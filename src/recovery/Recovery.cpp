// Recovery: what the journal of the open document keeps, event by event.

#include "Recovery.h"

#include "editor/Memo.h"
#include "files/Error.h"
#include "files/FileNames.h"
#include "files/JournalFolder.h"
#include "files/RecoveryJournal.h"
#include "files/TerminationSignals.h"

#include <future>

namespace journal = files::journal;

namespace recovery {

namespace {

// An error's last line names the file or folder and says why.
QString lastLine(const QString& message)
{
    return message.mid(message.lastIndexOf(QLatin1Char('\n')) + 1);
}

std::shared_future<uint64_t> hashReady(uint64_t value)
{
    std::promise<uint64_t> made;
    made.set_value(value);
    return made.get_future().share();
}

} // namespace

Recovery::Recovery(editor::Memo& edit, DocumentHost& host, QWidget* window)
    : m_edit(edit), m_host(host), m_window(window),
      m_journal(std::make_unique<files::RecoveryJournal>()), m_textOnDisk(hashReady(0))
{
    m_edit.SetEditObserver([this](size_t pos, size_t removed, size_t inserted) { edited(pos, removed, inserted); });
    // The session ends or the terminal closes: what was typed is on disk
    // before the program goes.
    files::OnTerminationSignal(this, [this](int) { programEnds(); });
}

// A journal still open here holds changes nobody decided about (the
// program ends without asking): it stays, flushed, for the next start.
Recovery::~Recovery()
{
    m_edit.SetEditObserver(nullptr);
    programEnds();
}

void Recovery::programEnds()
{
    if (m_givenUp || !m_edit.Modified()) // a journal kept for a redo holds nothing to recover
        m_journal->Discard();
    m_journal->Sync();
}

// ---- events -----------------------------------------------------------------

void Recovery::Opened(const QString& name, const files::FileIdentity& before)
{
    m_journal->Discard();
    m_name = name;
    m_onDisk = before;
    rememberTextOnDisk();
    m_noticedOnDisk.reset();
    turnOn();
}

void Recovery::Started()
{
    m_journal->Discard();
    m_name.clear();
    m_onDisk = {};
    m_textOnDisk = hashReady(0);
    m_textIsBase = false;
    m_noticedOnDisk.reset();
    turnOn();
}

// Another write may follow a failed one at once, so the file is looked at
// again after every write: what is on disk then is this program's own
// doing, and must not be taken for another program's change.
void Recovery::Saved(const QString& name)
{
    m_journal->Discard();
    m_name = name;
    m_onDisk = files::IdentityOf(name);
    rememberTextOnDisk();
    turnOn();
}

void Recovery::SaveFailed(const QString& name)
{
    m_name = name;
    m_onDisk = files::IdentityOf(name);
    TextNotFromFile();
}

void Recovery::TextNotFromFile()
{
    m_textIsBase = false;
    m_givenUp = false;
    if (m_off || !m_edit.Modified())
        return;
    m_journal->Discard();
    begin(false);
    takeFailure();
}

void Recovery::ChangesGivenUp()
{
    m_givenUp = true;
}

void Recovery::Closing()
{
    m_journal->Discard();
    m_journal->Sync();
}

// A journal already begun is written anew under a header with the new form.
void Recovery::FormChanged(cyrillic::DocumentForm form)
{
    if (form == m_form)
        return;
    m_form = form;
    if (!m_journal->Active() || m_off)
        return;
    if (!m_edit.Modified()) { // kept only for a redo: nothing to recover
        m_journal->Discard();
        return;
    }
    rewrite();
    takeFailure();
}

// ---- the journal --------------------------------------------------------------

// An edit that leaves the text modified goes to the journal; one that
// comes back to the saved text (an undo) leaves nothing to keep, though a
// journal a redo could return to is kept, as the text it leads back to.
void Recovery::edited(size_t pos, size_t removed, size_t inserted)
{
    m_givenUp = false;
    const bool wasBase = m_textIsBase;
    m_textIsBase = false;
    if (!m_edit.Modified()) {
        if (m_off || !returnToEarlierText(inserted))
            m_journal->Discard();
        m_textIsBase = !m_name.isEmpty();
        m_baseState = m_edit.TextState();
        return;
    }
    if (m_off)
        return;
    if (!m_journal->Active()) {
        if (!begin(wasBase))
            record(pos, removed, inserted);
    } else if (!returnToEarlierText(inserted)) {
        if (m_journal->Size() + journal::EditRecordSize(inserted) > 2 * uint64_t(m_edit.TextLength()) + kSlack)
            rewrite();
        else
            record(pos, removed, inserted);
    }
    takeFailure();
}

// A key's few bytes are copied; a large insertion is written from a
// snapshot of the text by the writer, so that no edit copies it here.
void Recovery::record(size_t pos, size_t removed, size_t inserted)
{
    if (inserted <= kCopiedInsertion)
        m_journal->Record(pos, removed, m_edit.TextAt(pos, inserted));
    else
        m_journal->RecordFrom(pos, removed, inserted, m_edit.Snapshot());
    m_journal->Label(m_edit.TextState());
}

// An undo or redo of a large step comes back to a text the journal already
// leads to: it records the return, a few bytes, rather than the text the
// step put in. False when the text is not one of the journal's, or the
// step is small enough to record as it is.
bool Recovery::returnToEarlierText(size_t inserted)
{
    if (inserted <= kCopiedInsertion)
        return false;
    const std::optional<uint64_t> records = m_journal->RecordsFor(m_edit.TextState());
    if (!records)
        return false;
    m_journal->RecordReturn(*records);
    m_journal->Label(m_edit.TextState());
    return true;
}

journal::Header Recovery::header() const
{
    journal::Header header;
    header.name = journal::NameOf(m_name);
    header.host = journal::ThisHost();
    header.pid = journal::ThisProcess();
    header.hasBase = !m_name.isEmpty() && m_onDisk.exists;
    if (header.hasBase) {
        header.baseSize = uint64_t(m_onDisk.size);
        header.baseSeconds = int64_t(m_onDisk.modified.tv_sec);
        header.baseNanoseconds = uint32_t(m_onDisk.modified.tv_nsec);
        header.baseHash = textOnDisk();
    }
    const cyrillic::StoredForm form = cyrillic::StoreForm(m_form);
    header.formEncoding = form.encoding;
    header.formBreaks = form.breaks;
    return header;
}

// Starts the journal of the text as it is now, the edit just made
// included. A large text whose state before the edit was exactly its
// file's is kept as edits of that file: false then, and the edit is still
// to be recorded. Otherwise the journal starts with the whole text.
bool Recovery::begin(bool textIsBase)
{
    const journal::Header header = this->header();
    try {
        m_journal->Begin(header);
    } catch (const files::Error& e) {
        turnOff(lastLine(e.message()));
        return true;
    }
    if (textIsBase && header.hasBase && m_edit.TextLength() > kWholeTextLimit) {
        m_journal->Label(m_baseState); // the file's text, before any record
        return false;
    }
    m_journal->RecordText(m_edit.Snapshot());
    m_journal->Label(m_edit.TextState());
    return true;
}

// The journal has grown past its bound: it is written anew as the whole
// text, by the writer, and the old one goes once the new one is on disk.
void Recovery::rewrite()
{
    try {
        m_journal->Rewrite(header(), m_edit.Snapshot());
        m_journal->Label(m_edit.TextState());
    } catch (const files::Error& e) {
        turnOff(lastLine(e.message()));
    }
}

// A failed write keeps what the journal holds up to it; nothing more is
// added, and the user is told.
void Recovery::takeFailure()
{
    const QString failure = m_journal->TakeFailure();
    if (!failure.isEmpty())
        turnOff(failure);
}

void Recovery::turnOff(const QString& reason)
{
    m_off = true;
    m_notice = tr("Unsaved changes cannot be kept for recovery after a crash: %1").arg(reason);
    emit noticeChanged(m_notice);
}

// A saved or new document tries again: the folder may be there by now.
void Recovery::turnOn()
{
    m_off = false;
    m_givenUp = false;
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    emit noticeChanged(m_notice);
}

// A gigabyte takes a third of a second to hash: a snapshot of a long text
// is hashed on a thread of its own, so that opening and saving never hold
// the window for it.
void Recovery::rememberTextOnDisk()
{
    std::shared_ptr<const engine::TextBuffer> text = m_edit.Snapshot();
    const auto hash = [text] {
        journal::Hasher hasher;
        text->ForEachPiece(0, text->Size(), [&hasher](std::string_view piece) {
            hasher.Add(piece);
            return true;
        });
        return hasher.Value();
    };
    m_textOnDisk = text->Size() < kHashedBeside ? hashReady(hash()) : std::async(std::launch::async, hash).share();
    m_textIsBase = true;
    m_baseState = m_edit.TextState();
}

// The text of the document's file as it is now (in the editor, just read)
// is the one the journal's edits were made to.
bool Recovery::sameBase(const journal::Header& header) const
{
    return header.hasBase && m_onDisk.exists && header.baseSize == uint64_t(m_onDisk.size)
        && header.baseSeconds == int64_t(m_onDisk.modified.tv_sec)
        && header.baseNanoseconds == uint32_t(m_onDisk.modified.tv_nsec) && header.baseHash == textOnDisk();
}

} // namespace recovery
