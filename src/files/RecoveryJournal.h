#pragma once
// The recovery journal of one open document: its unsaved edits, kept in
// the user's state folder so that a crash, a kill or a lost session loses at
// most the last moments of typing.
//
// The window tells the journal every edit; the journal appends it to a
// queue and returns. A writer thread of its own appends the queue to the
// file and flushes it to the disk (fdatasync) within a short delay, so that
// neither a key nor a large conversion waits on the disk. While a journal
// is open its file is locked, and the lock lasts as long as the program:
// a journal whose lock is free belongs to a program that has gone.
//
// A write that fails (a full disk, say) ends the journal's growth: what it
// holds up to there stays valid and stays on disk, and nothing more is
// appended to it.

#include "JournalFormat.h"

#include "engine/TextBuffer.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace files {

class RecoveryJournal {
public:
    // How long an edit may wait before it is written and flushed.
    static constexpr std::chrono::milliseconds kDelay{500};

    RecoveryJournal();
    ~RecoveryJournal(); // keeps what is open, flushed and locked until the program ends
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    // Starts a new journal for the document in the state folder, closing
    // any other this one kept (it is removed). Raises Error with the reason
    // when the folder or the file cannot be made: recovery is then off.
    void Begin(const journal::Header& header);
    // Starts a new journal holding `text` whole in place of the open one,
    // which is removed only once the new one is on disk: a crash in
    // between leaves one or the other, never neither.
    void Rewrite(const journal::Header& header, std::shared_ptr<const engine::TextBuffer> text);
    bool Active() const { return m_file != nullptr; }
    // The bytes of the open journal, counting those still queued.
    uint64_t Size() const { return m_size; }
    // Queued for the writer: cheap, whatever the size of the document.
    void Record(size_t pos, size_t removed, std::string inserted);
    void RecordText(std::string text);
    // The same from a snapshot of the text, which the writer reads without
    // a copy being made here: the edit's inserted bytes are
    // [pos, pos + inserted) of `text`.
    void RecordFrom(size_t pos, size_t removed, size_t inserted, std::shared_ptr<const engine::TextBuffer> text);
    void RecordText(std::shared_ptr<const engine::TextBuffer> text);
    // The text is again what it was after the first `records` records that
    // followed the header: a few bytes, whatever the size of that text.
    void RecordReturn(uint64_t records);
    // How many records follow the header, counting those still queued.
    uint64_t Records() const { return m_labels.size() - 1; }
    // Names the text the records so far lead to by the caller's number for
    // it (the editor's text state; never 0), so that a return to that text
    // can be found by it.
    void Label(uint64_t state) { m_labels.back() = state; }
    // After how many records the text was the one named `state`, if any.
    std::optional<uint64_t> RecordsFor(uint64_t state) const;
    // Waits until everything queued is on the disk.
    void Sync();
    // Removes the journal: the edits are saved or given up.
    void Discard();
    // The file of the open journal, for messages and tests; empty when none.
    QString FileName() const;
    // A failure of the writer since last asked (a full disk, say), once.
    QString TakeFailure();

private:
    struct OpenFile;
    struct Job;
    std::shared_ptr<OpenFile> create();
    static int writeBytes(int fd, const Job& job);
    static int writeFromSnapshot(int fd, const Job& job);
    void counted(uint64_t bytes);
    void queue(Job job);
    void queue(std::vector<Job> jobs);
    void run();
    void write(std::deque<Job>& jobs);

    std::shared_ptr<OpenFile> m_file;
    uint64_t m_size = 0;
    // The caller's number for the text after each count of records, from
    // none; 0 where none was given.
    std::vector<uint64_t> m_labels{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    uint64_t m_queued = 0;     // jobs ever queued
    uint64_t m_written = 0;    // jobs ever finished by the writer
    bool m_hurry = false;      // someone waits in Sync
    bool m_stop = false;
    QString m_failure;
    std::thread m_writer;
};

} // namespace files
