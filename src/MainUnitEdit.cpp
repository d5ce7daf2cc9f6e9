// The main window: edit, view and search commands.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "editor/Win1251.h"
#include "files/Error.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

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
    font.setFamily(QFontInfo(font).family());
    FontDialog->setCurrentFont(font);
    if (FontDialog->exec() == QDialog::Accepted)
        Edit->SetFont(FontDialog->selectedFont());
}

// A selection on one line is what the user most likely wants to find.
void TMainForm::FindItemClick()
{
    const std::string selected = Edit->SelText();
    if (!selected.empty() && selected.find_first_of("\r\n") == std::string::npos)
        FindDialog->SetFindText(editor::Win1251::toUnicode(selected));
    // Typing the text to find follows the input language, as in the editor.
    FindDialog->SetKeyMapper([this](unsigned char key) {
        EditKeyPress(key);
        return key;
    });
    FindDialog->Execute();
}

void TMainForm::SearchAgainItemClick()
{
    const QString text = FindDialog->FindText();
    if (text.isEmpty()) {
        FindItemClick();
        return;
    }
    if (Edit->FindNext(editor::Win1251::fromUnicode(text), FindDialog->MatchCase(), FindDialog->WholeWord()))
        return;
    // Over the find dialog when the search came from there.
    QWidget* owner = FindDialog->isActiveWindow() ? static_cast<QWidget*>(FindDialog) : this;
    platform::ShowMessage(owner, QMessageBox::Information, QStringLiteral("Talvex"), tr("Cannot find \"%1\"").arg(text));
}

void TMainForm::FindDialogFind()
{
    SearchAgainItemClick();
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
    QMainWindow::changeEvent(event);
}
