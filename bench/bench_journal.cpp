// What the recovery journal costs: the whole process's CPU time (every
// thread, the journal's writer included) per typed key at the end of a
// 50 MB document, with the journal and without it, and the time from the
// last key until the journal holds it on disk, beside the floor of that:
// one small append flushed with fdatasync in the same folder. Then the
// journal's size through whole-text commands (Replace All, its undo and
// redo, Select All and typing) on 50 MB, or on 1000 MiB with
// TALVEX_BENCH_GIB=1, beside its bound of twice the text and 1 MB.
//
// bench_journal [rounds]

#include "MainUnit.h"
#include "editor/Memo.h"
#include "files/JournalFormat.h"
#include "files/RecoveryJournal.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kKeys = 300;

double cpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU time of the calling thread alone: the window's, without the
// journal's writer.
double threadCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string readFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Types kKeys letters at the end of the document, each painted before the
// next; returns the CPU seconds per key, the writer's flush included.
double typeAtEnd(TMainForm& form, bool journal)
{
    form.Edit->SetSelStart(int(form.Edit->TextLength()));
    QApplication::processEvents();
    const double start = cpuSeconds();
    for (int i = 0; i < kKeys; ++i) {
        QTest::keyClick(form.Edit, char('a' + i % 26));
        QApplication::processEvents();
    }
    if (journal)
        form.Recovery->Journal().Sync();
    return (cpuSeconds() - start) / kKeys;
}

// Seconds from the last key until the journal read from disk holds it.
double lastKeyToDisk(TMainForm& form)
{
    form.Edit->SetSelStart(int(form.Edit->TextLength()));
    QTest::keyClick(form.Edit, 'z');
    const double start = now();
    const QString file = form.Recovery->Journal().FileName();
    for (;;) {
        const files::journal::Contents contents = files::journal::Read(readFile(file));
        if (!contents.edits.empty() && contents.edits.back().inserted == "\xe7") // z in Russian mode
            return now() - start;
        ::usleep(1000);
    }
}

double appendAndFlush(const QString& folder)
{
    const QByteArray path = (folder + QStringLiteral("/floor")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const char bytes[32] = {};
    const double start = now();
    [[maybe_unused]] const ssize_t n = ::write(fd, bytes, sizeof bytes);
    ::fdatasync(fd);
    const double seconds = now() - start;
    ::close(fd);
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void writeDocument(const QString& path, qint64 size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block;
    const QByteArray line("\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! Hello, world.\r\n");
    while (block.size() < 1024 * 1024)
        block += line;
    while (f.size() < size)
        f.write(block);
}

// Each command, then the journal on disk: its size beside the bound, the
// window's CPU time for the command and its paint, and the whole process's
// until the journal is on disk.
void journalThroughWholeTextCommands(const QString& folder, qint64 size)
{
    const QString path = folder + QStringLiteral("/whole.txt");
    writeDocument(path, size);
    TMainForm form({path});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "the window was not shown\n");
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"type a key", [&] { QTest::keyClick(form.Edit, 'x'); }},
        {"Replace All", [&] { form.Edit->ReplaceAll("Hello", "Hi", true, false); }},
        {"Undo", [&] { form.Edit->Undo(); }},
        {"Redo", [&] { form.Edit->Redo(); }},
        {"Select All, type", [&] { form.Edit->SelectAll(); QTest::keyClick(form.Edit, 'y'); }},
        {"Undo", [&] { form.Edit->Undo(); }},
        {"Redo", [&] { form.Edit->Redo(); }},
    };
    std::printf("The journal through whole-text commands on %lld MiB:\n", static_cast<long long>(size >> 20));
    std::printf("  %-18s %12s %12s %12s %12s\n", "step", "journal MB", "bound MB", "window CPU s",
                "all CPU s");
    for (const Step& step : steps) {
        const double start = cpuSeconds();
        const double windowStart = threadCpuSeconds();
        step.run();
        QApplication::processEvents();
        const double window = threadCpuSeconds() - windowStart;
        form.Recovery->Journal().Sync();
        const double seconds = cpuSeconds() - start;
        const double journal = double(QFile(form.Recovery->Journal().FileName()).size());
        const double bound = 2.0 * double(form.Edit->TextLength()) + double(1 << 20);
        std::printf("  %-18s %12.1f %12.1f %12.3f %12.2f\n", step.name, journal / 1e6, bound / 1e6, window,
                    seconds);
    }
    form.Edit->SetModified(false);
    form.Recovery->Closing();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray line("\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! Hello, world.\r\n");
        while (f.size() < 50 * 1024 * 1024)
            f.write(line);
    }
    TMainForm form({path});
    form.resize(800, 600);
    form.show();
    form.activateWindow();
    form.Edit->setFocus();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "the window was not shown\n");

    std::vector<double> with, without, ratio, toDisk, floor;
    for (int round = 0; round < rounds; ++round) {
        form.Recovery.reset(); // no journal
        const double off = typeAtEnd(form, false);
        // Recovery as after opening the file: the journal keeps edits of it.
        form.Recovery = std::make_unique<recovery::Recovery>(*form.Edit, form, &form);
        form.Recovery->Opened(path, files::IdentityOf(path));
        const double on = typeAtEnd(form, true);
        without.push_back(off);
        with.push_back(on);
        ratio.push_back(on / off);
        toDisk.push_back(lastKeyToDisk(form));
        floor.push_back(appendAndFlush(dir.path()));
    }
    std::printf("CPU per key at the end of 50 MB, %d keys, median of %d rounds:\n", kKeys, rounds);
    std::printf("  without the journal  %8.1f us\n", median(without) * 1e6);
    std::printf("  with the journal     %8.1f us\n", median(with) * 1e6);
    std::printf("  ratio                %8.3f (rounds:", median(ratio));
    for (const double r : ratio)
        std::printf(" %.3f", r);
    std::printf(")\n");
    std::printf("Last key to journal on disk  %7.1f ms (writer's delay %lld ms)\n", median(toDisk) * 1e3,
                static_cast<long long>(files::RecoveryJournal::kDelay.count()));
    std::printf("  floor: 32-byte append + fdatasync  %7.2f ms\n", median(floor) * 1e3);
    form.Edit->SetModified(false);
    form.Recovery->Closing();
    journalThroughWholeTextCommands(dir.path(), qEnvironmentVariableIsSet("TALVEX_BENCH_GIB")
                                                    ? qint64(1000) << 20 : qint64(50) << 20);
    return 0;
}
