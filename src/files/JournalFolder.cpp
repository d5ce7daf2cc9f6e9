#include "JournalFolder.h"

#include "Error.h"
#include "FileNames.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::journal {

namespace {

// The start of a journal is enough to tell whose it is: a header holds two
// names and a few numbers.
constexpr size_t kHeaderRead = 16 * 1024 + 64;

// The user's home: $HOME, or where the password database puts it when a
// session runs without one. Never a shared folder such as /tmp.
QByteArray home()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return QByteArray(home);
    std::vector<char> buffer(16 * 1024);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return QByteArray(found->pw_dir);
    return {};
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why the folder may not keep journals; empty when it may. It must be a
// directory of the user's own that nobody else may enter: a journal holds
// the user's unsaved text, and one planted by someone else must never be
// taken for the user's own.
QString unsafeFolder(const QByteArray& folder)
{
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0)
        return systemReason(errno);
    if (S_ISLNK(st.st_mode))
        return QCoreApplication::translate("files", "it is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return systemReason(ENOTDIR);
    if (st.st_uid != ::geteuid())
        return QCoreApplication::translate("files", "it belongs to another user");
    if ((st.st_mode & 077) != 0)
        return QCoreApplication::translate("files", "other users may open it (mode %1)")
            .arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    return {};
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

// Whether a file name is one this program gives its journals:
// HOST-PROCESS-SERIAL.journal.
bool journalName(const QByteArray& file)
{
    const QByteArray suffix = QByteArrayLiteral(".journal");
    if (!file.endsWith(suffix))
        return false;
    const QByteArray stem = file.left(file.size() - suffix.size());
    const auto digitsAfter = [&stem](qsizetype dash, qsizetype end) {
        if (dash < 0 || dash + 1 == end)
            return false;
        for (qsizetype i = dash + 1; i < end; ++i)
            if (stem[i] < '0' || stem[i] > '9')
                return false;
        return true;
    };
    const qsizetype serial = stem.lastIndexOf('-');
    const qsizetype process = serial > 0 ? stem.lastIndexOf('-', serial - 1) : -1;
    return digitsAfter(serial, stem.size()) && digitsAfter(process, serial) && process > 0;
}

// Whether the bytes of a journal stop before its header is whole, or hold
// it damaged: empty (killed as it was made), a part of the opening tag, or
// the tag with no readable header after it. A file of another format
// (another tag) is not taken for one.
bool cutBeforeItsHeader(std::string_view bytes)
{
    const std::string_view tag = kTag;
    if (bytes.size() < tag.size())
        return tag.substr(0, bytes.size()) == bytes;
    return bytes.substr(0, tag.size()) == tag && !ReadHeader(bytes);
}

// A journal whose lock can be taken was left by a program that has gone;
// the lock is kept while the journal is looked at. Only the user's own
// regular files are opened for reading their header (a planted pipe must
// not hang the start either). One of ours cut before its header was whole
// is removed.
std::optional<LeftJournal> claim(const QByteArray& path, bool ourName, const std::optional<std::string>& name)
{
    auto fd = std::make_unique<detail::FileDescriptor>(
        ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (fd->get() < 0 || ::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return std::nullopt;
    if (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    std::string start;
    if (!readPrefix(fd->get(), start, kHeaderRead))
        return std::nullopt;
    const std::optional<Header> header = ReadHeader(start);
    if (!header) {
        // Ours, its program gone (the lock is ours now), and cut or damaged
        // before its header was whole: nothing in it can ever be offered.
        // Only a file read to its end is judged so.
        if (ourName && start.size() < kHeaderRead && cutBeforeItsHeader(start))
            ::unlink(path.constData());
        return std::nullopt;
    }
    if (name && header->name != *name)
        return std::nullopt;
    const QDateTime kept = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return LeftJournal(std::move(fd), path, *header, kept);
}

} // namespace

QByteArray Folder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // The standard asks that a relative path be ignored.
    if (state && state[0] == '/')
        return QByteArray(state) + "/talvex";
    const QByteArray base = home();
    return base.isEmpty() ? QByteArray() : base + "/.local/state/talvex";
}

void MakeFolder()
{
    const QByteArray folder = Folder();
    if (folder.isEmpty())
        throw Error(QCoreApplication::translate("files", "No home folder is known to keep them in."));
    for (qsizetype slash = folder.indexOf('/', 1); ; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            throw Error(QStringLiteral("Cannot create folder %1\n%1: %2").arg(DecodeFileName(part), systemReason(errno)));
        if (slash < 0)
            break;
    }
    const QString unsafe = unsafeFolder(folder);
    if (!unsafe.isEmpty())
        throw Error(QCoreApplication::translate("files", "Cannot use folder %1").arg(DecodeFileName(folder))
                    + QLatin1Char('\n') + DecodeFileName(folder) + QStringLiteral(": ") + unsafe);
}

std::string NameOf(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    return EncodeFileName(QFileInfo(fileName).absoluteFilePath()).toStdString();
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

namespace {

// The left journals of one document, or of all when no name is given.
std::vector<LeftJournal> findLeft(const std::optional<std::string>& name)
{
    std::vector<LeftJournal> found;
    const QByteArray folder = Folder();
    if (folder.isEmpty() || !unsafeFolder(folder).isEmpty())
        return found;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray file(entry->d_name);
        if (!file.endsWith(".journal"))
            continue;
        if (std::optional<LeftJournal> left = claim(folder + '/' + file, journalName(file), name))
            found.push_back(std::move(*left));
    }
    ::closedir(dir);
    std::stable_sort(found.begin(), found.end(), [](const LeftJournal& a, const LeftJournal& b) {
        return a.lastKept() > b.lastKept() || (a.lastKept() == b.lastKept() && a.path() > b.path());
    });
    return found;
}

} // namespace

std::vector<LeftJournal> FindLeft(const std::string& name)
{
    return findLeft(name);
}

std::vector<LeftJournal> FindAllLeft()
{
    return findLeft(std::nullopt);
}

} // namespace files::journal
