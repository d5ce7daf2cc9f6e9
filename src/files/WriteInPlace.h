#pragma once
// Writing the old file where it is, and putting its old bytes back should
// that fail. For src/files/ only.

#include <QString>

#include "DocumentFile.h"

#include <string_view>

#include <sys/stat.h>

namespace files::detail {

// Overwrites the file where it is, for when a new file could not take its
// place. The old bytes are kept first, and written back if the new ones do
// not all get there, so that the file never holds a mix of the two.
// Raises Error "Stream read error" (the old bytes could not be kept) or
// "Stream write error".
void writeInPlace(const QString& fileName, int fd, const struct stat& before, ByteSlices& bytes);

} // namespace files::detail
