#include "DocumentFile.h"

#include "Error.h"
#include "FileErrors.h"
#include "FileNames.h"
#include "ProgressWatch.h"
#include "SystemCalls.h"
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

} // namespace

using detail::fail;
using detail::FileDescriptor;
using detail::kReadError;
using detail::requireRegularFile;

// Anything but a regular file (a directory, FIFO or device) is refused at
// once rather than waited on.
std::string ReadDocumentFile(const QString& fileName, qint64 maxBytes)
{
    const QByteArray path = EncodeFileName(fileName);
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    requireRegularFile(fd.get(), st, openError, fileName);
    if (st.st_size > maxBytes)
        throw Error(CapacityMessage());

    const auto limit = static_cast<size_t>(maxBytes);
    // Room for the last read to find the end without growing the string,
    // and for line breaks made whole (a lone LF becomes CR LF) in place.
    const size_t size = static_cast<size_t>(st.st_size);
    std::string bytes;
    engine::ReserveLargeBytes(bytes, size + size / 8 + 64 * 1024);
    bytes.resize(size + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat: keep reading.
            if (bytes.size() >= limit + 1)
                throw Error(CapacityMessage());
            bytes.resize(bytes.size() + 64 * 1024);
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, std::min(bytes.size() - filled, kWatchedStep));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            fail(kReadError, error, fileName);
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
        if (!ProgressWatch::Tell(filled, size))
            fail(kReadError, ECANCELED, fileName);
    }
    bytes.resize(filled);
    if (bytes.size() > limit)
        throw Error(CapacityMessage());
    return bytes;
}

} // namespace files
