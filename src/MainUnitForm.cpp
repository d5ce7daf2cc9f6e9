// The main window: the document's form, the encoding and line breaks its
// file is saved in; the form panel of the status bar, File > Encoding (with
// Reopen As) and Line Breaks.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "platform/Application.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>

using cyrillic::Encoding;
using platform::Application;
using cyrillic::LineBreaks;

namespace {

constexpr Encoding kEncodings[] = {Encoding::Windows1251, Encoding::Utf8,     Encoding::Utf8Bom,    Encoding::Koi8R,
                                   Encoding::Dos866,      Encoding::Iso88595, Encoding::MacCyrillic};

// The menu caption of each encoding.
QString encodingCaption(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Windows1251: return TMainForm::tr("&Windows-1251");
    case Encoding::Utf8: return TMainForm::tr("&UTF-8");
    case Encoding::Utf8Bom: return TMainForm::tr("UTF-8 with &BOM");
    case Encoding::Koi8R: return TMainForm::tr("&KOI8-R");
    case Encoding::Dos866: return TMainForm::tr("&DOS 866");
    case Encoding::Iso88595: return TMainForm::tr("&ISO-8859-5");
    case Encoding::MacCyrillic: return TMainForm::tr("&Mac Cyrillic");
    }
    return QString();
}

// The encoding's short name on the form panel.
QString panelName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Windows1251: return QStringLiteral("1251");
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom: return QStringLiteral("UTF-8 BOM");
    case Encoding::Koi8R: return QStringLiteral("KOI8-R");
    case Encoding::Dos866: return QStringLiteral("866");
    case Encoding::Iso88595: return QStringLiteral("ISO-8859-5");
    case Encoding::MacCyrillic: return QStringLiteral("Mac");
    }
    return QString();
}

} // namespace

void TMainForm::createFormActions()
{
    EncodingGroup = new QActionGroup(this);
    for (const Encoding encoding : kEncodings) {
        QAction* item = makeAction(encodingCaption(encoding), nullptr);
        item->setCheckable(true);
        EncodingGroup->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, encoding] { RunCommand([this, encoding] { EncodingItemClick(encoding); }); });
        EncodingItems.append(item);

        QAction* reopen = makeAction(encodingCaption(encoding), nullptr);
        connect(reopen, &QAction::triggered, this,
                [this, encoding] { RunCommand([this, encoding] { ReopenAsItemClick(encoding); }); });
        ReopenAsItems.append(reopen);
    }
    LineBreaksGroup = new QActionGroup(this);
    CrLfItem = makeAction(tr("Windows (&CR LF)"), nullptr);
    LfItem = makeAction(tr("Unix (&LF)"), nullptr);
    for (const auto& [item, breaks] : {std::pair{CrLfItem, LineBreaks::CrLf}, std::pair{LfItem, LineBreaks::Lf}}) {
        item->setCheckable(true);
        LineBreaksGroup->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, breaks = breaks] { RunCommand([this, breaks] { LineBreaksItemClick(breaks); }); });
    }
    ShowForm();
}

// The form's entries go into the File menu after Save As; the panel's menu
// holds the same items. Reopen As ends the Encoding menu: in the File menu
// its A would be Save As's, whose Alt+F, A would then only move between the
// two, and every other letter of it is taken there.
void TMainForm::createFormMenus()
{
    EncodingMenu = new QMenu(tr("&Encoding"), this);
    EncodingMenu->addActions(EncodingItems);
    LineBreaksMenu = new QMenu(tr("Line &Breaks"), this);
    LineBreaksMenu->addActions({CrLfItem, LfItem});
    ReopenAsMenu = new QMenu(tr("Reopen &As"), this);
    ReopenAsMenu->addActions(ReopenAsItems);
    EncodingMenu->addSeparator();
    EncodingMenu->addMenu(ReopenAsMenu);
    FileMenu->insertMenu(MenuLine1, EncodingMenu);
    FileMenu->insertMenu(MenuLine1, LineBreaksMenu);
    // Reopening needs a file; the Encoding menu opens from the File menu.
    connect(FileMenu, &QMenu::aboutToShow, this,
            [this] { ReopenAsMenu->menuAction()->setEnabled(!FileName.isEmpty()); });

    FormPopupMenu = new QMenu(this);
    FormPopupMenu->addActions(EncodingItems);
    FormPopupMenu->addSeparator();
    FormPopupMenu->addActions({CrLfItem, LfItem});
    StatusBar->SetPanelToolTip(FormPanel, tr("Click to choose the encoding and line breaks"));
}

// The form panel and the checked items follow the document's form.
void TMainForm::ShowForm()
{
    StatusBar->SetPanelText(FormPanel, QStringLiteral("%1 \u00B7 %2")
                                           .arg(panelName(Form.encoding),
                                                Form.breaks == LineBreaks::Lf ? QStringLiteral("LF")
                                                                              : QStringLiteral("CR LF")));
    EncodingItems.at(static_cast<int>(Form.encoding))->setChecked(true);
    (Form.breaks == LineBreaks::Lf ? LfItem : CrLfItem)->setChecked(true);
}

// Shown above the panel, without waiting for the choice.
void TMainForm::ShowFormMenu()
{
    const QRect panel = StatusBar->PanelRect(FormPanel);
    const QSize size = FormPopupMenu->sizeHint();
    FormPopupMenu->popup(StatusBar->mapToGlobal(QPoint(panel.left(), panel.top() - size.height())));
}

// A new encoding is a change of the document, not of its text: saving writes
// it, and says which characters it lacks, if any.
void TMainForm::EncodingItemClick(Encoding encoding)
{
    if (Form.encoding != encoding) {
        Form.encoding = encoding;
        MarkModified();
        Recovery->FormChanged(Form);
    }
    ShowForm();
}

void TMainForm::LineBreaksItemClick(LineBreaks breaks)
{
    if (Form.breaks != breaks) {
        Form.breaks = breaks;
        MarkModified();
        Recovery->FormChanged(Form);
    }
    ShowForm();
}

// Reads the file again in the encoding named, for when the guess was wrong;
// changes made since are lost, so the user agrees to that first.
void TMainForm::ReopenAsItemClick(Encoding encoding)
{
    if (FileName.isEmpty())
        return;
    if (Edit->Modified()
        && platform::ShowMessage(this, QMessageBox::Warning, QStringLiteral("Talvex"),
                                 tr("Reopening %1 discards your changes. Reopen it?").arg(FileName),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    const QString name = FileName;
    if (LoadDocumentFile(name, encoding))
        StartDocument(name);
}

// Why the file just read is not in its form, before any suggestion the text
// itself gave.
void TMainForm::ShowReadNote()
{
    if (ReadNote.isEmpty())
        return;
    const QString suggestion = StatusBar->PanelText(MessagePanel);
    ShowStatusMessage(suggestion.isEmpty() ? ReadNote : ReadNote + QLatin1Char(' ') + suggestion);
    ReadNote.clear();
}
