#pragma once
// Long writes past the page cache. Copying a gigabyte into new pages of the
// cache costs the processor more than anything else a save or the recovery
// journal does, while the bytes must be on the disk before the sync that
// follows returns anyway. For src/files/ only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace files::detail {

// Writes of this many bytes and more go to the disk directly.
inline constexpr uint64_t kDirectFrom = uint64_t(8) << 20;

// Zero, or the reason the bytes could not all be written at the file's
// offset. A write that takes nothing leaves errno as it was, so it is given
// a reason here.
int writeAll(int fd, std::string_view bytes);

// Writes bytes at the file's offset past the page cache, where the file
// system takes direct writes, through one aligned buffer. The bytes before
// the file's next block boundary, the last part of a block, and whatever
// follows a direct write that fails or falls short are written the usual
// way, so that a real failure (a full disk) is told as any other write's.
class DirectBytes {
public:
    explicit DirectBytes(int fd);
    ~DirectBytes(); // the descriptor writes the usual way again
    DirectBytes(const DirectBytes&) = delete;
    DirectBytes& operator=(const DirectBytes&) = delete;

    // Zero, or the reason the bytes could not be written. seen(bytes) is
    // told each of them in order, where they are in the cache, so that a
    // check of them needs no pass of its own.
    template <class Seen>
    int Add(std::string_view bytes, Seen&& seen)
    {
        if (!m_buffer) {
            seen(bytes);
            return writeAll(m_fd, bytes);
        }
        if (m_headLeft > 0) {
            const std::string_view head = bytes.substr(0, size_t(std::min<uint64_t>(m_headLeft, bytes.size())));
            seen(head);
            if (const int reason = writeAll(m_fd, head))
                return reason;
            m_headLeft -= head.size();
            bytes.remove_prefix(head.size());
        }
        while (!bytes.empty()) {
            const size_t take = std::min(bytes.size(), kBuffer - m_filled);
            std::memcpy(m_buffer + m_filled, bytes.data(), take);
            seen(std::string_view(m_buffer + m_filled, take));
            m_filled += take;
            bytes.remove_prefix(take);
            if (m_filled == kBuffer) {
                if (const int reason = flush(kBuffer))
                    return reason;
            }
        }
        return 0;
    }
    int Add(std::string_view bytes)
    {
        return Add(bytes, [](std::string_view) {});
    }

    // Writes what is left in the buffer; zero, or the reason it failed.
    int Finish();

private:
    static constexpr size_t kBlock = 4096;
    static constexpr size_t kBuffer = size_t(4) << 20;

    // Writes the first `length` bytes of the buffer (whole blocks) and moves
    // the rest to its start.
    int flush(size_t length);
    bool setDirect(bool on);

    int m_fd;
    int m_flags = -1;
    bool m_mayDirect = true;
    bool m_directOn = false;
    uint64_t m_headLeft = 0; // written the usual way until the file's offset is a block's
    char* m_buffer = nullptr;
    size_t m_filled = 0;
};

} // namespace files::detail
