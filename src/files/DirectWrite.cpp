/*
 * Gathers bytes in a block-aligned buffer and writes them with O_DIRECT on for whole blocks and
 * off for the rest. A full buffer or Finish leads to flush, which hands what direct writes leave
 * over to writeAll. Finish must come before destruction, which frees the buffer without writing
 * it.
 */
#include "DirectWrite.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace files::detail {

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        bytes.remove_prefix(size_t(n));
    }
    return 0;
}

DirectBytes::DirectBytes(int fd) : m_fd(fd)
{
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    m_flags = ::fcntl(fd, F_GETFL);
    // With no buffer, Add passes its bytes straight to writeAll.
    if (at < 0 || m_flags < 0)
        return;
    m_buffer = static_cast<char*>(std::aligned_alloc(kBlock, kBuffer));
    // At offset 10000 this gives 4096 - 1808 = 2288; the outer modulo turns 4096 into 0 at a
    // boundary.
    m_headLeft = (kBlock - uint64_t(at) % kBlock) % kBlock;
}

DirectBytes::~DirectBytes()
{
    setDirect(false);
    std::free(m_buffer);
}

int DirectBytes::Finish()
{
    if (!m_buffer || m_filled == 0)
        return 0;
    // Of 10000 bytes held, flush writes 8192 and moves the other 1808 to the front.
    const size_t whole = m_filled - m_filled % kBlock;
    if (whole > 0) {
        if (const int reason = flush(whole))
            return reason;
    }
    setDirect(false);
    const int reason = writeAll(m_fd, std::string_view(m_buffer, m_filled));
    m_filled = 0;
    return reason;
}

int DirectBytes::flush(size_t length)
{
    size_t done = 0;
    if (m_mayDirect && setDirect(true)) {
        while (done < length) {
            const ssize_t n = ::write(m_fd, m_buffer + done, length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                done += size_t(n);
            // Stopping inside a block leaves the offset and address unaligned, which O_DIRECT may
            // refuse.
            if (n <= 0 || done % kBlock != 0)
                break;
        }
        if (done < length)
            m_mayDirect = false; // refused or short: the usual way from here on
    }
    setDirect(false);
    const int reason = writeAll(m_fd, std::string_view(m_buffer + done, length - done));
    std::memmove(m_buffer, m_buffer + length, m_filled - length);
    m_filled -= length;
    return reason;
}

bool DirectBytes::setDirect(bool on)
{
    if (on == m_directOn)
        return true;
    if (m_flags < 0 || ::fcntl(m_fd, F_SETFL, on ? m_flags | O_DIRECT : m_flags & ~O_DIRECT) != 0) {
        m_mayDirect = false;
        return false;
    }
    m_directOn = on;
    return true;
}

} // namespace files::detail
