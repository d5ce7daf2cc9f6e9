#pragma once
// Small helpers shared by the window and editor tests.

#include <QApplication>
#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace testsupport {

// Runs the event loop until `done` holds, or `timeout` ms have passed;
// false then. It looks again at every event, and at least every 20 ms, so a
// wait costs what the awaited work takes (QTRY looks every 50 ms).
inline bool waitUntil(const std::function<bool()>& done, int timeout = 60000)
{
    const QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline std::string readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    const QByteArray data = f.readAll();
    return std::string(data.constData(), size_t(data.size()));
}

inline bool writeBytes(const QString& path, const std::string& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// Types any text, one key event per character, as a keyboard would deliver
// it (QTest::keyClicks takes Latin-1 only).
// An expected message with %1 standing for a file's full name and %2 for
// its own name, as the second line of a file error gives it.
inline QString withNames(QString message, const QString& fileName)
{
    return message.replace(QLatin1String("%1"), fileName).replace(QLatin1String("%2"), QFileInfo(fileName).fileName());
}

inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs `answer` on the next modal widget that opens (a message box or a
// dialog) while `action` runs, and says whether one opened.
inline bool whenModal(const std::function<void(QWidget*)>& answer, const std::function<void()>& action,
                      int timeoutMs = 5000)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll.stop();
            seen = true;
            answer(modal);
        }
    });
    poll.start();
    QTimer::singleShot(timeoutMs, &poll, &QTimer::stop);
    action();
    poll.stop();
    return seen;
}

// What a message box showed.
struct MessageSeen {
    bool shown = false; // a message box opened
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::TextFormat format = Qt::AutoText;
    bool modal = false;
};

// Runs `action`, notes the message box it opens and presses `press` there
// (closes it when the box has no such button). Any other window is closed.
inline MessageSeen answerMessage(QMessageBox::StandardButton press, const std::function<void()>& action)
{
    MessageSeen seen;
    whenModal(
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            seen.shown = true;
            seen.text = box->text();
            seen.caption = box->windowTitle();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            if (QPushButton* byDefault = box->defaultButton())
                seen.defaultButton = box->standardButton(byDefault);
            seen.format = box->textFormat();
            seen.modal = box->isModal();
            if (QAbstractButton* button = box->button(press))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                box->close();
        },
        action);
    return seen;
}

} // namespace testsupport
