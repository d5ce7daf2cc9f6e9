#pragma once
// Helpers for driving the real window: the window shown as a user first
// sees it, answering its modal dialogs and message boxes, dropping data on
// it, and making writes fail as on a full disk.

#include "MainUnit.h"
#include "TestSupport.h"
#include "editor/Memo.h"
#include "platform/LongWork.h"
#include "platform/StatusBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <csignal>
#include <functional>
#include <memory>
#include <string_view>
#include <sys/resource.h>

namespace testsupport {

// Every program that drives windows keeps their recovery journals in a
// temporary state folder of its own, whoever starts it.
struct TemporaryStateFolder {
    QTemporaryDir folder;
    TemporaryStateFolder() { qputenv("XDG_STATE_HOME", folder.path().toLocal8Bit()); }
};
inline const TemporaryStateFolder temporaryStateFolder;

// ...and their personal dictionary in a temporary data folder.
struct TemporaryDataFolder {
    QTemporaryDir folder;
    TemporaryDataFolder() { qputenv("XDG_DATA_HOME", folder.path().toLocal8Bit()); }
};
inline const TemporaryDataFolder temporaryDataFolder;

inline QStringList answering(QStringList tokens, const std::function<void()>& action);

// The main window shown and active, the editor focused, as a user first
// sees it. Owns the window and reaches it as a pointer does: w->Edit.
class ShownWindow {
public:
    // A new window, started with this command line (without the program name).
    explicit ShownWindow(const QStringList& arguments = {}) : ShownWindow(std::make_unique<TMainForm>(arguments)) {}

    // A window made elsewhere: while its start-up messages were answered,
    // or set up before it is shown.
    explicit ShownWindow(std::unique_ptr<TMainForm> form) : m_form(std::move(form))
    {
        // The tests look at the progress of work however short it is.
        platform::LongWork::SetQuietPeriod(0);
        m_form->show();
        m_shown = QTest::qWaitForWindowExposed(m_form.get());
        // The questions about left journals come once the window shows.
        QVERIFY(waitUntil([this] { return !m_form->StartUpQuestionsPending(); }));
        activate();
        m_form->Edit->setFocus();
    }
    // A new window, started with this command line, shown, its start-up
    // questions answered with `tokens` (see answering); `seen` gets them.
    static ShownWindow answered(const QStringList& arguments, const QStringList& tokens, QStringList& seen)
    {
        auto form = std::make_unique<TMainForm>(arguments);
        TMainForm* shown = form.get();
        seen = answering(tokens, [&] {
            shown->show();
            QVERIFY(waitUntil([shown] { return !shown->StartUpQuestionsPending(); }));
        });
        return ShownWindow(std::move(form));
    }

    // A new window holding this text as if it had just been opened.
    static ShownWindow holding(std::string_view bytes)
    {
        ShownWindow window;
        window.setText(bytes);
        return window;
    }

    TMainForm& form() const { return *m_form; }
    TMainForm* operator->() const { return m_form.get(); }
    // Whether the window system showed the window.
    bool shown() const { return m_shown; }

    // The editor holds this text as after opening a file: unmodified,
    // unmarked, the caret at the start.
    void setText(std::string_view bytes) const
    {
        m_form->Edit->SetText(bytes);
        m_form->Edit->SetSelStart(0);
        m_form->Edit->SetModified(false);
        m_form->StatusBar->SetPanelText(TMainForm::ModifiedPanel, QString());
    }
    // Waits, without a fixed sleep, until the window's dictionaries are
    // attached; false when they never came.
    bool spellingReady() const
    {
        if (m_form->SpellingReady())
            return true;
        QSignalSpy ready(m_form.get(), &TMainForm::spellingReady);
        return ready.wait(60000) || m_form->SpellingReady();
    }
    // The editor's bytes, as a test failure prints them readably.
    QByteArray text() const { return QByteArray::fromStdString(m_form->Edit->Text()); }

    void select(int start, int length) const
    {
        m_form->Edit->SetSelStart(start);
        m_form->Edit->SetSelLength(length);
    }
    // A key pressed in the editor. Command keys need the window active,
    // which the offscreen window system does not make it again after a
    // dialog.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        if (QApplication::activeWindow() != m_form.get())
            activate();
        QTest::keyClick(m_form->Edit, key, modifiers);
    }
    void type(const QString& keys) const { QTest::keyClicks(m_form->Edit, keys); }

    // The status bar's mark of a modified document.
    QString marker() const { return m_form->StatusBar->PanelText(TMainForm::ModifiedPanel); }
    bool marked() const { return m_form->Edit->Modified() && marker() == QStringLiteral("Modified"); }
    bool unmarked() const { return !m_form->Edit->Modified() && marker().isEmpty(); }

private:
    // Where the window system cannot make a window active, the tests still
    // run, with a warning.
    void activate() const
    {
        m_form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_form.get()))
            qWarning("window not active");
    }

    std::unique_ptr<TMainForm> m_form;
    bool m_shown = false;
};

// What a modal window showed: a message box by its text, a file dialog by
// its title, folder and the name it proposed.
inline QString describe(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const bool markup = box->textFormat() == Qt::RichText
            || (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(box->text()));
        return markup ? box->text() + QStringLiteral(" (shown as markup)") : box->text();
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        const auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return QStringLiteral("%1 dialog in %2 proposing \"%3\"")
            .arg(dialog->windowTitle(), dialog->directory().absolutePath(), edit ? edit->text() : QString());
    }
    return QStringLiteral("unexpected ") + QLatin1String(modal->metaObject()->className());
}

// One answer, by token: a prompt button ("Yes", "No", "Cancel", "OK",
// "Discard"),
// "Esc" to cancel a dialog, "pick NAME" to type a name into a file dialog
// and press Enter, "vanishing NAME" to do so and then delete that file.
inline void answer(QWidget* modal, const QString& token)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const QMap<QString, QMessageBox::StandardButton> buttons = {{QStringLiteral("Yes"), QMessageBox::Yes},
            {QStringLiteral("No"), QMessageBox::No}, {QStringLiteral("Cancel"), QMessageBox::Cancel},
            {QStringLiteral("OK"), QMessageBox::Ok}, {QStringLiteral("Discard"), QMessageBox::Discard}};
        if (QAbstractButton* button = box->button(buttons.value(token, QMessageBox::NoButton))) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (edit && token.startsWith(QLatin1String("pick "))) {
        edit->setText(token.mid(5));
        QTest::keyClick(edit, Qt::Key_Return);
        return;
    }
    // The file goes away after the dialog accepted it, before it is read.
    if (edit && token.startsWith(QLatin1String("vanishing "))) {
        edit->setText(token.mid(10));
        QTest::keyClick(edit, Qt::Key_Return);
        QFile::remove(token.mid(10));
        return;
    }
    if (token == QLatin1String("Esc")) {
        QTest::keyClick(modal, Qt::Key_Escape);
        return;
    }
    // A window the script did not expect: closed so that the test goes on.
    modal->close();
}

// Runs `action`, answering each modal window that opens, in order, with the
// next token; returns what each window showed. Windows beyond the script are
// closed and listed too, so that a test fails instead of hanging.
inline QStringList answering(QStringList tokens, const std::function<void()>& action)
{
    QStringList seen;
    QList<QPointer<QWidget>> busy; // windows whose answer is still running
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || busy.contains(modal))
            return;
        seen.append(describe(modal));
        const QString token = tokens.isEmpty() ? QString() : tokens.takeFirst();
        busy.append(modal);
        QPointer<QWidget> guarded(modal);
        // From the event loop, not from inside the poll, so that a window
        // opened by the answer is answered too.
        QTimer::singleShot(0, modal, [&busy, guarded, token] {
            answer(guarded, token);
            busy.removeAll(guarded);
        });
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

// Drags data onto a widget's centre and drops it there, delivered as the
// window system does: to the deepest widget at that point that takes drops.
// Returns the drop action taken, Qt::IgnoreAction when the drag was refused.
inline Qt::DropAction dropOn(QWidget* where, const QMimeData& data, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QWidget* window = where->window();
    const QPoint global = where->mapToGlobal(where->rect().center());
    QWidget* target = window->childAt(window->mapFromGlobal(global));
    while (target && target != window && !target->acceptDrops())
        target = target->parentWidget();
    if (!target || !target->acceptDrops())
        return Qt::IgnoreAction;
    const QPoint at = target->mapFromGlobal(global);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // What the window does after the drop has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

inline Qt::DropAction dropFiles(QWidget* where, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    return dropOn(where, data);
}

// Files this process writes can grow only this far: a write beyond it fails
// part-way (EFBIG) for every user, root included, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // report the error instead of ending the process
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace testsupport
