#pragma once
// Input given while the text must not change (whole-text work runs beside
// the window) is kept in the order it came, and given again once the text
// may change, exactly as if the work had taken no time: keys go through the
// window system's road again, so shortcuts, menus and dialogs see them as
// typed; clicks and input-method text go to the widget they were given to;
// commands run. Keys given while kept input is being given again join the
// end of the line, so nothing overtakes what came first.

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

class QEvent;
class QWidget;
class QWindow;

namespace platform {

class TypeAhead : public QObject {
public:
    // `passes`: input that goes where it was given even while held (the
    // Cancel button, the scroll bars, a modal dialog); `escape`: what Esc
    // does while held, instead of being kept.
    TypeAhead(std::function<bool(QWidget*)> passes, std::function<void()> escape, QObject* parent = nullptr);
    ~TypeAhead() override;

    // While held, input is kept; once neither held nor waiting, what was
    // kept is given again, one event a turn of the event loop. Holds nest.
    void Hold();
    void Release();
    bool Held() const { return m_holds > 0; }
    // Input kept and not yet given again.
    bool Waiting() const { return !m_kept.empty(); }
    // A command given while held (or while kept input waits) runs in its
    // turn; otherwise at once.
    void Run(std::function<void()> command);
    // Forgets what was kept (the window is closing).
    void Drop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Kept;
    bool passes(QWidget* widget) const;
    bool keeps(QWidget* widget, QEvent* event);
    void keep(QWidget* widget, QEvent* event);
    void keep(std::unique_ptr<Kept> kept);
    void scheduleNext();
    void giveNext();
    void give(Kept& kept);
    bool ours() const;
    void filterWhileNeeded();

    std::function<bool(QWidget*)> m_passes;
    std::function<void()> m_escape;
    int m_holds = 0;
    std::deque<std::unique_ptr<Kept>> m_kept;
    bool m_filtering = false;
    bool m_scheduled = false;
    bool m_escapeDown = false;
    // The level of the event loop a kept event is being given again at,
    // -1 while none is: input arriving at a deeper level came to a dialog
    // the event opened, and is new.
    int m_givingAt = -1;
};

} // namespace platform
