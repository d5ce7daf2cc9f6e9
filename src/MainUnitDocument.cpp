// The main window: document state, title and status bar; file commands.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "editor/WaitCursor.h"
#include "engine/TextBuffer.h"
#include "files/DocumentText.h"
#include "files/ProgressWatch.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"
#include "platform/StatusBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QEventLoop>
#include <QScopedValueRollback>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

using platform::Application;

namespace {

// The name field of the toolkit's own file dialog; a desktop dialog has none.
QLineEdit* fileNameField(QFileDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The name field's completion list belongs to the dialog: left open, it
// would stay drawn over the editor and take the next key.
void closeNameCompletion(QFileDialog* dialog)
{
    QLineEdit* field = fileNameField(dialog);
    QCompleter* completer = field ? field->completer() : nullptr;
    if (completer && completer->popup())
        completer->popup()->hide();
}

// A question about the document's file, as the program's warning.
QMessageBox::StandardButton ask(QWidget* window, const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    return platform::ShowMessage(window, QMessageBox::Warning, QStringLiteral("Talvex"), text, buttons, defaultButton);
}

// The save prompt: Yes, No or Cancel.
QMessageBox::StandardButton askToSave(QWidget* window, const QString& fileName)
{
    const QString name = fileName.isEmpty() ? TMainForm::tr("[no name]") : fileName;
    return ask(window, TMainForm::tr("File %1 was modified.\r\nSave changes?").arg(name),
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

// Whether to write over a file another program has changed. No is the
// default: a hasty Enter must not destroy someone else's work.
bool askToOverwrite(QWidget* window, const QString& fileName)
{
    const QString text = TMainForm::tr("The file %1 has been changed by another program since it was opened. "
                                       "Overwrite it?").arg(fileName);
    return ask(window, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// The file name part of a path: everything after the last backslash, colon
// or slash.
QString fileNamePart(const QString& path)
{
    qsizetype cut = -1;
    for (const QChar separator : {QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('/')})
        cut = qMax(cut, path.lastIndexOf(separator));
    return path.mid(cut + 1);
}

} // namespace

void TMainForm::UpdateTitle()
{
    const QString name = FileName.isEmpty() ? tr("[no name]") : fileNamePart(FileName);
    QString caption = name + QStringLiteral(" - Talvex");
    // A literal "[*]" would be taken as the window's modified placeholder.
    setWindowTitle(QString(caption).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    Application::SetTitle(caption);
}

void TMainForm::ShowCaretPos()
{
    const QPoint caret = Edit->CaretPos();
    const QString place = QStringLiteral("%1: %2").arg(caret.y() + 1).arg(caret.x() + 1);
    StatusBar->SetPanelText(CaretPanel, place);
    // The panel grows to fit long numbers (never shrinks, so as not to jump).
    const int needed = StatusBar->fontMetrics().horizontalAdvance(place) + 8;
    if (needed > StatusBar->PanelWidth(CaretPanel)) {
        StatusBar->SetPanelWidth(CaretPanel, needed);
        FormResize();
    }
}

// Undo or redo back to the saved text takes the marker away again.
void TMainForm::EditChange()
{
    // A message tells of the text as it was: the next edit makes it stale.
    // What stays is recovery's notice, while changes cannot be kept, and
    // the zoom level.
    const QString notice = StandingMessage();
    if (StatusBar->PanelText(MessagePanel) != notice)
        StatusBar->SetPanelText(MessagePanel, notice);
    const bool shown = !StatusBar->PanelText(ModifiedPanel).isEmpty();
    if (Edit->Modified() != shown)
        StatusBar->SetPanelText(ModifiedPanel, Edit->Modified() ? tr("Modified") : QString());
}

void TMainForm::FormResize()
{
    StatusBar->SetPanelWidth(MessagePanel, frameGeometry().width() - 232 - StatusBar->PanelWidth(CaretPanel));
}

// ---- file commands ------------------------------------------------------

void TMainForm::NewItemClick()
{
    if (!MaybeSave())
        return;
    Edit->Clear();
    Recovery->Started();
    Form = {};
    StartDocument(QString());
}

void TMainForm::OpenItemClick()
{
    if (!MaybeSave())
        return;
    const QString name = RunFileDialog(OpenDialog);
    if (!name.isEmpty())
        ReadDocument(name);
}

void TMainForm::SaveItemClick()
{
    if (FileName.isEmpty())
        SaveAs();
    else
        SaveToCurrentFile();
}

void TMainForm::SaveAsItemClick()
{
    SaveAs();
}

// Runs outside any command, so it shows its own errors. Only the first file
// is opened.
void TMainForm::WMDropFiles(const QStringList& paths)
{
    Application::Guard([&] {
        if (!paths.isEmpty() && MaybeSave())
            ReadDocument(paths.first());
    });
}

void TMainForm::ClearFindText()
{
    FindDialog->SetFindText(QString());
}

// ---- the steps they share -------------------------------------------------

// Asks about a modified document before it is discarded. False when the
// user cancels, at the prompt or in the save dialog: the command then ends
// with nothing changed.
bool TMainForm::MaybeSave()
{
    if (!Edit->Modified())
        return true;
    switch (askToSave(this, FileName)) {
    case QMessageBox::Yes:
        return SaveBeforeDiscarding();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

bool TMainForm::SaveBeforeDiscarding()
{
    if (FileName.isEmpty())
        return SaveAs();
    return SaveToCurrentFile();
}

// Save to the document's own file; false when the user would rather not
// write over another program's changes, or cancels the save. The document
// then stays modified.
bool TMainForm::SaveToCurrentFile()
{
    if (!MayOverwrite())
        return false;
    return WriteDocument();
}

// A file that has gone is simply written again; one that is no longer what
// was read or written here is someone else's work, and the user decides.
bool TMainForm::MayOverwrite()
{
    const files::FileIdentity now = files::IdentityOf(FileName);
    return !now.exists || now == Recovery->FileOnDisk() || askToOverwrite(this, FileName);
}

// Save As; false when its dialog or the save was cancelled. The new name is
// taken before writing, so after a failed write the title already shows it.
// The user chose the name, and agreed in the dialog to replace a file of
// that name, so nothing more is asked.
bool TMainForm::SaveAs()
{
    const QString name = RunFileDialog(SaveDialog);
    if (name.isEmpty())
        return false;
    SetCurrentFile(name);
    return WriteDocument();
}

// A failed write raises before the document counts as saved, and the file
// on disk stays as it was; the document is marked modified even if it was
// clean, since the file it is now named for does not hold it (a failed Save
// As). A cancelled write is such a failure, told by false and no message.
// The file is looked at again after every write, even a failed one: what is
// on disk then is this program's own doing, and a later Save must not take
// it for another program's change.
bool TMainForm::WriteDocument()
{
    bool written = false;
    try {
        written = WriteDocumentFile();
    } catch (...) {
        MarkModified();
        Recovery->SaveFailed(FileName);
        throw;
    }
    if (!written) {
        MarkModified();
        Recovery->SaveFailed(FileName);
        return false;
    }
    Recovery->Saved(FileName);
    ClearModified();
    return true;
}

// A long text is written beside the window, which goes on painting and shows
// the progress, while the command waits for the end; false when cancelled.
bool TMainForm::WriteDocumentFile()
{
    if (Edit->TextLength() < Sizes.workedAtOnce || !isVisible()) {
        const editor::WaitCursor wait;
        Edit->Lines().SaveToFile(FileName, Form);
        return true;
    }
    if (m_fileWork && m_fileWork->saves(FileName, Form, Edit->TextState()))
        return WaitForRunningSave();
    const std::shared_ptr<const engine::TextBuffer> text = Edit->Snapshot();
    auto save = std::make_shared<FileWork>();
    save->name = FileName;
    save->form = Form;
    save->state = Edit->TextState();
    return WaitForFileWork(tr("Saving"), save, [text, name = FileName, form = Form] {
        files::WriteDocument(name, text->Pieces(), form);
    });
}

// A save asked for while the same text is being written to the same file in
// the same form (the session ending during a long Save, say) is that save:
// it waits for it and ends as it does, rather than cancelling it.
bool TMainForm::WaitForRunningSave()
{
    const std::shared_ptr<FileWork> running = m_fileWork;
    QEventLoop wait;
    connect(Work, &platform::LongWork::finished, &wait, &QEventLoop::quit);
    if (Work->Running())
        wait.exec();
    if (running->error)
        std::rethrow_exception(running->error);
    return running->ended;
}

bool TMainForm::FileWork::saves(const QString& file, cyrillic::DocumentForm inForm, uint64_t textState) const
{
    return !name.isEmpty() && name == file && form == inForm && state == textState;
}

// Runs `work`, which reads or writes a document file, on a worker thread
// with progress and Cancel, and waits for it while the window goes on; its
// failure is raised here. False when it was cancelled before it ended.
bool TMainForm::WaitForFileWork(const QString& what, std::shared_ptr<FileWork> outcome, std::function<void()> work)
{
    // Input given meanwhile waits until the command that waits here is over.
    const platform::LongWork::Hold hold(*Work);
    // Nothing else runs beside it: whole-text work still running (at the
    // session's end, say) is given up first, the text then as it was.
    Work->Cancel();
    Work->Wait();
    QEventLoop wait;
    const QScopedValueRollback<bool> waiting(m_waitingForFile, true);
    const QScopedValueRollback<std::shared_ptr<FileWork>> running(m_fileWork, outcome);
    Work->Start(
        what,
        [work = std::move(work), outcome](platform::LongWork::Progress& progress) {
            const files::ProgressWatch watch(
                [&progress](size_t done, size_t total) { return progress.Report(qint64(done), qint64(total)); });
            try {
                work();
                outcome->ended = true;
            } catch (...) {
                if (!progress.Cancelled())
                    outcome->error = std::current_exception();
            }
        },
        [&wait](bool) { wait.quit(); });
    wait.exec();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return outcome->ended;
}

// The file is read before the document takes its name, so a failed or
// cancelled read leaves the name, the title, the text and the modified state
// as they were.
void TMainForm::ReadDocument(const QString& name)
{
    if (!LoadDocumentFile(name))
        return;
    StartDocument(name);
    Recovery->OfferLeftJournals(name);
}

// Reads the file into the editor, in its form or in the encoding given, and
// remembers it as it was. It is looked at before reading, so a change made
// while it is read is not missed. A long file is read beside the shown
// window, with progress; false when that was cancelled.
bool TMainForm::LoadDocumentFile(const QString& name, std::optional<cyrillic::Encoding> encoding)
{
    const files::FileIdentity before = files::IdentityOf(name);
    editor::FileForm read;
    if (!IsLongFile(name) || !isVisible()) {
        const editor::WaitCursor wait;
        read = Edit->Lines().LoadFromFile(name, encoding);
    } else {
        auto document = std::make_shared<std::optional<editor::MemoLines::Readied>>();
        const bool ended = WaitForFileWork(tr("Opening"), std::make_shared<FileWork>(), [document, name, encoding] {
            document->emplace(editor::MemoLines::Ready(
                encoding ? files::ReadDocumentAs(name, editor::Memo::MaxTextBytes, *encoding)
                         : files::ReadDocument(name, editor::Memo::MaxTextBytes)));
        });
        if (!ended)
            return false;
        read = Edit->Lines().Load(std::move(**document));
    }
    Form = read.form;
    ReadNote = read.note;
    Recovery->Opened(name, before);
    return true;
}

// Long, but not beyond what the editor holds: that is refused at once.
bool TMainForm::IsLongFile(const QString& name)
{
    const off_t size = files::IdentityOf(name).size;
    return size >= off_t(Sizes.workedAtOnce) && size <= off_t(editor::Memo::MaxTextBytes);
}

// The one place where the document changes its name (empty for none); the
// title follows it.
void TMainForm::SetCurrentFile(const QString& name)
{
    FileName = name;
    UpdateTitle();
}

// A document fresh from New, Open or the command line: named, unmodified,
// with nothing to search for again.
void TMainForm::StartDocument(const QString& name)
{
    SetCurrentFile(name);
    ClearFindText();
    ClearModified();
    ShowCaretPos();
    ShowForm();
    Recovery->FormChanged(Form);
    SuggestRepair();
    ShowReadNote();
}

void TMainForm::ClearModified()
{
    Edit->SetModified(false);
    StatusBar->SetPanelText(ModifiedPanel, QString());
}

void TMainForm::MarkModified()
{
    Edit->SetModified(true);
    StatusBar->SetPanelText(ModifiedPanel, tr("Modified"));
}

// Runs a file dialog in the document's folder, proposing its name; an
// unnamed document proposes none. Returns the chosen full path, or an empty
// string when the user cancels. Either way the editor has the keyboard again.
QString TMainForm::RunFileDialog(QFileDialog* dialog)
{
    if (!FileName.isEmpty())
        dialog->selectFile(QFileInfo(FileName).absoluteFilePath());
    else if (QLineEdit* field = fileNameField(dialog))
        field->clear();
    // Selected once the dialog is up, so that a typed name replaces the
    // proposed one instead of adding to it.
    if (QLineEdit* field = fileNameField(dialog))
        QTimer::singleShot(0, field, &QLineEdit::selectAll);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    closeNameCompletion(dialog);
    activateWindow();
    Edit->setFocus(Qt::OtherFocusReason);
    return accepted ? dialog->selectedFiles().value(0) : QString();
}

// ---- closing ------------------------------------------------------------

void TMainForm::FormCloseQuery(bool& CanClose)
{
    // A failed save keeps the window open. The journal stays until the
    // window really closes: a session's end may still be cancelled.
    CanClose = false;
    Application::Guard([&] { CanClose = MaybeSave(); });
}

// Asking for the session's leave to interact can wait on the session
// manager, so it is asked only when there is something to ask about. Where
// no interaction is allowed the end goes on; the window's own close still
// asks then.
bool TMainForm::SessionMayEnd(const std::function<bool()>& allowsInteraction)
{
    if (!Edit->Modified() || !allowsInteraction())
        return true;
    bool CanClose = true;
    FormCloseQuery(CanClose);
    if (CanClose && Edit->Modified()) // given up with No
        Recovery->ChangesGivenUp();
    return CanClose;
}

void TMainForm::connectSession()
{
#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!SessionMayEnd([&manager] { return manager.allowsInteraction(); }))
            manager.cancel();
    });
#endif
}
