#pragma once
// How far reading or writing a document file has come, for a window that
// shows it and lets the user stop it. While a watch lives on a thread, the
// document reads and writes on that thread tell it, now and then, how many
// bytes they have come through; when it answers false, the read or write
// stops and fails as cancelled (errno ECANCELED), and leaves the files as
// any failure does: a save keeps the old file as it was.

#include <cstddef>
#include <functional>

namespace files {

class ProgressWatch {
public:
    using Report = std::function<bool(size_t done, size_t total)>;
    explicit ProgressWatch(Report report);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // Tells the watch on this thread, if there is one; false when the work
    // is to stop.
    static bool Tell(size_t done, size_t total);

private:
    Report m_report;
    ProgressWatch* m_outer;
};

// The most a read or write takes in one system call, so that it is told
// and can be stopped often enough.
constexpr size_t kWatchedStep = size_t(4) << 20;

} // namespace files
