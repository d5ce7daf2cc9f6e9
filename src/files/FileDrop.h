#pragma once
// Files dropped on a window from the desktop. Drags that carry local files
// are taken on the window and on the widgets in it that take drops when it
// registers (such as the editor); all other drags, such as text dragged
// within the editor, go on to their widgets as before.

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

namespace files {

class FileDrop : public QObject {
    Q_OBJECT
public:
    // Receives the dropped local files, in the order the drag lists them.
    using Handler = std::function<void(const QStringList& paths)>;

    // Registers the window as a drop target. The handler runs once the drop
    // has ended, from the event loop, so it may ask the user first.
    static void Accept(QWidget* window, Handler handler);
    // Withdraws the registration; nothing is reported afterwards.
    static void Withdraw(QWidget* window);
    static bool IsAccepting(const QWidget* window);

    // The local files a drag carries; other addresses are left out.
    static QStringList LocalFiles(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDrop(QWidget* window, Handler handler);
    void report(const QStringList& paths);

    Handler m_handler;
};

} // namespace files
