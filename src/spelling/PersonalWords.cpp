/*
 * Keeps a list of words in a UTF-8 text file, one to a line, while callers hold them in the
 * Windows encoding that the recoding functions convert to and from. The path comes from the
 * environment or the user's home, and is then handed to reading and appending, which share nothing
 * but the file. Reading takes the whole file in and passes over lines it cannot use; appending
 * adds one line and leaves the earlier ones alone. Trouble comes back as a WordsProblem with an
 * errno or the first damaged line. An empty path reads as an empty list, but cannot be appended
 * to.
 */
#include "spelling/PersonalWords.h"

#include "text/recoding.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spelling {

namespace {

std::string Home() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    // getpwuid_r puts the entry's strings in this buffer, so the folder must be copied into the
    // returned string before the buffer goes.
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// Reads the whole file; false with errno set when it cannot.
bool ReadAll(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // close may change errno, and the caller tells a missing file from an unreadable one
            // by it.
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        if (got == 0)
            break;
        bytes.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return true;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t follow = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            follow = 1;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
            follow = 3;
            least = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i <= follow)
            return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. D0 96 gives 0x10, then 0x10 << 6 | 0x16 = 0x416.
        char32_t code = lead & (0x3F >> follow);
        for (std::size_t k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), surrogates, and codes past the
        // last one, which a lead of F4 can still reach.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

// Tab counts as a control too. The cast keeps the bytes of multibyte characters, 0x80 and up, from
// comparing as negative.
bool HoldsControl(std::string_view line) {
    for (const char c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// Makes each missing folder of the path's folder, mode 0700.
bool MakeFolders(const std::string& path) {
    // Starting at 1 skips the root, and the part after the last slash is left for open:
    // /a/b/words.txt makes /a, then /a/b.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// An empty file, or one that cannot be examined, answers false, so no break is put before the
// word.
bool EndsWithoutLineBreak(int fd) {
    struct stat status {};
    char last = '\n';
    return ::fstat(fd, &status) == 0 && status.st_size > 0 && ::pread(fd, &last, 1, status.st_size - 1) == 1 &&
           last != '\n';
}

// A write may take only part of the bytes; the rest is tried again.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(std::size_t(put));
    }
    return true;
}

} // namespace

std::string PersonalWordsPath() {
    // The standard asks that a relative path be ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return std::string(data) + "/talvex/words.txt";
    const std::string home = Home();
    return home.empty() ? std::string() : home + "/.local/share/talvex/words.txt";
}

PersonalWords ReadPersonalWords(const std::string& path) {
    PersonalWords read;
    std::string bytes;
    if (path.empty() || !ReadAll(path, bytes)) {
        // A missing file is simply a list with no words yet.
        if (!path.empty() && errno != ENOENT)
            read.problem = {WordsProblem::Unreadable, errno, 0, 0};
        return read;
    }
    std::size_t number = 0;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (!IsValidUtf8(line) || HoldsControl(line)) {
            // Only the first damaged line sets the number reported; later ones just add to the
            // count. Empty lines are numbered too.
            if (read.problem.damaged++ == 0) {
                read.problem.kind = WordsProblem::Damaged;
                read.problem.line = number;
            }
            continue;
        }
        std::string word = cyrillic::Utf8ToWindows(line);
        // A word that does not survive the round trip has characters the Windows encoding lacks:
        // it is left out, without counting as damage.
        if (cyrillic::WindowsToUtf8(word) == line)
            read.words.push_back(std::move(word));
    }
    return read;
}

WordsProblem AppendPersonalWord(const std::string& path, std::string_view word) {
    if (path.empty())
        return {WordsProblem::Unwritable, ENOENT, 0, 0};
    if (!MakeFolders(path))
        return {WordsProblem::Unwritable, errno, 0, 0};
    // Reading is needed to look at the last byte; O_APPEND puts each write at the file's current
    // end, even if another program has added to it.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return {WordsProblem::Unwritable, errno, 0, 0};
    // A list edited by hand may lack its last line break.
    const std::string line = (EndsWithoutLineBreak(fd) ? "\n" : "") + cyrillic::WindowsToUtf8(word) + "\n";
    const bool written = WriteAll(fd, line);
    const int error = errno;
    // A failed close counts as a failed write, but an earlier write error is the one reported.
    if (::close(fd) != 0 || !written)
        return {WordsProblem::Unwritable, written ? errno : error, 0, 0};
    return {};
}

} // namespace spelling
