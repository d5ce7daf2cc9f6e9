#include "DocumentFile.h"

#include "Error.h"
#include "FileErrors.h"
#include "FileNames.h"
#include "ProgressWatch.h"
#include "ReadFile.h"
#include "engine/LargeBytes.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QString openError(const QString& fileName)
{
    return QCoreApplication::translate("files", "Cannot open file %1").arg(fileName);
}

int openForReading(const QString& fileName)
{
    const QByteArray path = EncodeFileName(fileName);
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

namespace detail {

ReadFile::ReadFile(const QString& fileName) : m_fileName(fileName), m_fd(openForReading(fileName))
{
    struct stat st {};
    requireRegularFile(m_fd.get(), st, openError, fileName);
    m_size = static_cast<size_t>(st.st_size);
}

size_t ReadFile::Read(char* into, size_t most)
{
    size_t filled = 0;
    while (filled < most) {
        const ssize_t n = ::read(m_fd.get(), into + filled, std::min(most - filled, kWatchedStep));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            fail(kReadError, error, m_fileName);
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
        m_position += static_cast<size_t>(n);
        if (!ProgressWatch::Tell(m_position, std::max(m_position, m_size)))
            fail(kReadError, ECANCELED, m_fileName);
    }
    return filled;
}

void ReadFile::ReadRest(std::string& bytes, size_t maxBytes)
{
    size_t filled = bytes.size();
    // Room for one byte more than the file had, for the last read to find
    // the end without growing the string. It is made ready a step at a time
    // as it is read into, so that a gigabyte is not first filled with zeros
    // (most of a second, with no progress to tell) and each step is filled
    // while it is still in the cache.
    engine::ReserveLargeBytes(bytes, std::max(filled, m_size) + 1);
    size_t room = std::max(filled, m_size) + 1;
    for (;;) {
        if (filled == room) {
            // The file may have grown since it was opened: keep reading.
            if (room >= maxBytes + 1)
                throw Error(CapacityMessage());
            room += 64 * 1024;
        }
        const size_t step = std::min(room - filled, kWatchedStep);
        bytes.resize(filled + step);
        const size_t n = Read(bytes.data() + filled, step);
        filled += n;
        if (n < step)
            break; // the end of the file
    }
    bytes.resize(filled);
    if (bytes.size() > maxBytes)
        throw Error(CapacityMessage());
}

void ReadFile::Rewind()
{
    if (::lseek(m_fd.get(), 0, SEEK_SET) != 0) {
        const int error = errno;
        fail(kReadError, error, m_fileName);
    }
    m_position = 0;
}

} // namespace detail

std::string ReadDocumentFile(const QString& fileName, qint64 maxBytes)
{
    detail::ReadFile file(fileName);
    const auto limit = static_cast<size_t>(maxBytes);
    if (file.SizeWhenOpened() > limit)
        throw Error(CapacityMessage());
    // Room for line breaks made whole (a lone LF becomes CR LF) in place.
    const size_t size = file.SizeWhenOpened();
    std::string bytes;
    engine::ReserveLargeBytes(bytes, size + size / 8 + 64 * 1024);
    file.ReadRest(bytes, limit);
    return bytes;
}

} // namespace files
