#pragma once
// What the program needs of its application object: the application title
// and the error display that every command's failure ends in.

#include "files/Error.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <new>

class QWidget;

namespace platform {

class Application {
public:
    // The title shown on the task bar and as the caption of error boxes.
    static QString Title();
    static void SetTitle(const QString& title);

    // The window error boxes belong to (disabled while one is open).
    static void SetMainWindow(QWidget* window);

    // The error display: a modal box with the message (a full stop appended
    // when its last character sorts after '.'), the title as caption, an
    // error icon and OK.
    static void ShowException(const QString& message);
    static QString ErrorText(const QString& message);

    // Runs one command; a platform failure ends it and is shown. Tells
    // whether the command ran to its end.
    template <class Command>
    static bool Guard(Command&& command)
    {
        try {
            command();
            return true;
        } catch (const files::Error& e) {
            ShowException(e.message());
        } catch (const std::bad_alloc&) {
            ShowException(QCoreApplication::translate("platform", "Out of memory"));
        }
        return false;
    }
};

// A modal message box over `owner`. Its text is always plain: file names and
// search texts in it are never markup. Returns the button pressed.
QMessageBox::StandardButton ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A question over `owner` whose buttons say what they do: each standard
// button keeps its role and takes the caption given. Escape and the close
// box answer with `escapeButton`.
struct Answer {
    QMessageBox::StandardButton button;
    QString caption;
};
QMessageBox::StandardButton AskQuestion(QWidget* owner, const QString& caption, const QString& text,
                                        const QList<Answer>& answers, QMessageBox::StandardButton defaultButton,
                                        QMessageBox::StandardButton escapeButton);

} // namespace platform
