// The main window: document state, title and status bar; file commands.

#include "MainUnit.h"

#include "platform/Application.h"
#include "platform/Memo.h"
#include "platform/StatusBar.h"

using platform::Application;

namespace {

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
    const QString name = FileName.isEmpty() ? QStringLiteral("[no name]") : fileNamePart(FileName);
    QString caption = name + QStringLiteral(" - Talvex");
    // A literal "[*]" would be taken as the window's modified placeholder.
    setWindowTitle(QString(caption).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    Application::SetTitle(caption);
}

void TMainForm::ShowCaretPos()
{
    const QPoint caret = Edit->CaretPos();
    StatusBar->SetPanelText(0, QStringLiteral("%1: %2").arg(caret.y() + 1).arg(caret.x() + 1));
}

void TMainForm::EditChange()
{
    if (StatusBar->PanelText(1).isEmpty())
        StatusBar->SetPanelText(1, QStringLiteral("Modified"));
}

void TMainForm::FormResize()
{
    StatusBar->SetPanelWidth(1, frameGeometry().width() - 130);
}

void TMainForm::EditKeyDown(int, Qt::KeyboardModifiers)
{
    ShowCaretPos();
}

void TMainForm::NewItemClick()
{
}

void TMainForm::OpenItemClick()
{
}

void TMainForm::SaveItemClick()
{
}

void TMainForm::SaveAsItemClick()
{
}

void TMainForm::WMDropFiles(const QStringList&)
{
}

void TMainForm::FormCloseQuery(bool&)
{
}
