/*
 * Turns a file's stat data into a snapshot that can be compared with a later one.
 */
#include "FileIdentity.h"

#include "FileNames.h"

namespace files {

bool FileIdentity::operator==(const FileIdentity& other) const
{
    // Two absent files are equal; an absent one never equals a present one.
    if (!exists || !other.exists)
        return exists == other.exists;
    // A file replaced by rename differs by inode, even with equal size and time.
    return device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileIdentity IdentityOf(const QString& fileName)
{
    FileIdentity identity;
    struct stat st {};
    // Any stat failure, such as a denied folder, also counts as absent.
    if (fileName.isEmpty() || ::stat(EncodeFileName(fileName).constData(), &st) != 0)
        return identity;
    identity.exists = true;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.modified = st.st_mtim;
    return identity;
}

} // namespace files
