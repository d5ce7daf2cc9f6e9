// The main window: edit, view and search commands.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "editor/Win1251.h"
#include "engine/ByteSearch.h"
#include "files/Error.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"
#include "platform/GoToLineDialog.h"
#include "platform/LongWork.h"
#include "platform/ReplaceDialog.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <optional>
#include <string>

namespace {

// The separator a locale writes between hours and minutes: the literal text
// between the two fields of its short time format, ':' when there is none.
QString timeSeparator(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    QString literal;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) { // quoted text; '' stands for a quote
            qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                end = format.size();
            literal += end == i + 1 ? QString(c) : format.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c.isLetter()) {
            if (afterHour)
                return c == QLatin1Char('m') && !literal.isEmpty() ? literal : QStringLiteral(":");
            afterHour = c == QLatin1Char('h') || c == QLatin1Char('H');
            literal.clear();
            while (i < format.size() && format.at(i) == c)
                ++i;
        } else {
            literal += c;
            ++i;
        }
    }
    return QStringLiteral(":");
}

bool fitsWin1251(const QString& text)
{
    for (const QChar c : text)
        if (editor::Win1251::toByte(c) < 0)
            return false;
    return true;
}

// The short date as the locale writes it; in the locale's pattern with
// Latin digits when its own digits or marks have no place in Windows-1251.
QString shortDate(const QLocale& locale, const QDate& date)
{
    const QString text = locale.toString(date, QLocale::ShortFormat);
    if (fitsWin1251(text))
        return text;
    QString latin = QLocale::c().toString(date, locale.dateFormat(QLocale::ShortFormat));
    latin.removeIf([](QChar c) { return editor::Win1251::toByte(c) < 0; }); // direction marks
    return latin;
}

// "h:nn ddddd": the hour without a leading zero, the locale's time
// separator, two-digit minutes, a space and the short date.
QString dateTimeText(const QLocale& locale, const QDateTime& now)
{
    return QString::number(now.time().hour()) + timeSeparator(locale)
        + QStringLiteral("%1").arg(now.time().minute(), 2, 10, QLatin1Char('0')) + QLatin1Char(' ')
        + shortDate(locale, now.date());
}

// Finding the printers can take the print system a while, so the printer
// and its dialogs are made when they are first wanted. Both dialogs work on
// the same printer: what is set up is what gets printed.
QPrinter* printer(TMainForm& form)
{
    if (!form.PrintDialog) {
        form.PrintDialog = new QPrintDialog(&form);
        form.PrintDialog->setObjectName(QStringLiteral("PrintDialog"));
        form.PrintDialog->printer()->setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    }
    return form.PrintDialog->printer();
}

} // namespace

void TMainForm::UndoItemClick()
{
    Edit->Undo();
}

void TMainForm::RedoItemClick()
{
    Edit->Redo();
}

// Undo and Redo are offered exactly when there is a step to take.
void TMainForm::UpdateUndoItems()
{
    for (QAction* item : {UndoItem, UndoPopupItem})
        item->setEnabled(Edit->CanUndo());
    for (QAction* item : {RedoItem, RedoPopupItem})
        item->setEnabled(Edit->CanRedo());
}

void TMainForm::CutItemClick()
{
    Edit->CutToClipboard();
}

void TMainForm::CopyItemClick()
{
    Edit->CopyToClipboard();
}

void TMainForm::PasteItemClick()
{
    Edit->PasteFromClipboard();
}

void TMainForm::DeleteItemClick()
{
    if (Edit->SelLength() > 0)
        Edit->SetSelText("");
}

void TMainForm::SelectAllItemClick()
{
    Edit->SelectAll();
}

void TMainForm::DateTimeItemClick()
{
    Edit->SetSelText(editor::Win1251::fromUnicode(dateTimeText(FormatSettings, QDateTime::currentDateTime())));
}

// The mark and the wrapping change together.
void TMainForm::WrapItemClick()
{
    const bool wrap = !Edit->WordWrap();
    WrapItem->setChecked(wrap);
    Edit->SetWordWrap(wrap);
}

void TMainForm::FontItemClick()
{
    // The font the editor really shows, not a missing one it stands in for.
    QFont font = Edit->Font();
    const QFontInfo shown(font);
    font.setFamily(shown.family());
    // The dialog picks its style by name, and without one it asks for a
    // translated name ("Обычный") that no style of the font has; the font's
    // own name for its style is always among them.
    font.setStyleName(shown.styleName());
    FontDialog->setCurrentFont(font);
    if (FontDialog->exec() == QDialog::Accepted)
        Edit->SetFont(FontDialog->selectedFont());
}

namespace {

// A selection on one line is what the user most likely wants to find.
std::string selectionToFind(const editor::Memo& edit)
{
    const std::string selected = edit.SelText();
    return selected.find_first_of("\r\n") == std::string::npos ? selected : std::string();
}

} // namespace

void TMainForm::FindItemClick()
{
    const std::string selected = selectionToFind(*Edit);
    if (!selected.empty())
        FindDialog->SetFindText(editor::Win1251::toUnicode(selected));
    FindDialog->Execute();
}

// A search not over within its first stretch goes on beside the window, in
// a snapshot of the text, with progress and Cancel; cancelled, nothing
// changes.
void TMainForm::Search(const QString& text, bool matchCase, bool wholeWord, bool up, bool wrap)
{
    if (Work->Running())
        return;
    editor::Memo::SearchOptions options;
    options.matchCase = matchCase;
    options.wholeWord = wholeWord;
    options.up = up;
    options.wrap = wrap;
    // Where the search starts: a match found on the far side of it came
    // from the other end.
    const int from = up ? Edit->SelStart() : Edit->SelStart() + Edit->SelLength();
    auto steps = std::make_shared<engine::FindSteps>(Edit->StartFind(editor::Win1251::fromUnicode(text), options));
    if (Edit->FindStep(*steps, Sizes.searchedAtOnce)) {
        ShowFound(text, *steps, from);
        return;
    }
    const std::shared_ptr<const engine::TextBuffer> snapshot = Edit->Snapshot();
    auto changed = std::make_shared<bool>(false);
    const QMetaObject::Connection watch = connect(Edit, &editor::Memo::changed, this, [changed] { *changed = true; });
    Work->Start(
        tr("Finding"),
        [snapshot, steps](platform::LongWork::Progress& progress) {
            while (!steps->Step(*snapshot, Sizes.searchStretch)) {
                if (!progress.Report(qint64(steps->Done()), qint64(steps->Total())))
                    return;
            }
        },
        [this, text, steps, from, changed, watch](bool finished) {
            disconnect(watch);
            if (finished && !*changed)
                ShowFound(text, *steps, from);
        });
}

// Selects what the search found, or says the text holds none.
void TMainForm::ShowFound(const QString& text, const engine::FindSteps& steps, int from)
{
    const bool up = steps.Options().up;
    if (Edit->SelectFound(steps)) {
        const bool wrapped = up ? Edit->SelStart() >= from : Edit->SelStart() < from;
        ShowSearchWrap(wrapped, up);
        return;
    }
    // Over the dialog the search came from.
    QWidget* owner = this;
    for (QWidget* dialog : {static_cast<QWidget*>(FindDialog), static_cast<QWidget*>(ReplaceDialog)})
        if (dialog->isActiveWindow())
            owner = dialog;
    platform::ShowMessage(owner, QMessageBox::Information, QStringLiteral("Talvex"), tr("Cannot find \"%1\"").arg(text));
}

// A search that passed the end (or the start) and went on from the other
// end says so; the next one that does not takes the message away.
void TMainForm::ShowSearchWrap(bool wrapped, bool up)
{
    const QString passedEnd = tr("Passed the end of the text; searched on from the start");
    const QString passedStart = tr("Passed the start of the text; searched on from the end");
    const QString shown = StatusBar->PanelText(MessagePanel);
    if (wrapped)
        ShowStatusMessage(up ? passedStart : passedEnd);
    else if (shown == passedEnd || shown == passedStart)
        ShowStatusMessage(StandingMessage());
}

// The dialog's search again, in its direction.
void TMainForm::SearchAgainItemClick()
{
    const QString text = FindDialog->FindText();
    if (text.isEmpty()) {
        FindItemClick();
        return;
    }
    Search(text, FindDialog->MatchCase(), FindDialog->WholeWord(), FindDialog->SearchUp(), FindDialog->WrapAround());
}

// The same search, upwards whatever the dialog says.
void TMainForm::FindPreviousItemClick()
{
    const QString text = FindDialog->FindText();
    if (text.isEmpty()) {
        FindItemClick();
        return;
    }
    Search(text, FindDialog->MatchCase(), FindDialog->WholeWord(), true, FindDialog->WrapAround());
}

void TMainForm::FindDialogFind()
{
    SearchAgainItemClick();
}

void TMainForm::ReplaceItemClick()
{
    const std::string selected = selectionToFind(*Edit);
    if (!selected.empty())
        ReplaceDialog->SetFindText(editor::Win1251::toUnicode(selected));
    ReplaceDialog->Execute();
}

void TMainForm::ReplaceDialogFind()
{
    Search(ReplaceDialog->FindText(), ReplaceDialog->MatchCase(), ReplaceDialog->WholeWord(), false,
           ReplaceDialog->WrapAround());
}

// A selected match is replaced and the next one selected; otherwise the
// next match is only found, for the user to see before replacing it.
void TMainForm::ReplaceDialogReplace()
{
    const QString text = ReplaceDialog->FindText();
    if (Edit->SelectionMatches(editor::Win1251::fromUnicode(text), ReplaceDialog->MatchCase(), ReplaceDialog->WholeWord()))
        Edit->SetSelText(editor::Win1251::fromUnicode(ReplaceDialog->ReplaceText()));
    ReplaceDialogFind();
}

// A long text is searched and replaced beside the window, and put in once
// the work has run to its end; cancelled, nothing changes.
void TMainForm::ReplaceDialogReplaceAll()
{
    if (Work->Running())
        return;
    const QString text = ReplaceDialog->FindText();
    const std::string pattern = editor::Win1251::fromUnicode(text);
    const std::string replacement = editor::Win1251::fromUnicode(ReplaceDialog->ReplaceText());
    const bool matchCase = ReplaceDialog->MatchCase();
    const bool wholeWord = ReplaceDialog->WholeWord();
    if (Edit->TextLength() < Sizes.workedAtOnce) {
        ShowReplaced(text, Edit->ReplaceAll(pattern, replacement, matchCase, wholeWord));
        return;
    }
    // Unless the pattern or the replacement holds a line break, the new text
    // has the old one's line breaks, and needs no pass to count them.
    const bool sameBreaks = (pattern + replacement).find_first_of("\r\n") == std::string::npos;
    const size_t breaks = sameBreaks ? size_t(Edit->LineCount() - 1) : engine::WholeText::kUncounted;
    auto replaced = std::make_shared<std::optional<engine::WholeText>>();
    auto count = std::make_shared<size_t>(0);
    WorkOnText(
        tr("Replacing"),
        [=](std::string_view held, platform::LongWork::Progress& progress) {
            std::string text;
            *count = engine::ReplaceEveryMatch(held, pattern, replacement, matchCase, wholeWord, text,
                                               [&progress](size_t done, size_t total) {
                                                   return progress.Report(qint64(done), qint64(total));
                                               });
            if (*count != 0 && !progress.Cancelled())
                replaced->emplace(editor::Memo::ReadyWholeText(held, std::move(text), breaks));
        },
        [=] {
            if (*replaced)
                Edit->PutWholeText(std::move(**replaced));
            ShowReplaced(text, *count);
        });
}

void TMainForm::ShowReplaced(const QString& pattern, size_t count)
{
    ShowCaretPos();
    ReplaceDialog->ShowOutcome(count == 0 ? tr("Cannot find \"%1\"").arg(pattern)
                                          : tr("Replaced: %1").arg(FormatSettings.toString(qulonglong(count))));
}

// `work` reads the held text on a worker thread, with progress and Cancel,
// while nothing may change it; `apply` follows on this thread when the work
// ran to its end. Should the text have changed all the same, what the work
// made is no longer the text's, and is dropped.
void TMainForm::WorkOnText(const QString& what, std::function<void(std::string_view, platform::LongWork::Progress&)> work,
                           std::function<void()> apply)
{
    // What could be redone goes as the work begins, not as it is put in: a
    // whole text held for redo is then never held beside the text and the
    // one the work makes. Cancelled, the text stays as it was, redo gone.
    Edit->DropRedo();
    UpdateUndoItems();
    if (!Edit->HeldWhole()) {
        JoinThenWorkOnText(what, std::move(work), std::move(apply));
        return;
    }
    const std::string_view text = Edit->HeldText();
    auto changed = std::make_shared<bool>(false);
    const QMetaObject::Connection watch = connect(Edit, &editor::Memo::changed, this, [changed] { *changed = true; });
    Work->Start(
        what, [work = std::move(work), text](platform::LongWork::Progress& progress) { work(text, progress); },
        [apply = std::move(apply), changed, watch](bool finished) {
            disconnect(watch);
            if (finished && !*changed)
                apply();
        });
}

// A text held in pieces, as it is after edits, is joined into one beside
// the window first (a gigabyte's copy would hold it for most of a second),
// then worked on; cancelled meanwhile, nothing changes.
void TMainForm::JoinThenWorkOnText(const QString& what,
                                   std::function<void(std::string_view, platform::LongWork::Progress&)> work,
                                   std::function<void()> apply)
{
    const std::shared_ptr<const engine::TextBuffer> snapshot = Edit->Snapshot();
    auto joined = std::make_shared<std::optional<engine::TextBuffer>>();
    auto changed = std::make_shared<bool>(false);
    const QMetaObject::Connection watch = connect(Edit, &editor::Memo::changed, this, [changed] { *changed = true; });
    Work->Start(
        what, [snapshot, joined](platform::LongWork::Progress&) { joined->emplace(editor::Memo::Joined(*snapshot)); },
        [this, what, work = std::move(work), apply = std::move(apply), joined, changed, watch](bool finished) mutable {
            disconnect(watch);
            if (!finished || *changed)
                return;
            Edit->TakeJoined(std::move(**joined));
            joined->reset();
            WorkOnText(what, std::move(work), std::move(apply));
        });
}

void TMainForm::GoToLineItemClick()
{
    GoToLineDialog->Execute(Edit->CaretPos().y() + 1);
}

// A line beyond the text is refused and the dialog stays for another number.
void TMainForm::GoToLineDialogGo(int number)
{
    if (number < 1 || number > Edit->LineCount()) {
        platform::ShowMessage(GoToLineDialog, QMessageBox::Information, QStringLiteral("Talvex"),
                              tr("The line number is beyond the total number of lines (%1)")
                                  .arg(FormatSettings.toString(Edit->LineCount())));
        GoToLineDialog->Execute(number); // back to the number, ready to be typed over
        return;
    }
    Edit->GoToLine(number - 1);
    GoToLineDialog->accept();
    activateWindow();
    Edit->setFocus();
}

// The zoom level stays in the message panel while it is not 100 %.
void TMainForm::ShowZoom()
{
    ShowStatusMessage(StandingMessage());
}

QString TMainForm::StandingMessage() const
{
    const QString notice = Recovery ? Recovery->Notice() : QString();
    const int percent = Edit->ZoomPercent();
    if (percent == 100)
        return notice;
    const QString zoom = tr("Zoom: %1%").arg(percent);
    return notice.isEmpty() ? zoom : tr("%1; %2").arg(notice, zoom);
}

void TMainForm::ZoomInItemClick()
{
    Edit->ZoomIn();
}

void TMainForm::ZoomOutItemClick()
{
    Edit->ZoomOut();
}

void TMainForm::DefaultSizeItemClick()
{
    Edit->ResetZoom();
}

void TMainForm::PrintItemClick()
{
    QPrinter* target = printer(*this);
    if (PrintDialog->exec() == QDialog::Accepted)
        Edit->Print(target);
}

void TMainForm::PrinterSetupItemClick()
{
    if (QPrinterInfo::defaultPrinterName().isEmpty())
        throw files::Error(tr("There is no default printer currently selected"));
    if (!PrinterSetupDialog) {
        PrinterSetupDialog = new QPageSetupDialog(printer(*this), this);
        PrinterSetupDialog->setObjectName(QStringLiteral("PrinterSetupDialog"));
    }
    PrinterSetupDialog->exec();
}

void TMainForm::ExitItemClick()
{
    close();
}

// Cut, Copy and Delete are offered exactly when text is selected.
void TMainForm::EditSelectionChange()
{
    const bool enabled = Edit->SelLength() > 0;
    for (QAction* item : {CutItem, CopyItem, DeleteItem, CutPopupItem, CopyPopupItem, DeletePopupItem})
        item->setEnabled(enabled);
}

// The date and time follow the regional settings as they are now.
void TMainForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        FormatSettings = QLocale::system();
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Reloading must wait while a conversion reads the text, or a save
        // writes the file: until the command that waits for it has taken
        // the file it wrote for its own.
        if (Work->Running())
            connect(Work, &platform::LongWork::finished, Recovery.get(), &recovery::Recovery::CheckFileOnDisk,
                    Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
        else
            QTimer::singleShot(0, Recovery.get(), &recovery::Recovery::CheckFileOnDisk);
    }
    QMainWindow::changeEvent(event);
}
