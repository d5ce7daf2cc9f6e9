#include "FileErrors.h"

#include "Error.h"

#include <cerrno>
#include <cstring>

namespace files::detail {

const QString kReadError = QStringLiteral("Stream read error");
const QString kWriteError = QStringLiteral("Stream write error");

QString createError(const QString& fileName)
{
    return QStringLiteral("Cannot create file %1").arg(fileName);
}

void fail(const QString& message, int error)
{
    throw Error(message + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(error)));
}

void failNotRegular(const QString& message, mode_t mode)
{
    if (S_ISDIR(mode))
        fail(message, EISDIR);
    throw Error(message + QStringLiteral("\nNot a regular file"));
}

void requireRegularFile(int fd, struct stat& st, QString (*message)(const QString&), const QString& fileName)
{
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int error = errno;
        fail(message(fileName), error);
    }
    if (!S_ISREG(st.st_mode))
        failNotRegular(message(fileName), st.st_mode);
}

} // namespace files::detail
