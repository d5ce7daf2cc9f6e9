#pragma once
// Room for a large text in a string, asked of the system in huge pages where
// it offers them: a gigabyte then faults in as five hundred pages rather
// than a quarter of a million, which is most of what reading it costs.
// Plain C++ and POSIX, no Qt.

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>

namespace engine {

inline void ReserveLargeBytes(std::string& bytes, size_t capacity)
{
    bytes.reserve(capacity);
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    if (capacity < 2 * kHugePage)
        return;
    // Only whole huge pages inside the block, none of it touched yet; a
    // system that declines keeps the usual pages, which is no failure.
    const auto begin = reinterpret_cast<uintptr_t>(bytes.data());
    const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (begin + capacity) & ~(kHugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

} // namespace engine
