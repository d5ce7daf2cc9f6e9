#include "FileDrop.h"

#include "FileNames.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace files {

namespace {

const char* const kObjectName = "FileDrop";

FileDrop* registrationOf(const QWidget* window)
{
    return window->findChild<FileDrop*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

// A file drop only ever copies: accepting a move would let the source
// delete the file it dragged.
bool takeAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

// The address's own bytes: the toolkit would put U+FFFD in place of those
// that are not UTF-8, and name another file.
QString localFileName(const QUrl& url)
{
    if (!url.host().isEmpty())
        return url.toLocalFile();
    return DecodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace

FileDrop::FileDrop(QWidget* window, Handler handler) : QObject(window), m_handler(std::move(handler))
{
    setObjectName(QLatin1String(kObjectName));
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // The deepest widget that takes drops receives them (the editor's
    // viewport, for one); drops elsewhere reach the window itself. Dialogs
    // are windows of their own and keep their own drops.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->acceptDrops() && child->window() == window)
            child->installEventFilter(this);
}

void FileDrop::Accept(QWidget* window, Handler handler)
{
    Withdraw(window);
    new FileDrop(window, std::move(handler));
}

void FileDrop::Withdraw(QWidget* window)
{
    if (FileDrop* registration = registrationOf(window)) {
        delete registration; // its event filters go with it
        window->setAcceptDrops(false);
    }
}

bool FileDrop::IsAccepting(const QWidget* window)
{
    return registrationOf(window) != nullptr;
}

QStringList FileDrop::LocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(localFileName(url));
    return paths;
}

bool FileDrop::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList paths = LocalFiles(drop->mimeData());
    if (paths.isEmpty() || !takeAsCopy(drop))
        return false;
    if (type == QEvent::Drop)
        report(paths);
    return true;
}

// The drag source waits for the drop to end; the handler may open dialogs,
// so it runs afterwards.
void FileDrop::report(const QStringList& paths)
{
    QMetaObject::invokeMethod(this, [this, paths] { m_handler(paths); }, Qt::QueuedConnection);
}

} // namespace files
