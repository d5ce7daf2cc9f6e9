#include "DocumentFile.h"

#include "Error.h"
#include "FileNames.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files {

namespace {

const QString kCapacityError = QStringLiteral("Text exceeds memo capacity");
const QString kReadError = QStringLiteral("Stream read error");
const QString kWriteError = QStringLiteral("Stream write error");

QString openError(const QString& fileName)
{
    return QStringLiteral("Cannot open file %1").arg(fileName);
}

QString createError(const QString& fileName)
{
    return QStringLiteral("Cannot create file %1").arg(fileName);
}

// The message, and on a line of its own the system's reason, so that the
// user learns why and not only what.
[[noreturn]] void fail(const QString& message, int error)
{
    throw Error(message + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(error)));
}

// Why a file that is not a regular one is refused: no call failed, so the
// reason is the one the system gives for reading a directory, or ours.
[[noreturn]] void failNotRegular(const QString& message, mode_t mode)
{
    if (S_ISDIR(mode))
        fail(message, EISDIR);
    throw Error(message + QStringLiteral("\nNot a regular file"));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { if (m_fd >= 0) ::close(m_fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Writes the bytes at the offset; `reached` grows to the furthest byte the
// file may have been changed to. On failure errno tells why.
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

// Not every file system can sync; that alone is no failure.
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

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

QByteArray folderOf(const QByteArray& name)
{
    const int slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// The file a name leads to: a link, or a chain of them, is followed to its
// end, which need not exist yet. Whatever stops the walk is left for the
// calls that use the name to report.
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

// ---- extended attributes --------------------------------------------------

// The names of a file's extended attributes, each ending in NUL; none where
// the file system keeps none. Nothing when they cannot be listed.
std::optional<std::vector<char>> attributeNames(int fd)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional<std::vector<char>>(std::vector<char>()) : std::nullopt;
        std::vector<char> names(size_t(size) + 1);
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(size_t(got));
            return names;
        }
        if (errno != ERANGE) // else the list grew in between: ask again
            return std::nullopt;
    }
}

std::optional<std::vector<char>> attributeValue(int fd, const char* name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::vector<char> value(size_t(size) + 1);
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(size_t(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

bool listed(const std::vector<char>& names, const char* name)
{
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1)
        if (std::strcmp(names.data() + at, name) == 0)
            return true;
    return false;
}

// Gives the new file exactly the old one's extended attributes (its access
// ACL, user and security attributes among them); false when any of them
// cannot be read or set, as a security label may refuse to be.
bool copyAttributes(int from, int to)
{
    const auto names = attributeNames(from);
    const auto present = attributeNames(to);
    if (!names || !present)
        return false;
    // What the new file got from its folder (a default ACL) and the old
    // one does not have goes.
    for (size_t at = 0; at < present->size(); at += std::strlen(present->data() + at) + 1) {
        const char* name = present->data() + at;
        if (!listed(*names, name) && ::fremovexattr(to, name) != 0)
            return false;
    }
    for (size_t at = 0; at < names->size(); at += std::strlen(names->data() + at) + 1) {
        const char* name = names->data() + at;
        const auto value = attributeValue(from, name);
        if (!value || ::fsetxattr(to, name, value->data(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

// Makes the new file what the old one is: its owner and group, extended
// attributes and permissions, in that order, since a change of owner
// clears set-id bits and file capabilities. False when any of it cannot
// be done, and the old file has to be written where it is.
bool takeOverIdentity(int from, const struct stat& old, int to)
{
    struct stat now {};
    if (::fstat(to, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(to, old.st_uid, old.st_gid) != 0)
        return false;
    if (!copyAttributes(from, to) || ::fchmod(to, old.st_mode & 07777) != 0 || ::fstat(to, &now) != 0)
        return false;
    // A set-group-ID bit the system dropped silently counts as not carried.
    return (now.st_mode & 07777) == (old.st_mode & 07777);
}

// ---- writing a new file beside the old one --------------------------------

// A new file in the target's folder, under a name of its own until it is
// put in the target's place; removed if it never is.
class TemporaryFile {
public:
    explicit TemporaryFile(const QByteArray& target) : m_name(temporaryName(target))
    {
        m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        m_error = errno;
        m_made = m_fd >= 0;
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_made && !m_placed)
            ::unlink(m_name.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    // Why it could not be made, when fd() < 0.
    int error() const { return m_error; }

    bool write(std::string_view first, std::string_view second)
    {
        size_t reached = 0;
        return writeAt(m_fd, first, 0, reached) && writeAt(m_fd, second, first.size(), reached);
    }

    // Syncs, closes and renames it over the target; on failure errno says why.
    bool placeAt(const QByteArray& target)
    {
        const int fd = m_fd;
        m_fd = -1;
        if (!syncFile(fd)) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        if (::close(fd) != 0 || ::rename(m_name.constData(), target.constData()) != 0)
            return false;
        m_placed = true;
        // The rename itself lasts only once the folder is synced; a folder
        // that cannot be is no failure of the save.
        const FileDescriptor folder(::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() >= 0)
            ::fsync(folder.get());
        return true;
    }

private:
    // The target's name and a random tail, shortened to fit a name's limit.
    static QByteArray temporaryName(const QByteArray& target)
    {
        const QByteArray tail = QByteArrayLiteral(".XXXXXX");
        const int base = target.size() - target.lastIndexOf('/') - 1;
        const int over = base + tail.size() - NAME_MAX;
        return (over > 0 ? target.left(target.size() - over) : target) + tail;
    }

    QByteArray m_name;
    int m_fd = -1;
    int m_error = 0;
    bool m_made = false;
    bool m_placed = false;
};

void writeText(TemporaryFile& temp, std::string_view first, std::string_view second)
{
    if (!temp.write(first, second)) {
        const int error = errno;
        fail(kWriteError, error);
    }
}

void place(TemporaryFile& temp, const QByteArray& target)
{
    if (!temp.placeAt(target)) {
        const int error = errno;
        fail(kWriteError, error);
    }
}

void createNewFile(const QString& fileName, const QByteArray& target, std::string_view first, std::string_view second)
{
    TemporaryFile temp(target);
    if (temp.fd() < 0)
        fail(createError(fileName), temp.error());
    if (::fchmod(temp.fd(), newFileMode()) != 0) {
        const int error = errno;
        fail(createError(fileName), error);
    }
    writeText(temp, first, second);
    place(temp, target);
}

// Replaces the old file by a new one when the new one can be all the old
// one was: the folder lets us, no other name shares the old file, and its
// owner, group, attributes and permissions carry over. The text is written
// before those are set, since writing clears set-id bits and capabilities.
// False, with nothing changed, when the old file has to be written in place.
bool replaceByRename(const QString& fileName, const QByteArray& target, int oldFd, const struct stat& old,
                     std::string_view first, std::string_view second)
{
    if (old.st_nlink != 1 || ::access(folderOf(target).constData(), W_OK) != 0)
        return false;
    TemporaryFile temp(target);
    if (temp.fd() < 0)
        fail(createError(fileName), temp.error());
    writeText(temp, first, second);
    if (!takeOverIdentity(oldFd, old, temp.fd()))
        return false;
    place(temp, target);
    return true;
}

// ---- writing the old file where it is -------------------------------------

// Puts the old bytes back over whatever part of the file may have changed,
// and its time of last change, so that to other programs (and to the
// editor's own check for changes on disk) it is the file it was. Nothing
// more can be done if this fails too, and the first failure is the one to
// report.
void restore(int fd, const std::string& old, const struct stat& before, size_t reached)
{
    size_t ignored = 0;
    writeAt(fd, std::string_view(old).substr(0, std::min(reached, old.size())), 0, ignored);
    ::ftruncate(fd, off_t(old.size()));
    ::fsync(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ::futimens(fd, times);
}

// Overwrites the file where it is, for when a new file could not take its
// place. The old bytes are kept first, and written back if the new ones do
// not all get there, so that the file never holds a mix of the two.
void writeInPlace(int fd, const struct stat& before, std::string_view first, std::string_view second)
{
    std::string old;
    if (!readAll(fd, old)) {
        const int error = errno;
        fail(kReadError, error);
    }
    size_t reached = 0;
    const size_t length = first.size() + second.size();
    int error = 0;
    if (!writeAt(fd, first, 0, reached) || !writeAt(fd, second, first.size(), reached)) {
        error = errno;
    } else if (::ftruncate(fd, off_t(length)) != 0) {
        error = errno;
    } else if (!syncFile(fd)) {
        error = errno;
        reached = std::max(reached, old.size()); // the tail may be cut off
    }
    if (error == 0)
        return;
    restore(fd, old, before, reached);
    fail(kWriteError, error);
}

} // namespace

// Anything but a regular file (a directory, FIFO or device) is refused at
// once rather than waited on.
std::string ReadDocumentFile(const QString& fileName, qint64 maxBytes)
{
    const QByteArray path = EncodeFileName(fileName);
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        const int error = errno;
        fail(openError(fileName), error);
    }
    if (!S_ISREG(st.st_mode))
        failNotRegular(openError(fileName), st.st_mode);
    if (st.st_size > maxBytes)
        throw Error(kCapacityError);

    const auto limit = static_cast<size_t>(maxBytes);
    // Room for the last read to find the end without growing the string,
    // and for the editor's first edits without copying the text.
    const size_t size = static_cast<size_t>(st.st_size);
    std::string bytes;
    bytes.reserve(size + size / 8 + 64 * 1024);
    bytes.resize(size + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat: keep reading.
            if (bytes.size() >= limit + 1)
                throw Error(kCapacityError);
            bytes.resize(bytes.size() + 64 * 1024);
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            fail(kReadError, error);
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    if (bytes.size() > limit)
        throw Error(kCapacityError);
    return bytes;
}

// Every name, whatever its bytes, takes the same way: the file is replaced
// when that keeps all it is, and overwritten in place when not.
void WriteDocumentFile(const QString& fileName, std::string_view first, std::string_view second)
{
    const QByteArray target = finalTarget(EncodeFileName(fileName));
    struct stat st {};
    if (::stat(target.constData(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT)
            fail(createError(fileName), error);
        createNewFile(fileName, target, first, second);
        return;
    }
    if (!S_ISREG(st.st_mode))
        failNotRegular(createError(fileName), st.st_mode);
    // Opened for writing even when it is to be replaced: a file we may not
    // write is not ours to replace either.
    const FileDescriptor old(::open(target.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (old.get() < 0 || ::fstat(old.get(), &st) != 0) {
        const int error = errno;
        fail(createError(fileName), error);
    }
    if (!S_ISREG(st.st_mode))
        failNotRegular(createError(fileName), st.st_mode);
    if (!replaceByRename(fileName, target, old.get(), st, first, second))
        writeInPlace(old.get(), st, first, second);
}

} // namespace files
