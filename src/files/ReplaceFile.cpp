#include "ReplaceFile.h"

#include "DirectWrite.h"
#include "FileErrors.h"
#include "SystemCalls.h"
#include "UnfinishedFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files::detail {

namespace {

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
// put in the target's place; removed if it never is, by its owner or, when
// a termination signal ends the program first, by the signal's reaction.
class TemporaryFile {
public:
    explicit TemporaryFile(const QByteArray& target) : m_name(temporaryName(target))
    {
        m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        m_error = errno;
        m_made = m_fd >= 0;
        if (m_made)
            m_unfinished.emplace(m_name.constData());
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

    bool write(ByteSlices& bytes)
    {
        size_t reached = 0;
        size_t written = 0;
        if (bytes.Total() >= kDirectFrom)
            return writeSlicesDirect(m_fd, bytes, written);
        return writeSlices(m_fd, bytes, reached, written);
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
    std::optional<UnfinishedFile> m_unfinished;
};

void writeBytes(const QString& fileName, TemporaryFile& temp, ByteSlices& bytes)
{
    if (!temp.write(bytes)) {
        const int error = errno;
        fail(kWriteError, error, fileName);
    }
}

void place(const QString& fileName, TemporaryFile& temp, const QByteArray& target)
{
    if (!temp.placeAt(target)) {
        const int error = errno;
        fail(kWriteError, error, fileName);
    }
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void createNewFile(const QString& fileName, const QByteArray& target, ByteSlices& bytes)
{
    TemporaryFile temp(target);
    if (temp.fd() < 0)
        fail(createError(fileName), temp.error(), fileName);
    if (::fchmod(temp.fd(), newFileMode()) != 0) {
        const int error = errno;
        fail(createError(fileName), error, fileName);
    }
    writeBytes(fileName, temp, bytes);
    place(fileName, temp, target);
}

bool replaceByRename(const QString& fileName, const QByteArray& target, int oldFd, const struct stat& old,
                     ByteSlices& bytes)
{
    if (old.st_nlink != 1 || ::access(folderOf(target).constData(), W_OK) != 0)
        return false;
    TemporaryFile temp(target);
    if (temp.fd() < 0)
        fail(createError(fileName), temp.error(), fileName);
    writeBytes(fileName, temp, bytes);
    if (!takeOverIdentity(oldFd, old, temp.fd()))
        return false;
    place(fileName, temp, target);
    return true;
}

} // namespace files::detail
