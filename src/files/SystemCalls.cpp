#include "SystemCalls.h"

#include "ProgressWatch.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <sys/stat.h>

namespace files::detail {

bool writeAt(int fd, std::string_view bytes, size_t offset, size_t& reached)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO; // no progress and no reason given
            return false;
        }
        done += size_t(n);
        reached = std::max(reached, offset + done);
    }
    return true;
}

// Step by step, each step told to the progress watch.
bool writePieces(int fd, const TextPieces& text, size_t& reached)
{
    const size_t total = lengthOf(text);
    size_t offset = 0;
    for (const std::string_view piece : text) {
        for (size_t at = 0; at < piece.size(); at += kWatchedStep) {
            const std::string_view step = piece.substr(at, kWatchedStep);
            if (!writeAt(fd, step, offset, reached))
                return false;
            offset += step.size();
            if (!ProgressWatch::Tell(offset, total)) {
                errno = ECANCELED;
                return false;
            }
        }
    }
    return true;
}

size_t lengthOf(const TextPieces& text)
{
    size_t length = 0;
    for (const std::string_view piece : text)
        length += piece.size();
    return length;
}

bool syncFile(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;
}

bool readAll(int fd, std::string& bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(size_t(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(chunk, size_t(n));
    }
}

QByteArray folderOf(const QByteArray& name)
{
    const int slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

QByteArray finalTarget(QByteArray name)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size())
            return name;
        link.truncate(int(n));
        name = link.startsWith('/') ? link : folderOf(name) + '/' + link;
    }
    return name;
}

} // namespace files::detail
