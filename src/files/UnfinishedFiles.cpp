#include "UnfinishedFiles.h"

#include <atomic>
#include <climits>
#include <cstring>

#include <unistd.h>

namespace files::detail {

namespace {

enum SlotState : int { kFree, kFilling, kNamed, kRemoving };

// A few saves at a time at most: the window's own and a worker's.
constexpr int kSlots = 8;

struct Slot {
    std::atomic<int> state{kFree};
    char name[PATH_MAX];
};

Slot g_slots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the slots are read by a signal handler");

} // namespace

UnfinishedFile::UnfinishedFile(const char* name) : m_slot(-1)
{
    const size_t length = std::strlen(name);
    if (length >= PATH_MAX)
        return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (g_slots[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(g_slots[i].name, name, length + 1);
            g_slots[i].state.store(kNamed);
            m_slot = i;
            return;
        }
    }
}

UnfinishedFile::~UnfinishedFile()
{
    if (m_slot < 0)
        return;
    // A removal under way reads the name: it ends soon.
    for (int expected = kNamed; !g_slots[m_slot].state.compare_exchange_weak(expected, kFree); expected = kNamed) {
    }
}

void RemoveUnfinishedFiles()
{
    for (Slot& slot : g_slots) {
        int expected = kNamed;
        if (!slot.state.compare_exchange_strong(expected, kRemoving))
            continue;
        ::unlink(slot.name);
        slot.state.store(kNamed);
    }
}

} // namespace files::detail
