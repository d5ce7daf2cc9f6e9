#include "FileErrors.h"

#include "Error.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace files::detail {

// Kept in English and translated when raised: these are made before any
// translation is installed.
const QString kReadError = QStringLiteral(QT_TRANSLATE_NOOP("files", "Stream read error"));
const QString kWriteError = QStringLiteral(QT_TRANSLATE_NOOP("files", "Stream write error"));

QString createError(const QString& fileName)
{
    return QCoreApplication::translate("files", "Cannot create file %1").arg(fileName);
}

namespace {

// The file as the second line names it: its own name, without its folder.
QString shownName(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    return name.isEmpty() ? fileName : name;
}

// The two stream errors in the user's language; other messages come translated.
QString shownMessage(const QString& message)
{
    if (message == kReadError || message == kWriteError)
        return QCoreApplication::translate("files", message.toUtf8().constData());
    return message;
}

[[noreturn]] void failWith(const QString& message, const QString& fileName, const QString& reason)
{
    throw Error(shownMessage(message) + QLatin1Char('\n') + shownName(fileName) + QStringLiteral(": ") + reason);
}

} // namespace

void fail(const QString& message, int error, const QString& fileName)
{
    failWith(message, fileName, QString::fromLocal8Bit(std::strerror(error)));
}

void failOverCapacity(const QString& fileName, size_t maxBytes)
{
    failWith(CapacityMessage(), fileName,
             QCoreApplication::translate("files", "more than %1 bytes with every line break as CR LF")
                 .arg(QString::number(qulonglong(maxBytes))));
}

void failNotRegular(const QString& message, mode_t mode, const QString& fileName)
{
    if (S_ISDIR(mode))
        fail(message, EISDIR, fileName);
    failWith(message, fileName, QCoreApplication::translate("files", "Not a regular file"));
}

void requireRegularFile(int fd, struct stat& st, QString (*message)(const QString&), const QString& fileName)
{
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int error = errno;
        fail(message(fileName), error, fileName);
    }
    if (!S_ISREG(st.st_mode))
        failNotRegular(message(fileName), st.st_mode, fileName);
}

} // namespace files::detail
