/*
 * Keeps the application's title and main window and shows its modal message boxes. Title and
 * window live in function-local statics that the setters fill and ShowException reads, so both
 * should be set before the first error is shown. ShowException puts its text through ErrorText and
 * hands it to ShowMessage, while AskQuestion builds a box of its own for buttons with custom
 * captions.
 */
#include "Application.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace platform {
namespace {
QString& title()
{
    static QString t;
    return t;
}
// QPointer turns null when the window is destroyed, so a later error box has no owner instead of a
// dangling one.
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
    // back() needs a non-empty string, hence the first test. "Out of memory" ends in 'y' (0x79),
    // above '.' (0x2E), and gains a full stop; a text ending in '!' (0x21) stays as it is.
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

QMessageBox::StandardButton AskQuestion(QWidget* owner, const QString& caption, const QString& text,
                                        const QList<Answer>& answers, QMessageBox::StandardButton defaultButton,
                                        QMessageBox::StandardButton escapeButton)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    for (const Answer& answer : answers)
        box.addButton(answer.button)->setText(answer.caption);
    // Both calls look the button up in the box by its standard value, so they must follow the loop
    // that adds the buttons.
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.exec();
    // Closed another way than by a button (the window system): as Escape.
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : escapeButton;
}

} // namespace platform
