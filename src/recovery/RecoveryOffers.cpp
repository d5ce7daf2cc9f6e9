// Recovery: the journals that runs which have gone left behind, offered
// back one by one, and the watch over the document's file on disk.

#include "Recovery.h"

#include "editor/Memo.h"
#include "editor/WaitCursor.h"
#include "files/FileNames.h"
#include "files/JournalFolder.h"
#include "files/RecoveryJournal.h"
#include "platform/Application.h"

#include <QApplication>
#include <QLocale>
#include <QWidget>

using platform::Application;
namespace journal = files::journal;

namespace recovery {

namespace {

QString shownName(const QString& fileName)
{
    return fileName.isEmpty() ? Recovery::tr("[no name]") : fileName;
}

// The file on disk is still the one whose text the journal's edits were
// made to, as far as can be told without reading it.
bool sameIdentity(const journal::Header& header, const files::FileIdentity& now)
{
    return header.hasBase && now.exists && header.baseSize == uint64_t(now.size)
        && header.baseSeconds == int64_t(now.modified.tv_sec)
        && header.baseNanoseconds == uint32_t(now.modified.tv_nsec);
}

enum class Choice { Recover, Discard, Later };

// Escape, like Later, keeps the journal for another time: only an explicit
// Discard removes it.
Choice ask(QWidget* window, const QString& text, const QString& recoverCaption)
{
    QList<platform::Answer> answers;
    if (!recoverCaption.isEmpty())
        answers.append({QMessageBox::Yes, recoverCaption});
    answers.append({QMessageBox::Discard, Recovery::tr("&Discard")});
    answers.append({QMessageBox::Cancel, Recovery::tr("&Later")});
    const QMessageBox::StandardButton defaultButton = recoverCaption.isEmpty() ? QMessageBox::Cancel : QMessageBox::Yes;
    switch (platform::AskQuestion(window, QStringLiteral("Talvex"), text, answers, defaultButton, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Choice::Recover;
    case QMessageBox::Discard:
        return Choice::Discard;
    default:
        return Choice::Later;
    }
}

} // namespace

void Recovery::OfferLeftJournals(const QString& name)
{
    std::vector<journal::LeftJournal> left = journal::FindLeft(journal::NameOf(name));
    for (journal::LeftJournal& one : left)
        if (offer(one, !name.isEmpty()))
            return;
}

void Recovery::OfferEveryLeftJournal()
{
    std::vector<journal::LeftJournal> left = journal::FindAllLeft();
    for (journal::LeftJournal& one : left)
        if (offer(one, false))
            return;
}

// Asks about one left journal; true when its text became the document.
// `documentIsItsFile`: the document was just read from the journal's file.
// Edits are never replayed onto another text than their own: a text kept
// whole whose file has changed since is offered as a new document, and
// edits of a file that has changed can only be discarded or kept.
bool Recovery::offer(journal::LeftJournal& left, bool documentIsItsFile)
{
    const journal::Contents contents = left.Read();
    if (!contents.valid || (!contents.text && contents.edits.empty())) {
        left.Remove(); // nothing was kept
        return false;
    }
    const journal::Header& header = contents.header;
    const QString name = files::DecodeFileName(QByteArray::fromStdString(header.name));
    const QString kept = QLocale::system().toString(left.lastKept(), QLocale::ShortFormat);
    const bool whole = contents.text.has_value();
    const cyrillic::DocumentForm form
        = cyrillic::LoadForm({header.formEncoding, header.formBreaks}).value_or(cyrillic::DocumentForm());
    const bool fileAsBefore = !name.isEmpty()
        && (documentIsItsFile ? sameBase(header) : sameIdentity(header, files::IdentityOf(name)));

    if (!whole && !fileAsBefore) {
        const QString text = tr("The changes to %1 kept at %2 cannot be rebuilt: the file has been changed "
                                "since. Discard them?").arg(shownName(name), kept);
        if (ask(m_window, text, QString()) == Choice::Discard)
            left.Remove();
        return false;
    }
    bool asNew = !name.isEmpty() && !fileAsBefore;
    const QString text = asNew
        ? tr("Talvex ended without saving changes to %1 (last kept at %2), and the file has been changed or "
             "removed since. Open them as a new document?").arg(shownName(name), kept)
        : tr("Talvex ended without saving changes to %1 (last kept at %2). Recover them?").arg(shownName(name), kept);
    switch (ask(m_window, text, asNew ? tr("Open as &New Document") : tr("&Recover"))) {
    case Choice::Discard:
        left.Remove();
        return false;
    case Choice::Later:
        return false;
    case Choice::Recover:
        break;
    }
    if (!asNew && !name.isEmpty() && !documentIsItsFile) {
        if (!m_host.OpenForRecovery(name))
            return false; // kept for later; the reason was shown
        if (!sameBase(header)) { // the file differed after all
            if (!whole) {
                platform::ShowMessage(m_window, QMessageBox::Warning, QStringLiteral("Talvex"),
                                      tr("The changes to %1 kept at %2 cannot be rebuilt: the file has been "
                                         "changed since. They are kept for later.").arg(shownName(name), kept));
                return false;
            }
            asNew = true;
        }
    }
    std::string recovered = whole ? std::string() : m_edit.Text();
    journal::Replay(contents, recovered);
    return recover(left, recovered, form, asNew);
}

// The left journal goes only once its text is the document's and this
// program's own journal holds it on disk.
bool Recovery::recover(journal::LeftJournal& left, const std::string& text, cyrillic::DocumentForm form,
                       bool asNewDocument)
{
    return Application::Guard([&] {
        const editor::WaitCursor wait;
        if (asNewDocument)
            m_host.ShowAsNewDocument(text, form);
        else
            m_host.ShowRecovered(text, form);
        TextNotFromFile();
        m_journal->Sync();
        left.Remove();
    });
}

// ---- the file on disk -----------------------------------------------------

// Looked at when the window becomes active, once the activation is over:
// another program may have changed the file meanwhile.
void Recovery::CheckFileOnDisk()
{
    if (m_name.isEmpty() || !m_window->isActiveWindow() || m_checkingFile || QApplication::activeModalWidget())
        return;
    const files::FileIdentity now = files::IdentityOf(m_name);
    if (now == m_onDisk || (m_noticedOnDisk && *m_noticedOnDisk == now))
        return;
    if (!now.exists && !m_onDisk.exists)
        return;
    m_noticedOnDisk = now;
    m_checkingFile = true;
    askAboutChangedFile(now);
    m_checkingFile = false;
}

// A text kept after its file changed or went is no longer a set of edits
// of that file: the journal keeps it whole.
void Recovery::askAboutChangedFile(const files::FileIdentity& now)
{
    if (!now.exists) {
        platform::ShowMessage(m_window, QMessageBox::Warning, QStringLiteral("Talvex"),
                              tr("The file %1 has been deleted by another program.").arg(m_name));
        m_host.MarkModified();
        TextNotFromFile();
        return;
    }
    const bool modified = m_edit.Modified();
    QString text = tr("The file %1 has been changed by another program. Reload it?").arg(m_name);
    if (modified)
        text += QLatin1Char('\n') + tr("Reloading loses the changes made here.");
    const auto answer = platform::ShowMessage(m_window, QMessageBox::Warning, QStringLiteral("Talvex"), text,
                                              QMessageBox::Yes | QMessageBox::No,
                                              modified ? QMessageBox::No : QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        m_host.Reload();
        return;
    }
    if (modified)
        TextNotFromFile();
}

} // namespace recovery
