#include "TypeAhead.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace platform {

// One piece of input kept: an event with the widget and window it was
// given to, or a command.
struct TypeAhead::Kept {
    std::unique_ptr<QEvent> event;
    QPointer<QWidget> widget;
    QPointer<QWindow> window;
    std::function<void()> command;
};

TypeAhead::TypeAhead(std::function<bool(QWidget*)> passes, std::function<void()> escape, QObject* parent)
    : QObject(parent), m_passes(std::move(passes)), m_escape(std::move(escape))
{
}

TypeAhead::~TypeAhead()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

void TypeAhead::Hold()
{
    ++m_holds;
    filterWhileNeeded();
}

void TypeAhead::Release()
{
    if (m_holds == 0 || --m_holds > 0)
        return;
    if (Waiting())
        scheduleNext();
    filterWhileNeeded();
}

// A command that a key given again fires is that key's own doing, and runs
// at once.
void TypeAhead::Run(std::function<void()> command)
{
    if (ours() || (!Held() && !Waiting())) {
        command();
        return;
    }
    auto kept = std::make_unique<Kept>();
    kept->command = std::move(command);
    keep(std::move(kept));
}

void TypeAhead::Drop()
{
    m_kept.clear();
    filterWhileNeeded();
}

void TypeAhead::filterWhileNeeded()
{
    const bool needed = Held() || Waiting();
    if (needed == m_filtering)
        return;
    m_filtering = needed;
    // Installed last, the filter sees input before any other.
    if (needed)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// The event is one being given again, or one that it set off, rather than
// new input that came meanwhile.
bool TypeAhead::ours() const
{
    return m_givingAt >= 0 && m_givingAt == QThread::currentThread()->loopLevel();
}

void TypeAhead::scheduleNext()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &TypeAhead::giveNext);
}

// The next is scheduled before this one is given: should it open a dialog,
// the dialog's own event loop gives the rest, to the dialog.
void TypeAhead::giveNext()
{
    m_scheduled = false;
    if (Held() || m_kept.empty())
        return;
    const std::unique_ptr<Kept> kept = std::move(m_kept.front());
    m_kept.pop_front();
    if (!m_kept.empty())
        scheduleNext();
    const int outer = m_givingAt;
    m_givingAt = QThread::currentThread()->loopLevel();
    give(*kept);
    m_givingAt = outer;
    filterWhileNeeded();
}

// A key goes to whatever has the keyboard now, through the road a key from
// the window system takes, shortcuts and menus included; the rest goes to
// the widget it was given to, if it still exists.
void TypeAhead::give(Kept& kept)
{
    if (kept.command) {
        kept.command();
        return;
    }
    QEvent* event = kept.event.get();
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        QWindow* window = QGuiApplication::focusWindow();
        if (!window)
            window = kept.window;
        if (!window)
            return;
        // Shortcuts are tried at once; the key itself is queued, and
        // delivered now, while it is known to be ours.
        QWindowSystemInterface::handleExtendedKeyEvent(window, key->timestamp(), key->type(), key->key(),
                                                       key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                                                       key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                                                       key->count());
        QWindowSystemInterface::flushWindowSystemEvents();
        return;
    }
    if (kept.widget)
        QCoreApplication::sendEvent(kept.widget, event);
}

void TypeAhead::keep(QWidget* widget, QEvent* event)
{
    auto kept = std::make_unique<Kept>();
    kept->event.reset(event->clone());
    kept->widget = widget;
    if (QWidget* top = widget->window())
        kept->window = top->windowHandle();
    keep(std::move(kept));
}

void TypeAhead::keep(std::unique_ptr<Kept> kept)
{
    m_kept.push_back(std::move(kept));
    filterWhileNeeded();
}

// Input that goes where it was given even now: only while work runs, so
// that nothing overtakes the input kept before it.
bool TypeAhead::passes(QWidget* widget) const
{
    return Held() && m_passes(widget);
}

// Whether the event is input to keep; Esc while held is the work's own.
bool TypeAhead::keeps(QWidget* widget, QEvent* event)
{
    if (passes(widget))
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (Held() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_escape();
            m_escapeDown = true;
            return true;
        }
        keep(widget, event);
        return true;
    case QEvent::KeyRelease:
        // The release of the Esc that cancelled goes with it.
        if (m_escapeDown && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_escapeDown = false;
            return true;
        }
        keep(widget, event);
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        keep(widget, event);
        return true;
    default:
        return false;
    }
}

// Input reaches windows first and widgets after; it is judged at the
// widget, where its target is known.
bool TypeAhead::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || ours() || !(Held() || Waiting()))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, no shortcut fires: the key comes as a key press, and
        // is kept.
        if (passes(widget))
            return false;
        event->accept();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // What is dragged is the drag's own until it ends, and cannot wait.
        if (passes(widget))
            return false;
        static_cast<QDropEvent*>(event)->ignore();
        return true;
    case QEvent::DragLeave:
        return !passes(widget);
    default:
        return keeps(widget, event);
    }
}

} // namespace platform
