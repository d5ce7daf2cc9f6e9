#include "JournalFolder.h"

#include "Error.h"
#include "FileNames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::journal {

namespace {

// The start of a journal is enough to tell whose it is: a header holds two
// names and a few numbers.
constexpr size_t kHeaderRead = 16 * 1024 + 64;

QByteArray home()
{
    const char* home = std::getenv("HOME");
    return home && *home ? QByteArray(home) : QByteArrayLiteral("/tmp");
}

bool readPrefix(int fd, std::string& bytes, size_t most)
{
    bytes.resize(most);
    size_t got = 0;
    while (got < most) {
        const ssize_t n = ::pread(fd, bytes.data() + got, most - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    return true;
}

bool ownedByThisProcess(const Header& header)
{
    return header.pid == ThisProcess() && header.host == ThisHost();
}

// A journal whose lock can be taken was left by a program that has gone;
// the lock is kept while the journal is looked at.
std::optional<LeftJournal> claim(const QByteArray& path, const std::string& name)
{
    auto fd = std::make_unique<detail::FileDescriptor>(::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    struct stat st {};
    if (fd->get() < 0 || ::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    if (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    std::string start;
    if (!readPrefix(fd->get(), start, kHeaderRead))
        return std::nullopt;
    const std::optional<Header> header = ReadHeader(start);
    if (!header || header->name != name || ownedByThisProcess(*header))
        return std::nullopt;
    const QDateTime kept = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return LeftJournal(std::move(fd), path, *header, kept);
}

} // namespace

QByteArray Folder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // The standard asks that a relative path be ignored.
    const QByteArray base = state && state[0] == '/' ? QByteArray(state) : home() + "/.local/state";
    return base + "/talvex";
}

void MakeFolder()
{
    const QByteArray folder = Folder();
    for (qsizetype slash = folder.indexOf('/', 1); ; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            throw Error(QStringLiteral("Cannot create folder %1\n%1: %2")
                            .arg(DecodeFileName(part), QString::fromLocal8Bit(std::strerror(errno))));
        if (slash < 0)
            break;
    }
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw Error(QStringLiteral("Cannot create folder %1\n%1: %2")
                        .arg(DecodeFileName(folder), QString::fromLocal8Bit(std::strerror(ENOTDIR))));
}

std::string ThisHost()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    std::string host(name);
    for (char& c : host) // the name is part of a file name
        if (c == '/' || c == '\0')
            c = '_';
    return host;
}

uint32_t ThisProcess()
{
    return uint32_t(::getpid());
}

LeftJournal::LeftJournal(std::unique_ptr<detail::FileDescriptor> fd, QByteArray path, Header header, QDateTime kept)
    : m_fd(std::move(fd)), m_path(std::move(path)), m_header(std::move(header)), m_kept(std::move(kept))
{
}

Contents LeftJournal::Read() const
{
    std::string bytes;
    if (!m_fd || !detail::readAll(m_fd->get(), bytes))
        return {};
    return journal::Read(bytes);
}

void LeftJournal::Remove()
{
    ::unlink(m_path.constData());
    m_fd.reset();
}

void LeftJournal::Release()
{
    m_fd.reset();
}

std::optional<LeftJournal> FindLeft(const std::string& name)
{
    const QByteArray folder = Folder();
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return std::nullopt;
    std::optional<LeftJournal> newest;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray file(entry->d_name);
        if (!file.endsWith(".journal"))
            continue;
        std::optional<LeftJournal> found = claim(folder + '/' + file, name);
        if (found && (!newest || found->lastKept() > newest->lastKept()))
            newest = std::move(found);
    }
    ::closedir(dir);
    return newest;
}

} // namespace files::journal
