#include "DocumentFile.h"

#include "Error.h"
#include "FileNames.h"

#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kCapacityError = QStringLiteral("Text exceeds memo capacity");
const QString kWriteError = QStringLiteral("Stream write error");

QString openError(const QString& fileName)
{
    return QStringLiteral("Cannot open file %1").arg(fileName);
}

QString createError(const QString& fileName)
{
    return QStringLiteral("Cannot create file %1").arg(fileName);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { if (m_fd >= 0) ::close(m_fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, telling whether everything written got out.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A name the toolkit cannot spell is written with the system's calls, as
// the toolkit writes the others: a new file beside the old one, with its
// permissions, put in its place only once complete.
void saveByBytes(const QString& fileName, std::string_view first, std::string_view second)
{
    QByteArray target = EncodeFileName(fileName);
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Saving through a link writes the file it points to.
        char resolved[PATH_MAX];
        if (::realpath(target.constData(), resolved))
            target = resolved;
    }
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && (S_ISDIR(st.st_mode) || ::access(target.constData(), W_OK) != 0))
        throw Error(createError(fileName));
    QByteArray temporary = target + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        throw Error(createError(fileName));
    const bool complete = ::fchmod(fd.get(), exists ? (st.st_mode & 07777) : newFileMode()) == 0
        && writeAll(fd.get(), first) && writeAll(fd.get(), second);
    if (complete)
        ::fdatasync(fd.get()); // as the toolkit does; not every file system can
    if (!fd.close() || !complete || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        throw Error(kWriteError);
    }
}

bool writePiece(QSaveFile& file, std::string_view bytes)
{
    if (bytes.empty()) // an empty view may hold no address at all
        return true;
    const auto size = static_cast<qint64>(bytes.size());
    return file.write(bytes.data(), size) == size;
}

void saveByToolkit(const QString& fileName, std::string_view first, std::string_view second)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(createError(fileName));
    if (!writePiece(file, first) || !writePiece(file, second)) {
        file.cancelWriting();
        throw Error(kWriteError);
    }
    if (!file.commit())
        throw Error(kWriteError);
}

} // namespace

// Anything but a regular file (a directory, FIFO or device) is refused at
// once rather than waited on.
std::string ReadDocumentFile(const QString& fileName, qint64 maxBytes)
{
    const QByteArray path = EncodeFileName(fileName);
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error(openError(fileName));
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
        if (n < 0)
            throw Error(QStringLiteral("Stream read error"));
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    if (bytes.size() > limit)
        throw Error(kCapacityError);
    return bytes;
}

void WriteDocumentFile(const QString& fileName, std::string_view first, std::string_view second)
{
    if (ToolkitSpells(fileName))
        saveByToolkit(fileName, first, second);
    else
        saveByBytes(fileName, first, second);
}

} // namespace platform
