#pragma once
// Recovery of unsaved edits after a crash, and the watch over the
// document's file on disk.
//
// The window tells this part what happens to its document: opened, started
// anew, edited (through the editor's edit observer), saved, given up,
// closing for real. The part decides what the journal keeps:
// - a journal goes only when the document is saved, given up or really
//   closes; a session end that is cancelled leaves it as it was;
// - a journal of edits alone starts only when the text just before the
//   edit is the file's text it names; otherwise it keeps the whole text;
// - it never holds more than twice the text and a megabyte: past that it
//   is written anew as the whole text;
// - an undo or redo of a large step that comes back to a text it already
//   leads to records only the return, so that neither writes a gigabyte;
// - when it cannot be kept (no state folder, a full disk), editing goes on
//   and Notice() says why, until the document is saved.
// It also asks about the journals that runs which have gone left behind,
// and about a file another program changed.

#include "files/FileIdentity.h"
#include "text/forms.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace editor {
class Memo;
} // namespace editor

namespace files {
class RecoveryJournal;
namespace journal {
struct Header;
class LeftJournal;
} // namespace journal
} // namespace files

namespace recovery {

// What recovery asks of the window that holds the document.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    // Reads the named file as the document, as Open does, but asks nothing
    // about its journals. False when it could not (the error was shown).
    virtual bool OpenForRecovery(const QString& name) = 0;
    // The document's text replaced by recovered text, to be saved in
    // `form`, marked modified.
    virtual void ShowRecovered(std::string text, cyrillic::DocumentForm form) = 0;
    // A new unnamed document holding the text, in `form`, marked modified.
    virtual void ShowAsNewDocument(std::string text, cyrillic::DocumentForm form) = 0;
    // Reads the document's file again (another program changed it).
    virtual void Reload() = 0;
    // The document no longer matches its file (the file went away).
    virtual void MarkModified() = 0;
};

class Recovery : public QObject {
    Q_OBJECT
public:
    // The journal keeps a document up to this size whole from its first
    // edit; a larger one, read from a file, as edits of that file.
    static constexpr size_t kWholeTextLimit = size_t(4) * 1024 * 1024;
    // Room for edits above twice the text before the journal is written anew.
    static constexpr uint64_t kSlack = uint64_t(1) << 20;
    // An insertion up to this size is copied for the journal; a larger one
    // is written from a snapshot of the text.
    static constexpr size_t kCopiedInsertion = 64 * 1024;
    // A text read or written from this size on is hashed beside the window.
    static constexpr size_t kHashedBeside = 1024 * 1024;

    // Questions appear over `window`; it must outlive this part.
    Recovery(editor::Memo& edit, DocumentHost& host, QWidget* window);
    ~Recovery() override;

    // ---- what happens to the document ----
    // The text was just read from the file `name`; `before` is the file as
    // it was looked at just before reading.
    void Opened(const QString& name, const files::FileIdentity& before);
    // A new, empty, unnamed document.
    void Started();
    // The text was just written to `name`.
    void Saved(const QString& name);
    // A write to `name` failed: what the file holds now is unknown.
    void SaveFailed(const QString& name);
    // The text is not what the document's file holds (recovered, or the
    // file went away): the journal keeps it whole.
    void TextNotFromFile();
    // The user chose not to save, and the program may end (a session end):
    // the journal goes when it ends, unless the text is edited again.
    void ChangesGivenUp();
    // The window closes for good: nothing is left to recover.
    void Closing();
    // The form the document is saved in (encoding, line breaks), which the
    // journal keeps so that a recovered document is saved in it too.
    void FormChanged(cyrillic::DocumentForm form);

    // ---- left journals ----
    // Asks about the journals of the file just opened, newest first.
    void OfferLeftJournals(const QString& name);
    // Asks about every left journal, named ones too, newest first: for a
    // start without a file. Stops at the first one recovered.
    void OfferEveryLeftJournal();

    // ---- the file on disk ----
    // The file as last read or written here; not existing for a new document.
    const files::FileIdentity& FileOnDisk() const { return m_onDisk; }
    // Asks whether to reload when another program changed or removed the
    // file; once for each change, and only while the window is active.
    void CheckFileOnDisk();

    // Why unsaved changes are not kept now; empty while they are.
    QString Notice() const { return m_notice; }
    files::RecoveryJournal& Journal() { return *m_journal; }

signals:
    void noticeChanged(const QString& notice);

private:
    void edited(size_t pos, size_t removed, size_t inserted);
    bool begin(bool textIsBase);
    void record(size_t pos, size_t removed, size_t inserted);
    bool returnToEarlierText(size_t inserted);
    files::journal::Header header() const;
    void rewrite();
    void takeFailure();
    void turnOff(const QString& reason);
    void turnOn();
    void rememberTextOnDisk();
    uint64_t textOnDisk() const { return m_textOnDisk.get(); }
    bool sameBase(const files::journal::Header& header) const;
    void programEnds();
    bool offer(files::journal::LeftJournal& left, bool documentIsItsFile);
    bool recover(files::journal::LeftJournal& left, const std::string& text, cyrillic::DocumentForm form,
                 bool asNewDocument);
    void askAboutChangedFile(const files::FileIdentity& now);

    editor::Memo& m_edit;
    DocumentHost& m_host;
    QWidget* m_window;
    std::unique_ptr<files::RecoveryJournal> m_journal;
    QString m_name;                 // the document's file; empty for a new one
    cyrillic::DocumentForm m_form;
    files::FileIdentity m_onDisk;
    // The hash of the text as read from or written to the file; a long one's
    // is made beside the window, wanted only once the text is edited or a
    // journal left behind is weighed.
    std::shared_future<uint64_t> m_textOnDisk;
    bool m_textIsBase = false;      // the text is exactly that, unedited since
    uint64_t m_baseState = 0;       // the editor's number for that text
    bool m_off = false;
    bool m_givenUp = false;
    QString m_notice;
    bool m_checkingFile = false;
    std::optional<files::FileIdentity> m_noticedOnDisk; // the change last asked about
};

} // namespace recovery
