#include "Application.h"

#include <QPointer>
#include <QWidget>

namespace platform {
namespace {
QString& title()
{
    static QString t;
    return t;
}
QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> w;
    return w;
}
} // namespace

QString Application::Title() { return title(); }
void Application::SetTitle(const QString& t) { title() = t; }
void Application::SetMainWindow(QWidget* window) { mainWindow() = window; }

QString Application::ErrorText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void Application::ShowException(const QString& message)
{
    ShowMessage(mainWindow(), QMessageBox::Critical, Title(), ErrorText(message));
}

QMessageBox::StandardButton ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, owner);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace platform
