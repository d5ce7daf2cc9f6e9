#include "DocumentFile.h"

#include "FileErrors.h"
#include "FileNames.h"
#include "ReplaceFile.h"
#include "SystemCalls.h"
#include "WriteInPlace.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace files {

using detail::createError;
using detail::createNewFile;
using detail::fail;
using detail::failNotRegular;
using detail::FileDescriptor;
using detail::finalTarget;
using detail::replaceByRename;
using detail::requireRegularFile;
using detail::writeInPlace;

// Every name, whatever its bytes, takes the same way: the file is replaced
// when that keeps all it is, and overwritten in place when not.
void WriteDocumentFile(const QString& fileName, const TextPieces& text)
{
    detail::PieceSlices bytes(text);
    WriteDocumentFile(fileName, bytes);
}

void WriteDocumentFile(const QString& fileName, ByteSlices& bytes)
{
    const QByteArray target = finalTarget(EncodeFileName(fileName));
    struct stat st {};
    if (::stat(target.constData(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT)
            fail(createError(fileName), error, fileName);
        createNewFile(fileName, target, bytes);
        return;
    }
    if (!S_ISREG(st.st_mode))
        failNotRegular(createError(fileName), st.st_mode, fileName);
    // Opened for writing even when it is to be replaced: a file we may not
    // write is not ours to replace either.
    const FileDescriptor old(::open(target.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    requireRegularFile(old.get(), st, createError, fileName);
    if (!replaceByRename(fileName, target, old.get(), st, bytes))
        writeInPlace(fileName, old.get(), st, bytes);
}

} // namespace files
