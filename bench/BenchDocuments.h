#pragma once
// What the benchmarks share: the documents they open (Russian prose in
// Windows-1251 with CR LF lines, and one very long line), the physical
// floors each figure is shown beside, timing by hand, and a check that the
// editor really painted inside the timed part.
//
// Memory matters here: a whole-text operation on 50 MB that allocates anew
// pays for faulting fresh pages in, which on some machines costs far more
// than copying the bytes. Floors come in both kinds, into memory already
// resident and into fresh pages, and the untimed parts hand free memory back
// so that the editor meets fresh pages as a freshly started program does.

#include "editor/Memo.h"
#include "editor/Win1251.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace bench {

constexpr size_t kMiB = size_t(1) << 20;
constexpr size_t kLargeLines = 800000;   // about 50 MB of text
constexpr size_t kLongLineBytes = 10 * kMiB;

// The windows of the benchmarks keep their recovery journals in a
// temporary state folder, never in the user's own.
struct TemporaryStateFolder {
    QTemporaryDir folder;
    TemporaryStateFolder() { qputenv("XDG_STATE_HOME", folder.path().toLocal8Bit()); }
};
inline const TemporaryStateFolder temporaryStateFolder;

// ---- documents -------------------------------------------------------------

inline const std::vector<std::string>& russianWords()
{
    static const std::vector<std::string> words = [] {
        const char* const utf8[] = {
            "съешь", "же", "ещё", "этих", "мягких", "французских", "булок", "да", "выпей", "чаю",
            "в", "чащах", "юга", "жил", "бы", "цитрус", "но", "фальшивый", "экземпляр", "широкая",
            "электрификация", "южных", "губерний", "даст", "мощный", "толчок", "подъёму",
            "сельского", "хозяйства", "Москва", "вечером", "шёл", "снег", "и", "окна", "домов",
            "светились", "тёплым", "жёлтым", "светом", "на", "улице", "было", "тихо", "Пётр",
            "Ильич", "писал", "письмо", "брату", "о", "погоде", "урожае", "новостях", "из",
            "деревни", "щука", "объявление", "подъезд", "2026", "года",
        };
        std::vector<std::string> out;
        for (const char* word : utf8)
            out.push_back(editor::Win1251::fromUnicode(QString::fromUtf8(word)));
        return out;
    }();
    return words;
}

// The same sequence on every run, without the library's generators.
class Sequence {
public:
    size_t next(size_t bound)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return size_t(m_state >> 33) % bound;
    }

private:
    uint64_t m_state = 2026;
};

// Words and punctuation, with no line break in it, of about `length` bytes.
inline void appendProse(std::string& out, size_t length, Sequence& sequence)
{
    const auto& words = russianWords();
    const size_t start = out.size();
    while (out.size() - start < length) {
        if (out.size() > start)
            out += sequence.next(8) == 0 ? ", " : " ";
        out += words[sequence.next(words.size())];
    }
    out += '.';
}

// `lines` lines of 40 to 85 bytes of prose, each ending in CR LF.
inline std::string russianDocument(size_t lines)
{
    std::string text;
    text.reserve(lines * 70);
    Sequence sequence;
    for (size_t n = 0; n < lines; ++n) {
        appendProse(text, 40 + sequence.next(40), sequence);
        text += "\r\n";
    }
    return text;
}

// One line of `bytes` bytes of prose: words and blanks, no line break.
inline std::string russianLine(size_t bytes)
{
    std::string line;
    line.reserve(bytes + 128);
    Sequence sequence;
    while (line.size() < bytes) {
        appendProse(line, 200, sequence);
        line += ' ';
    }
    line.resize(bytes);
    return line;
}

inline QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

inline QString writeFile(const QString& name, const std::string& bytes)
{
    const QString path = folder().filePath(name);
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

// The 50 MB document on disk (made once).
inline const QString& largeFile()
{
    static const QString path = writeFile(QStringLiteral("large.txt"), russianDocument(kLargeLines));
    return path;
}

// The 10 MB single line on disk (made once).
inline const QString& longLineFile()
{
    static const QString path = writeFile(QStringLiteral("long-line.txt"), russianLine(kLongLineBytes));
    return path;
}

inline int64_t fileSize(const QString& path)
{
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? int64_t(st.st_size) : 0;
}

// ---- floors ----------------------------------------------------------------

// Anonymous memory mapped anew, none of it touched yet: every page faults
// in on first use, as the memory of a program that has just started does.
class FreshPages {
public:
    explicit FreshPages(size_t size) : m_size(size)
    {
        void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            throw std::runtime_error("cannot map fresh memory");
        m_data = static_cast<char*>(at);
    }
    ~FreshPages() { ::munmap(m_data, m_size); }
    FreshPages(const FreshPages&) = delete;
    FreshPages& operator=(const FreshPages&) = delete;
    char* Data() const { return m_data; }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
};

// Reads the whole file into `out`, which has room for it. Returns the
// number of bytes read.
inline size_t readFileInto(const QString& path, char* out, size_t room)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.toStdString());
    size_t filled = 0;
    while (filled < room) {
        const ssize_t n = ::read(fd, out + filled, room - filled);
        if (n <= 0)
            break;
        filled += size_t(n);
    }
    ::close(fd);
    return filled;
}

// Finds every line end once, as the least any line index costs.
inline size_t countLineEnds(const char* begin, size_t size)
{
    size_t lineEnds = 0;
    const char* end = begin + size;
    for (const char* p = begin; p < end; ++p, ++lineEnds) {
        p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!p)
            break;
    }
    return lineEnds;
}

// ---- memory -----------------------------------------------------------------

// The process's resident memory now, and its peak since the last
// ResetPeakMemory, in MiB (Linux's own counts).
inline double residentMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) / 1024.0; // in kB
    return 0;
}
inline double ResidentMiB() { return residentMiB("VmRSS"); }
inline double PeakResidentMiB() { return residentMiB("VmHWM"); }
// Starts the peak anew from what is resident now.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The time this thread, or the whole process, has run on a processor, in
// seconds.
inline double cpuSeconds(clockid_t clock)
{
    timespec now {};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
inline double ThreadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
inline double ProcessCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// The processor time the living threads of this process named `name` have
// taken, in seconds: Linux's own counts, in clock ticks.
inline double NamedThreadsCpuSeconds(const std::string& name)
{
    double seconds = 0;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name)
            continue;
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        // After the name in brackets: state, then 10 fields, then utime and stime.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int i = 0; i < 11; ++i)
            fields >> field;
        unsigned long long user = 0, system = 0;
        fields >> user >> system;
        seconds += double(user + system) / double(ticks);
    }
    return seconds;
}

// ---- timing ----------------------------------------------------------------

// Times `work` as this iteration's figure (benchmarks registered with
// UseManualTime), leaving whatever the iteration does around it untimed.
template <typename Work>
void timeIteration(benchmark::State& state, Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
}

// Lets the toolkit deliver what is pending (updates, queued calls) and hands
// the heap's free memory back to the system, so that the next timed part
// starts from a quiet window and gets memory as a program that has just
// opened its file does: untouched pages that fault in on first use, rather
// than pages some earlier iteration left resident (which would make every
// large allocation look free of charge).
inline void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

// The offscreen platform warns on every window shown that it cannot pass
// size hints on; the benchmarks' own output stays readable without that.
inline void quietOffscreenWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("propagateSizeHints")))
            return;
        if (previous)
            previous(type, context, message);
    });
}

// Counts the paint events of the editor's text area, so that a benchmark
// can tell its timed part really drew the screen.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(editor::Memo& memo)
    {
        auto* view = memo.findChild<QAbstractScrollArea*>();
        if (!view)
            throw std::runtime_error("the editor has no text area");
        m_target = view->viewport();
        m_target->installEventFilter(this);
    }

    int Count() const { return m_count; }

    // Reports an error unless something was painted since `before`.
    bool PaintedSince(benchmark::State& state, int before) const
    {
        if (m_count > before)
            return true;
        state.SkipWithError("the editor did not paint in the timed part");
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target && event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QObject* m_target = nullptr;
    int m_count = 0;
};

} // namespace bench
