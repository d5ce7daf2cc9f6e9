#pragma once
// The errors that reading and writing document files raise: the texts they
// share, and raising them with the system's reason. For src/files/ only.

#include <QString>

#include <cstddef>

#include <sys/stat.h>
#include <sys/types.h>

namespace files::detail {

extern const QString kReadError;
extern const QString kWriteError;

QString createError(const QString& fileName);

// The message, and on a line of its own the file's name with the system's
// reason ("big.txt: No space left on device"), so that the user learns
// which file and why, not only what.
[[noreturn]] void fail(const QString& message, int error, const QString& fileName);

// Why a file that is not a regular one is refused: no call failed, so the
// reason is the one the system gives for reading a directory, or ours.
[[noreturn]] void failNotRegular(const QString& message, mode_t mode, const QString& fileName);

// "Text exceeds memo capacity", and on a line of its own the file's name
// with the capacity it passed.
[[noreturn]] void failOverCapacity(const QString& fileName, size_t maxBytes);

// Looks at the file just opened as fd into st. Raises the message that
// `message` makes of the file's name when the file could not be opened or
// looked at (with the system's reason), or is not a regular file.
void requireRegularFile(int fd, struct stat& st, QString (*message)(const QString&), const QString& fileName);

} // namespace files::detail
