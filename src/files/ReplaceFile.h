#pragma once
// Saving by replacement: the text is written to a new file beside the old
// one, under a name of its own, which is then renamed over it. For
// src/files/ only.

#include <QByteArray>
#include <QString>

#include "DocumentFile.h"

#include <string_view>

#include <sys/stat.h>

namespace files::detail {

// Writes the bytes as the file target, which does not exist yet, with the
// permissions a new file gets. Raises Error "Cannot create file %s" or
// "Stream write error".
void createNewFile(const QString& fileName, const QByteArray& target, ByteSlices& bytes);

// Replaces the old file by a new one holding the bytes when the new one can be all the old
// one was: the folder lets us, no other name shares the old file, and its
// owner, group, attributes and permissions carry over. The bytes are written
// before those are set, since writing clears set-id bits and capabilities.
// False, with nothing changed, when the old file has to be written in place.
bool replaceByRename(const QString& fileName, const QByteArray& target, int oldFd, const struct stat& old,
                     ByteSlices& bytes);

} // namespace files::detail
