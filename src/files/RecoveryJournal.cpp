#include "RecoveryJournal.h"

#include "Error.h"
#include "FileNames.h"
#include "DirectWrite.h"
#include "JournalFolder.h"
#include "SystemCalls.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

struct RecoveryJournal::OpenFile {
    int fd = -1;
    QByteArray path;
    bool fresh = true;   // its name is not yet on disk for sure: the folder needs a sync
    bool broken = false; // a write failed: nothing more is appended
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct RecoveryJournal::Job {
    enum Kind { Bytes, Edit, Text, Remove } kind;
    std::shared_ptr<OpenFile> file;
    std::string bytes;
    size_t pos = 0;
    size_t removed = 0;
    // Instead of `bytes`: [from, from + length) of a snapshot of the text.
    std::shared_ptr<const engine::TextBuffer> snapshot;
    size_t from = 0;
    size_t length = 0;
};

namespace {

using detail::DirectBytes;
using detail::kDirectFrom;
using detail::writeAll;

QString reasonOf(const QByteArray& path, int error)
{
    return DecodeFileName(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// A file name of its own for every journal this process begins: a
// journal still being removed never shares its name with the next.
QByteArray newJournalPath(uint64_t serial)
{
    return journal::Folder() + '/' + QByteArray::fromStdString(journal::ThisHost()) + '-'
        + QByteArray::number(journal::ThisProcess()) + '-'
        + QByteArray::number(qulonglong(serial)) + ".journal";
}

// Writes a record's bytes, which forEach(write) gives piece by piece until
// write answers false, telling seen(bytes) each of them in order; zero, or
// the reason they could not be written.
template <class ForEach, class Seen>
int writeRecordBytes(int fd, uint64_t length, ForEach&& forEach, Seen&& seen)
{
    int reason = 0;
    if (length < kDirectFrom) {
        forEach([&](std::string_view piece) {
            seen(piece);
            return (reason = writeAll(fd, piece)) == 0;
        });
        return reason;
    }
    DirectBytes direct(fd);
    forEach([&](std::string_view piece) { return (reason = direct.Add(piece, seen)) == 0; });
    return reason != 0 ? reason : direct.Finish();
}

// The name of a new journal reaches the disk with its folder.
int syncFolderOf(const QByteArray& path)
{
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    ::close(fd);
    return error;
}

// Journals whose window has gone while the program runs on keep their
// lock until it ends: they are not left behind yet.
void holdLockUntilExit(int fd)
{
    static std::mutex mutex;
    static std::vector<int> held;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    held.push_back(copy);
}

} // namespace

RecoveryJournal::RecoveryJournal() : m_writer([this] { run(); }) {}

RecoveryJournal::~RecoveryJournal()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_writer.join();
    if (m_file)
        holdLockUntilExit(m_file->fd);
}

void RecoveryJournal::Begin(const journal::Header& header)
{
    Discard();
    m_file = create();
    std::string bytes = journal::HeaderRecord(header);
    m_size = bytes.size();
    m_labels.assign(1, 0);
    queue(Job{Job::Bytes, m_file, std::move(bytes)});
}

void RecoveryJournal::Rewrite(const journal::Header& header, std::shared_ptr<const engine::TextBuffer> text)
{
    std::shared_ptr<OpenFile> file = create();
    std::vector<Job> jobs;
    jobs.push_back(Job{Job::Bytes, file, journal::HeaderRecord(header)});
    m_size = jobs.back().bytes.size() + journal::TextRecordSize(text->Size());
    m_labels.assign(2, 0);
    Job whole{Job::Text, file};
    whole.length = text->Size();
    whole.snapshot = std::move(text);
    jobs.push_back(std::move(whole));
    if (m_file)
        jobs.push_back(Job{Job::Remove, std::move(m_file)});
    m_file = std::move(file);
    queue(std::move(jobs));
}

// A new journal file, locked. Raises Error when it cannot be made.
std::shared_ptr<RecoveryJournal::OpenFile> RecoveryJournal::create()
{
    journal::MakeFolder();
    static uint64_t serial = 0;
    auto file = std::make_shared<OpenFile>();
    for (;;) {
        file->path = newJournalPath(++serial);
        file->fd = ::open(file->path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file->fd < 0 && errno == EEXIST) // one left by a former process of this number
            continue;
        if (file->fd < 0)
            throw Error(QStringLiteral("Cannot create file %1\n%2")
                            .arg(DecodeFileName(file->path), reasonOf(file->path, errno)));
        if (::flock(file->fd, LOCK_EX | LOCK_NB) == 0)
            return file;
        const int error = errno;
        ::close(file->fd);
        file->fd = -1;
        ::unlink(file->path.constData());
        // Another program starting took the new file, still empty and not
        // yet locked, for one left cut before its header, and removes it:
        // a new name.
        if (error != EWOULDBLOCK)
            throw Error(QStringLiteral("Cannot create file %1\n%2").arg(DecodeFileName(file->path), reasonOf(file->path, error)));
    }
}

void RecoveryJournal::Record(size_t pos, size_t removed, std::string inserted)
{
    if (!m_file)
        return;
    counted(journal::EditRecordSize(inserted.size()));
    queue(Job{Job::Edit, m_file, std::move(inserted), pos, removed});
}

void RecoveryJournal::RecordText(std::string text)
{
    if (!m_file)
        return;
    counted(journal::TextRecordSize(text.size()));
    queue(Job{Job::Text, m_file, std::move(text)});
}

void RecoveryJournal::RecordFrom(size_t pos, size_t removed, size_t inserted,
                                 std::shared_ptr<const engine::TextBuffer> text)
{
    if (!m_file)
        return;
    counted(journal::EditRecordSize(inserted));
    Job job{Job::Edit, m_file, {}, pos, removed};
    job.snapshot = std::move(text);
    job.from = pos;
    job.length = inserted;
    queue(std::move(job));
}

void RecoveryJournal::RecordText(std::shared_ptr<const engine::TextBuffer> text)
{
    if (!m_file)
        return;
    counted(journal::TextRecordSize(text->Size()));
    Job job{Job::Text, m_file};
    job.length = text->Size();
    job.snapshot = std::move(text);
    queue(std::move(job));
}

void RecoveryJournal::RecordReturn(uint64_t records)
{
    if (!m_file || records > Records())
        return;
    counted(journal::ReturnRecordSize());
    queue(Job{Job::Bytes, m_file, journal::ReturnRecord(records)});
}

// One more record of `bytes`, its text not named yet.
void RecoveryJournal::counted(uint64_t bytes)
{
    m_size += bytes;
    m_labels.push_back(0);
}

std::optional<uint64_t> RecoveryJournal::RecordsFor(uint64_t state) const
{
    if (!m_file || state == 0)
        return std::nullopt;
    for (size_t records = m_labels.size(); records > 0; --records)
        if (m_labels[records - 1] == state)
            return records - 1;
    return std::nullopt;
}

void RecoveryJournal::Discard()
{
    if (m_file)
        queue(Job{Job::Remove, std::move(m_file)});
    m_file.reset();
    m_size = 0;
    m_labels.assign(1, 0);
}

QString RecoveryJournal::FileName() const
{
    return m_file ? DecodeFileName(m_file->path) : QString();
}

void RecoveryJournal::Sync()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t target = m_queued;
    m_hurry = true;
    m_wake.notify_one();
    m_done.wait(lock, [&] { return m_written >= target; });
    m_hurry = false;
}

QString RecoveryJournal::TakeFailure()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QString failure;
    failure.swap(m_failure);
    return failure;
}

// Only the first job wakes the writer: it then waits out its delay, and
// waking it for every key would cost a switch of threads per key.
void RecoveryJournal::queue(Job job)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        first = m_jobs.empty();
        m_jobs.push_back(std::move(job));
        ++m_queued;
    }
    if (first)
        m_wake.notify_one();
}

// Jobs that must reach the writer together, in order.
void RecoveryJournal::queue(std::vector<Job> jobs)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        first = m_jobs.empty();
        for (Job& job : jobs)
            m_jobs.push_back(std::move(job));
        m_queued += jobs.size();
    }
    if (first)
        m_wake.notify_one();
}

// The writer waits for the first job, then lets more gather for the delay
// (unless someone waits in Sync, or the program ends), and writes them all
// with one flush per file.
void RecoveryJournal::run()
{
    // Named, so that profilers and benchmarks can tell its time apart.
    ::pthread_setname_np(::pthread_self(), "journal");
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty() && m_stop)
            return;
        m_wake.wait_for(lock, kDelay, [&] { return m_stop || m_hurry; });
        std::deque<Job> jobs;
        jobs.swap(m_jobs);
        const uint64_t count = jobs.size();
        lock.unlock();
        write(jobs);
        jobs.clear(); // the last reference to a removed journal closes it here
        lock.lock();
        m_written += count;
        m_done.notify_all();
    }
}

// A job's record from its bytes; zero, or the reason it failed.
int RecoveryJournal::writeBytes(int fd, const Job& job)
{
    std::string prefix, suffix;
    if (job.kind == Job::Edit)
        journal::EditRecordFrame(job.pos, job.removed, job.bytes, prefix, suffix);
    else if (job.kind == Job::Text)
        journal::TextRecordFrame(job.bytes, prefix, suffix);
    int reason = writeAll(fd, prefix);
    if (reason == 0)
        reason = writeRecordBytes(
            fd, job.bytes.size(), [&job](auto&& write) { write(job.bytes); }, [](std::string_view) {});
    if (reason == 0)
        reason = writeAll(fd, suffix);
    return reason;
}

// The same from a snapshot, piece by piece as the text holds them: the
// record's check is made as its bytes are written.
int RecoveryJournal::writeFromSnapshot(int fd, const Job& job)
{
    journal::PieceRecord record = job.kind == Job::Edit ? journal::PieceRecord::Edit(job.pos, job.removed, job.length)
                                                        : journal::PieceRecord::Text(job.length);
    int reason = writeAll(fd, record.Prefix());
    if (reason == 0)
        reason = writeRecordBytes(
            fd, job.length,
            [&job](auto&& write) { job.snapshot->ForEachPiece(job.from, job.length, write); },
            [&record](std::string_view bytes) { record.Add(bytes); });
    if (reason == 0)
        reason = writeAll(fd, record.Suffix());
    return reason;
}

// Removals wait until everything written before them is on the disk, so
// that a journal written anew replaces the old one only once it is whole.
void RecoveryJournal::write(std::deque<Job>& jobs)
{
    std::vector<std::shared_ptr<OpenFile>> dirty, removed;
    int error = 0;
    QByteArray failedPath;
    const auto fail = [&](const OpenFile& file, int reason) {
        error = reason;
        failedPath = file.path;
    };
    for (Job& job : jobs) {
        OpenFile& file = *job.file;
        if (job.kind == Job::Remove) {
            removed.push_back(job.file);
            continue;
        }
        if (file.broken)
            continue;
        const int reason = job.snapshot ? writeFromSnapshot(file.fd, job) : writeBytes(file.fd, job);
        // Written, a job's text is let go at once: a whole text held for
        // it is then freed while later jobs of the batch are still written.
        job.snapshot.reset();
        job.bytes = std::string();
        if (reason != 0) {
            // The record is cut short, which a reader takes as the end.
            file.broken = true;
            fail(file, reason);
        }
        if (dirty.empty() || dirty.back() != job.file)
            dirty.push_back(job.file);
    }
    for (const std::shared_ptr<OpenFile>& file : dirty) {
        if (!file->broken && ::fdatasync(file->fd) != 0 && errno != EINVAL) {
            file->broken = true;
            fail(*file, errno);
        }
        if (file->fresh) {
            file->fresh = false;
            if (const int reason = syncFolderOf(file->path))
                fail(*file, reason);
        }
    }
    for (const std::shared_ptr<OpenFile>& file : removed)
        ::unlink(file->path.constData());
    if (error != 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = reasonOf(failedPath, error);
    }
}

} // namespace files
