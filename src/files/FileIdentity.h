#pragma once
// What a file on disk is right now, as far as telling whether another
// program has changed it since: the file itself (device and inode), its size
// and when it was last written. Symbolic links are followed: the file that
// counts is the one the name leads to.

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>
#include <ctime>

namespace files {

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {}; // to the nanosecond, as far as the file system keeps it

    bool operator==(const FileIdentity& other) const;
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file the name leads to; exists is false when there is
// none (or it cannot be looked at).
FileIdentity IdentityOf(const QString& fileName);

} // namespace files
