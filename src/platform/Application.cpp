#include "Application.h"

#include <QMessageBox>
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
    QMessageBox box(QMessageBox::Critical, Title(), ErrorText(message),
                    QMessageBox::Ok, mainWindow());
    box.setTextFormat(Qt::PlainText); // file names in messages are never markup
    box.exec();
}

} // namespace platform
