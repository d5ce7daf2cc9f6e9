#include "RecoveryJournal.h"

#include "Error.h"
#include "FileNames.h"
#include "JournalFolder.h"
#include "SystemCalls.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

struct RecoveryJournal::OpenFile {
    int fd = -1;
    QByteArray path;
    size_t size = 0; // bytes written so far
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
};

namespace {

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

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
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
}

void RecoveryJournal::Begin(const journal::Header& header)
{
    Discard();
    journal::MakeFolder();
    static uint64_t serial = 0;
    auto file = std::make_shared<OpenFile>();
    for (;;) {
        file->path = newJournalPath(++serial);
        file->fd = ::open(file->path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file->fd >= 0 || errno != EEXIST) // one left by a former process of this number
            break;
    }
    if (file->fd < 0)
        throw Error(QStringLiteral("Cannot create file %1\n%2")
                        .arg(DecodeFileName(file->path), reasonOf(file->path, errno)));
    if (::flock(file->fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::unlink(file->path.constData());
        throw Error(QStringLiteral("Cannot create file %1\n%2").arg(DecodeFileName(file->path), reasonOf(file->path, error)));
    }
    m_file = file;
    queue(Job{Job::Bytes, m_file, journal::HeaderRecord(header)});
}

void RecoveryJournal::Record(size_t pos, size_t removed, std::string inserted)
{
    if (m_file)
        queue(Job{Job::Edit, m_file, std::move(inserted), pos, removed});
}

void RecoveryJournal::RecordText(std::string text)
{
    if (m_file)
        queue(Job{Job::Text, m_file, std::move(text)});
}

void RecoveryJournal::Discard()
{
    if (m_file)
        queue(Job{Job::Remove, std::move(m_file)});
    m_file.reset();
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

// The writer waits for the first job, then lets more gather for the delay
// (unless someone waits in Sync, or the program ends), and writes them all
// with one flush per file.
void RecoveryJournal::run()
{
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

void RecoveryJournal::write(std::deque<Job>& jobs)
{
    std::vector<std::shared_ptr<OpenFile>> dirty;
    int error = 0;
    QByteArray failedPath;
    for (Job& job : jobs) {
        OpenFile& file = *job.file;
        if (job.kind == Job::Remove) {
            ::unlink(file.path.constData());
            continue;
        }
        std::string prefix, suffix;
        std::string_view middle = job.bytes;
        if (job.kind == Job::Edit)
            journal::EditRecordFrame(job.pos, job.removed, job.bytes, prefix, suffix);
        else if (job.kind == Job::Text)
            journal::TextRecordFrame(job.bytes, prefix, suffix);
        if (!writeAll(file.fd, prefix) || !writeAll(file.fd, middle) || !writeAll(file.fd, suffix)) {
            error = errno;
            failedPath = file.path;
        }
        if (dirty.empty() || dirty.back() != job.file)
            dirty.push_back(job.file);
    }
    for (const std::shared_ptr<OpenFile>& file : dirty)
        if (::fdatasync(file->fd) != 0 && errno != EINVAL) {
            error = errno;
            failedPath = file->path;
        }
    if (error != 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = reasonOf(failedPath, error);
    }
}

} // namespace files
