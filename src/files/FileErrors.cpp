#include "FileErrors.h"

#include "Error.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace files::detail {

const QString kReadError = QStringLiteral("Stream read error");
const QString kWriteError = QStringLiteral("Stream write error");

QString createError(const QString& fileName)
{
    return QStringLiteral("Cannot create file %1").arg(fileName);
}

namespace {

// The file as the second line names it: its own name, without its folder.
QString shownName(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    return name.isEmpty() ? fileName : name;
}

[[noreturn]] void failWith(const QString& message, const QString& fileName, const QString& reason)
{
    throw Error(message + QLatin1Char('\n') + shownName(fileName) + QStringLiteral(": ") + reason);
}

} // namespace

void fail(const QString& message, int error, const QString& fileName)
{
    failWith(message, fileName, QString::fromLocal8Bit(std::strerror(error)));
}

void failNotRegular(const QString& message, mode_t mode, const QString& fileName)
{
    if (S_ISDIR(mode))
        fail(message, EISDIR, fileName);
    failWith(message, fileName, QStringLiteral("Not a regular file"));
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
