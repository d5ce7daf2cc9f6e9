// Files in their form: opening the same 50 MB of Russian prose as
// Windows-1251 with CR LF and as UTF-8 with LF, saving it both ways, and
// what detection costs, beside reading the file's bytes (the floor).
//
// The goals: opening UTF-8 costs at most 1.3 x opening Windows-1251,
// saving UTF-8 at most 1.5 x saving Windows-1251, detection at most 2% of
// opening Windows-1251.
//
// With TALVEX_BENCH_GIB=N it opens once a UTF-8 file with LF of about N GiB
// instead and tells the process's peak memory beside the file and its text
// (the goal: at most 1.15 x the text + the file + 100 MB); then it times
// opening that file and the same text as Windows-1251 with CR LF, each
// beside reading its bytes, TALVEX_BENCH_RUNS times (5) in turns.

#include "BenchDocuments.h"
#include "files/DocumentFile.h"
#include "text/forms.h"
#include "text/recoding.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace bench;

const std::string& windowsText()
{
    static const std::string text = russianDocument(kLargeLines);
    return text;
}

const std::string& utf8LfBytes()
{
    static const std::string bytes = [] {
        std::string utf8 = cyrillic::WindowsToUtf8(windowsText());
        utf8.erase(std::remove(utf8.begin(), utf8.end(), '\r'), utf8.end());
        return utf8;
    }();
    return bytes;
}

const QString& utf8File()
{
    static const QString name = writeFile(QStringLiteral("utf8-lf.txt"), utf8LfBytes());
    return name;
}

const QString& windowsFile()
{
    static const QString name = writeFile(QStringLiteral("windows-crlf.txt"), windowsText());
    return name;
}

void Open(benchmark::State& state, const QString& path)
{
    editor::Memo memo;
    for (auto _ : state) {
        state.PauseTiming();
        memo.Clear();
        state.ResumeTiming();
        memo.Lines().LoadFromFile(path);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(windowsText().size()));
}

void ReadBytes(benchmark::State& state, const QString& path)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(files::ReadDocumentFile(path, qint64(1) << 40));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(windowsText().size()));
}

void Detect(benchmark::State& state)
{
    const std::string bytes = windowsText();
    for (auto _ : state)
        benchmark::DoNotOptimize(cyrillic::DetectEncoding(bytes));
}

void Save(benchmark::State& state, cyrillic::DocumentForm form)
{
    editor::Memo memo;
    memo.Lines().LoadFromFile(windowsFile());
    const QString out = folder().filePath(QStringLiteral("saved.txt"));
    for (auto _ : state)
        memo.Lines().SaveToFile(out, form);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(windowsText().size()));
}

long peakKiB()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes `piece` over and over as the file, up to `wanted` bytes, a piece
// at a time so that making it takes no memory to speak of; its size.
std::size_t writeRepeated(const QString& path, const std::string& piece, std::size_t wanted)
{
    std::size_t size = 0;
    std::ofstream out(path.toStdString(), std::ios::binary);
    for (; size + piece.size() <= wanted; size += piece.size())
        out.write(piece.data(), std::streamsize(piece.size()));
    return out ? size : 0;
}

double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long pageFaults()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct Timing {
    double wallMs;
    double cpuMs;
    double faults; // pages the process was given meanwhile (a huge page counts one)
};

// The wall and thread CPU time of the work.
template <typename Work>
Timing timed(Work work)
{
    const auto started = std::chrono::steady_clock::now();
    const double cpu = threadCpuMs();
    const long faults = pageFaults();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count(),
            threadCpuMs() - cpu, double(pageFaults() - faults)};
}

Timing median(const std::vector<Timing>& all)
{
    std::vector<double> walls, cpus, faults;
    for (const Timing& t : all) {
        walls.push_back(t.wallMs);
        cpus.push_back(t.cpuMs);
        faults.push_back(t.faults);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    std::sort(faults.begin(), faults.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2], faults[faults.size() / 2]};
}

// Opens once a UTF-8 file with LF of about `gib` GiB and tells the process's
// peak memory beside the file and its text; then opens it and the same text
// as a Windows-1251 file with CR LF again and again, each beside reading its
// bytes (the floor), all in the same run. The prose is the benchmark's own.
int openLarge(double gib)
{
    const std::string windowsPiece = russianDocument(100000);
    const std::string utf8Piece = [&windowsPiece] {
        std::string utf8 = cyrillic::WindowsToUtf8(windowsPiece);
        utf8.erase(std::remove(utf8.begin(), utf8.end(), '\r'), utf8.end());
        return utf8;
    }();
    const auto wanted = static_cast<std::size_t>(gib * 1024 * 1024 * 1024);
    const QString utf8Path = folder().filePath(QStringLiteral("large-utf8.txt"));
    const QString windowsPath = folder().filePath(QStringLiteral("large-windows.txt"));
    const std::size_t size = writeRepeated(utf8Path, utf8Piece, wanted);
    const std::size_t windowsSize = writeRepeated(windowsPath, windowsPiece, size / utf8Piece.size() * windowsPiece.size());
    if (size == 0 || windowsSize == 0)
        return 1;
    // Written back to the disk now, so that the writing does not fall on
    // the runs timed below; the files stay in the page cache.
    ::sync();
    const long before = peakKiB();
    editor::Memo memo;
    memo.Lines().LoadFromFile(utf8Path);
    const std::size_t text = memo.TextLength();
    const long peak = peakKiB();
    const double mib = 1024.0 * 1024.0;
    std::printf("file %.1f MiB, text %.1f MiB: peak %.1f MiB (%.1f MiB before opening); goal at most %.1f MiB\n",
                double(size) / mib, double(text) / mib, double(peak) / 1024.0, double(before) / 1024.0,
                (1.15 * double(text) + double(size)) / mib + 100.0);
    std::fflush(stdout);

    const int runs = qEnvironmentVariableIntValue("TALVEX_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("TALVEX_BENCH_RUNS") : 5;
    const auto open = [&memo](const QString& path) {
        return [&memo, path] {
            memo.Clear();
            memo.Lines().LoadFromFile(path);
        };
    };
    const auto read = [](const QString& path) {
        return [path] { benchmark::DoNotOptimize(files::ReadDocumentFile(path, qint64(1) << 40)); };
    };
    // Taken in turns, so that a busy spell of the machine falls on both.
    std::vector<Timing> utf8Open, windowsOpen, utf8Read, windowsRead;
    for (int i = 0; i < runs; ++i) {
        utf8Open.push_back(timed(open(utf8Path)));
        windowsOpen.push_back(timed(open(windowsPath)));
        memo.Clear();
        utf8Read.push_back(timed(read(utf8Path)));
        windowsRead.push_back(timed(read(windowsPath)));
    }
    const Timing uo = median(utf8Open), wo = median(windowsOpen), ur = median(utf8Read), wr = median(windowsRead);
    std::printf("medians of %d, wall (thread CPU) in ms:\n", runs);
    std::printf("open UTF-8 LF %.1f MiB         %8.1f (%8.1f)   reading its bytes %8.1f (%8.1f)\n", double(size) / mib,
                uo.wallMs, uo.cpuMs, ur.wallMs, ur.cpuMs);
    std::printf("open Windows-1251 CR LF %.1f MiB %8.1f (%8.1f)   reading its bytes %8.1f (%8.1f)\n",
                double(windowsSize) / mib, wo.wallMs, wo.cpuMs, wr.wallMs, wr.cpuMs);
    std::printf("page faults of an open: UTF-8 %.0f, Windows-1251 %.0f\n", uo.faults, wo.faults);
    std::printf("UTF-8 / Windows-1251: %.2f x wall, %.2f x CPU (goal at most 1.3 x)\n", uo.wallMs / wo.wallMs,
                uo.cpuMs / wo.cpuMs);
    return 0;
}

// The floor of saving: the bytes of each form written as they are, by the
// same careful save (a new file put in the old one's place, synced).
void WriteBytes(benchmark::State& state, const std::string& bytes)
{
    const QString out = folder().filePath(QStringLiteral("saved.txt"));
    for (auto _ : state)
        files::WriteDocumentFile(out, files::TextPieces{bytes});
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(windowsText().size()));
}

void registerAll()
{
    const auto add = [](const char* name, auto function) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("Open50MB/Windows1251CrLf", [](auto& s) { Open(s, windowsFile()); });
    add("Open50MB/Utf8Lf", [](auto& s) { Open(s, utf8File()); });
    add("Floor/ReadBytes/Windows1251", [](auto& s) { ReadBytes(s, windowsFile()); });
    add("Floor/ReadBytes/Utf8", [](auto& s) { ReadBytes(s, utf8File()); });
    add("Detect50MB/Windows1251", [](auto& s) { Detect(s); });
    add("Save50MB/Windows1251CrLf", [](auto& s) { Save(s, {}); });
    add("Save50MB/Utf8Lf", [](auto& s) { Save(s, {cyrillic::Encoding::Utf8, cyrillic::LineBreaks::Lf}); });
    add("Floor/WriteBytes/Windows1251CrLf", [](auto& s) { WriteBytes(s, windowsText()); });
    add("Floor/WriteBytes/Utf8Lf", [](auto& s) { WriteBytes(s, utf8LfBytes()); });
    add("Save50MB/Utf8CrLf", [](auto& s) { Save(s, {cyrillic::Encoding::Utf8, cyrillic::LineBreaks::CrLf}); });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quietOffscreenWarnings();
    if (const QByteArray gib = qgetenv("TALVEX_BENCH_GIB"); !gib.isEmpty())
        return openLarge(gib.toDouble());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
