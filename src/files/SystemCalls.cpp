/*
 * Moves bytes between memory and file descriptors and resolves names to the files behind them. A
 * writer rewinds its ByteSlices, then takes slices until an empty one marks the end, telling the
 * progress watch after each. PieceSlices supplies such slices from a text it holds only by
 * reference, so that text must outlive it and stay unchanged. Failures come back as false with the
 * reason in errno, which callers must read before another call overwrites it.
 */
#include "SystemCalls.h"

#include "DirectWrite.h"
#include "ProgressWatch.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <sys/stat.h>

namespace files::detail {

bool writeAt(int fd, std::string_view bytes, size_t offset, size_t& reached)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // A short write resumes where it stopped: if 30 of 50 bytes at offset 100 are taken,
        // reached becomes 130 and the other 20 go to offset 130.
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO; // no progress and no reason given
            return false;
        }
        done += size_t(n);
        reached = std::max(reached, offset + done);
    }
    return true;
}

bool writeSlices(int fd, ByteSlices& bytes, size_t& reached, size_t& written)
{
    bytes.Rewind();
    written = 0;
    for (std::string_view slice = bytes.Next(); !slice.empty(); slice = bytes.Next()) {
        // A slice that fails midway is left out of written, though reached may already include
        // part of it.
        if (!writeAt(fd, slice, written, reached))
            return false;
        written += slice.size();
        if (!ProgressWatch::Tell(bytes.Done(), bytes.Total())) {
            errno = ECANCELED;
            return false;
        }
    }
    return true;
}

bool writeSlicesDirect(int fd, ByteSlices& bytes, size_t& written)
{
    bytes.Rewind();
    written = 0;
    DirectBytes direct(fd);
    for (std::string_view slice = bytes.Next(); !slice.empty(); slice = bytes.Next()) {
        // The reason is returned rather than left in errno, so it is stored there to fail the same
        // way as writeSlices.
        if (const int reason = direct.Add(slice)) {
            errno = reason;
            return false;
        }
        written += slice.size();
        if (!ProgressWatch::Tell(bytes.Done(), bytes.Total())) {
            errno = ECANCELED;
            return false;
        }
    }
    if (const int reason = direct.Finish()) {
        errno = reason;
        return false;
    }
    return true;
}

PieceSlices::PieceSlices(const TextPieces& text) : m_text(text)
{
    for (const std::string_view piece : text)
        m_total += piece.size();
}

void PieceSlices::Rewind()
{
    m_piece = m_at = m_done = 0;
}

std::string_view PieceSlices::Next()
{
    // Empty pieces are skipped, since an empty slice would end the writers' loops early and cut
    // off the text after it.
    while (m_piece < m_text.size() && m_at == m_text[m_piece].size()) {
        ++m_piece;
        m_at = 0;
    }
    if (m_piece == m_text.size())
        return {};
    const std::string_view slice = m_text[m_piece].substr(m_at, kWatchedStep);
    m_at += slice.size();
    m_done += slice.size();
    return slice;
}

bool syncFile(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;
}

bool readAll(int fd, std::string& bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(size_t(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        // The bytes gathered so far give the offset, which is why the string must start empty. The
        // size from fstat only reserves memory; the end is where a read returns nothing.
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(chunk, size_t(n));
    }
}

QByteArray folderOf(const QByteArray& name)
{
    const int slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // For a name such as /a the part before the slash is empty, so the root is given explicitly.
    return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

QByteArray finalTarget(QByteArray name)
{
    // The limit ends the walk when links form a circle.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), link.data(), size_t(link.size()));
        // A result that fills the buffer may have been cut short, so it is not followed.
        if (n < 0 || n >= link.size())
            return name;
        link.truncate(int(n));
        // A relative link counts from the folder of the link itself: /a/b pointing to c leads to
        // /a/c.
        name = link.startsWith('/') ? link : folderOf(name) + '/' + link;
    }
    return name;
}

} // namespace files::detail
