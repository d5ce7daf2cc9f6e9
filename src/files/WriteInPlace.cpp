#include "WriteInPlace.h"

#include "FileErrors.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <unistd.h>

namespace files::detail {

namespace {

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

} // namespace

void writeInPlace(const QString& fileName, int fd, const struct stat& before, ByteSlices& bytes)
{
    std::string old;
    if (!readAll(fd, old)) {
        const int error = errno;
        fail(kReadError, error, fileName);
    }
    size_t reached = 0;
    size_t length = 0;
    int error = 0;
    bool wrote = false;
    try {
        wrote = writeSlices(fd, bytes, reached, length);
    } catch (...) { // the bytes could not be made: the old ones go back
        restore(fd, old, before, reached);
        throw;
    }
    if (!wrote) {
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
    fail(kWriteError, error, fileName);
}

} // namespace files::detail
