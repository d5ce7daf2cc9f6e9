// The main window: the recovery journal of unsaved edits, recovery at
// start, and the watch over the document's file while it is open.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "editor/WaitCursor.h"
#include "files/FileNames.h"
#include "files/JournalFolder.h"
#include "files/RecoveryJournal.h"
#include "files/TerminationSignals.h"
#include "platform/Application.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

using platform::Application;
namespace journal = files::journal;

namespace {

// A small document is kept whole at the journal's start, so that its edits
// can be recovered even when the file changes meanwhile; a large one only
// as edits of its file.
constexpr size_t kWholeTextLimit = size_t(4) * 1024 * 1024;

// The name a journal knows its document by: the absolute path's bytes.
std::string journalName(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    return files::EncodeFileName(QFileInfo(fileName).absoluteFilePath()).toStdString();
}

QString shownName(const QString& fileName)
{
    return fileName.isEmpty() ? QStringLiteral("[no name]") : fileName;
}

} // namespace

void TMainForm::connectRecovery()
{
    Journal = std::make_unique<files::RecoveryJournal>();
    Edit->SetEditObserver([this](size_t pos, size_t removed, std::string inserted) {
        JournalEdit(pos, removed, std::move(inserted));
    });
    // The session ends or the terminal closes: what was typed is on disk
    // before the program goes.
    files::OnTerminationSignal(this, [this](int) { Journal->Sync(); });
}

// An edit that leaves the text modified goes to the journal; one that
// comes back to the saved text (an undo) leaves nothing to keep.
void TMainForm::JournalEdit(size_t pos, size_t removed, std::string inserted)
{
    if (!Edit->Modified()) {
        DiscardJournal();
        return;
    }
    if (!Journal->Active() && BeginJournal())
        return; // the journal starts with the whole text, this edit included
    Journal->Record(pos, removed, std::move(inserted));
    const QString failure = Journal->TakeFailure();
    if (!failure.isEmpty())
        RecoveryOff(failure);
}

// Starts the journal of the document's file as last read or written here.
// Tells whether it holds the whole text already.
bool TMainForm::BeginJournal()
{
    if (m_recoveryOff)
        return false;
    journal::Header header;
    header.name = journalName(FileName);
    header.host = journal::ThisHost();
    header.pid = journal::ThisProcess();
    header.hasBase = !FileName.isEmpty() && FileOnDisk.exists;
    if (header.hasBase) {
        header.baseSize = uint64_t(FileOnDisk.size);
        header.baseSeconds = int64_t(FileOnDisk.modified.tv_sec);
        header.baseNanoseconds = uint32_t(FileOnDisk.modified.tv_nsec);
        header.baseHash = TextOnDisk;
    }
    try {
        Journal->Begin(header);
    } catch (const files::Error& e) {
        RecoveryOff(e.message());
        return false;
    }
    if (header.hasBase && Edit->TextLength() > kWholeTextLimit)
        return false;
    Journal->RecordText(Edit->Text());
    return true;
}

// For a text that is not the result of edits to the file (recovered, or
// its file gone): the journal holds it whole.
void TMainForm::KeepWholeTextInJournal()
{
    if (m_recoveryOff)
        return;
    DiscardJournal();
    if (BeginJournal())
        return;
    if (Journal->Active())
        Journal->RecordText(Edit->Text());
}

void TMainForm::DiscardJournal()
{
    Journal->Discard();
}

// Said once, after the edit that found it, and editing goes on.
void TMainForm::RecoveryOff(const QString& reason)
{
    if (m_recoveryOff)
        return;
    m_recoveryOff = true;
    DiscardJournal();
    const QString text = tr("Unsaved changes cannot be kept for recovery after a crash:") + QLatin1Char('\n') + reason;
    QTimer::singleShot(0, this, [this, text] {
        platform::ShowMessage(this, QMessageBox::Warning, QStringLiteral("Talvex"), text);
    });
}

// The text of the document's file as it is now (in the editor, just read)
// is the one the journal's edits were made to.
bool TMainForm::SameBase(const journal::Header& header) const
{
    return header.hasBase && FileOnDisk.exists && header.baseSize == uint64_t(FileOnDisk.size)
        && header.baseSeconds == int64_t(FileOnDisk.modified.tv_sec)
        && header.baseNanoseconds == uint32_t(FileOnDisk.modified.tv_nsec) && header.baseHash == TextOnDisk;
}

void TMainForm::RememberTextOnDisk()
{
    journal::Hasher hasher;
    Edit->ReadPieces([&hasher](std::string_view piece) { hasher.Add(piece); });
    TextOnDisk = hasher.Value();
}

// Run just after the document was read (or started unnamed): a journal of
// it left by a program that has gone is offered back. The edits are never
// replayed onto another text than their own.
void TMainForm::OfferRecovery(const QString& name)
{
    std::optional<journal::LeftJournal> left = journal::FindLeft(journalName(name));
    if (!left)
        return;
    const journal::Contents contents = left->Read();
    if (!contents.text && contents.edits.empty()) {
        left->Remove(); // nothing was kept
        return;
    }
    const QString kept = FormatSettings.toString(left->lastKept(), QLocale::ShortFormat);
    std::string text;
    if (!contents.text) {
        if (!SameBase(contents.header)) {
            platform::ShowMessage(this, QMessageBox::Warning, QStringLiteral("Talvex"),
                                  tr("The changes to %1 kept at %2 cannot be recovered: the file has been "
                                     "changed since. They are kept for later.")
                                      .arg(shownName(name), kept));
            left->Release();
            return;
        }
        text = Edit->Text();
    }
    journal::Replay(contents, text);
    const QString question = tr("Talvex was closed without saving changes to %1 (last kept at %2). Recover them?")
                                 .arg(shownName(name), kept);
    if (platform::ShowMessage(this, QMessageBox::Question, QStringLiteral("Talvex"), question,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes) {
        left->Remove();
        return;
    }
    Application::Guard([&] {
        const editor::WaitCursor wait;
        Edit->SetText(text);
        MarkModified();
        KeepWholeTextInJournal();
        Journal->Sync();
        left->Remove();
    });
}

// ---- the file on disk -----------------------------------------------------

// Looked at when the window becomes active, once the activation is over:
// another program may have changed the file meanwhile.
void TMainForm::CheckFileOnDisk()
{
    if (FileName.isEmpty() || !isActiveWindow() || m_checkingFile || QApplication::activeModalWidget())
        return;
    const files::FileIdentity now = files::IdentityOf(FileName);
    if (now == FileOnDisk || (m_noticedOnDisk && *m_noticedOnDisk == now))
        return;
    if (!now.exists && !FileOnDisk.exists)
        return;
    m_noticedOnDisk = now;
    m_checkingFile = true;
    AskAboutChangedFile(now);
    m_checkingFile = false;
}

void TMainForm::AskAboutChangedFile(const files::FileIdentity& now)
{
    if (!now.exists) {
        platform::ShowMessage(this, QMessageBox::Warning, QStringLiteral("Talvex"),
                              tr("The file %1 has been deleted by another program.").arg(FileName));
        MarkModified();
        KeepWholeTextInJournal();
        return;
    }
    const bool modified = Edit->Modified();
    QString text = tr("The file %1 has been changed by another program. Reload it?").arg(FileName);
    if (modified)
        text += QLatin1Char('\n') + tr("Reloading loses the changes made here.");
    const auto answer = platform::ShowMessage(this, QMessageBox::Warning, QStringLiteral("Talvex"), text,
                                              QMessageBox::Yes | QMessageBox::No,
                                              modified ? QMessageBox::No : QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        Application::Guard([&] { ReadDocument(FileName); });
}
