// Replace All, Find Previous and Go To Line on the 50 MB document through
// the window's dialogs, each beside its floor from the same run: memchr
// reading every byte, memcpy writing the whole text into fresh pages, and
// the same dialog on a document of a few lines. Every timed part ends with
// the screen painted. Go To Line is shown on a tenth of the document too:
// its cost must not grow with the text.

#include "BenchWindow.h"
#include "MainUnit.h"
#include "platform/FindDialog.h"
#include "platform/GoToLineDialog.h"
#include "platform/LongWork.h"
#include "platform/ReplaceDialog.h"
#include "files/RecoveryJournal.h"
#include "recovery/Recovery.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

using namespace bench;

QString unicode(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Found about 400,000 times in the large document; and found nowhere.
const char* const kFrequent = "ст";
const char* const kAbsent = "Хлебушка";
// Only on the first line of the document Find Previous searches.
const char* const kFirstWord = "Пирожок";

// The large document behind one line holding kFirstWord.
const QString& firstWordFile()
{
    static const QString path = writeFile(QStringLiteral("first-word.txt"),
                                          editor::Win1251::fromUnicode(unicode(kFirstWord)) + "\r\n"
                                              + russianDocument(kLargeLines));
    return path;
}

// ---- Replace All ----------------------------------------------------------

// The longest gap between ticks of a timer that asks to tick every ten
// milliseconds: how long the event loop was held up, in milliseconds (a
// finer timer would cost the window's thread more than what it measures).
class EventLoopGaps {
public:
    EventLoopGaps()
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
            m_last = m_clock.nsecsElapsed();
        });
        m_timer.start();
    }
    double Longest() const { return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The Replace dialog open in English mode, to replace `find` by "--".
platform::ReplaceDialog& openReplaceDialog(ShownWindow& window, const char* find)
{
    window.form.EnglishItem->trigger();
    window.form.ReplaceItem->trigger();
    platform::ReplaceDialog& dialog = *window.form.ReplaceDialog;
    dialog.SetFindText(unicode(find));
    dialog.SetReplaceText(QStringLiteral("--"));
    return dialog;
}

// Its Replace All button, then the work beside the window to its end and
// the paint.
void clickReplaceAll(ShownWindow& window, platform::ReplaceDialog& dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ReplaceAll")), Qt::LeftButton);
    while (window.form.Work->Running())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents); // sleeps until an event comes
    QApplication::processEvents();
}

// The Replace All button of the dialog, the work beside the window to its
// end, then the paint; the undo that brings the text back is not timed.
// Checks the count the dialog shows, and tells the longest time the window
// did not answer meanwhile (its event loop held up).
void ReplaceAll(benchmark::State& state, const char* find, bool expectMatches)
{
    ShownWindow window;
    window.Open(largeFile());
    platform::ReplaceDialog& dialog = openReplaceDialog(window, find);
    settle();
    for (auto _ : state) {
        const int before = window.paints.Count();
        EventLoopGaps gaps;
        timeIteration(state, [&] { clickReplaceAll(window, dialog); });
        state.counters["longest_held_ms"] = std::max(state.counters["longest_held_ms"].value, gaps.Longest());
        const QString outcome = dialog.Outcome();
        const bool replaced = outcome.startsWith(QLatin1String("Replaced: "));
        if (replaced != expectMatches) {
            state.SkipWithError(("the dialog said: " + outcome.toStdString()).c_str());
            break;
        }
        // The count is written with the locale's digit grouping.
        state.counters["replaced"] = replaced ? outcome.mid(10).remove(QRegularExpression(QStringLiteral("\\D"))).toDouble() : 0;
        if (expectMatches) {
            if (!window.paints.PaintedSince(state, before))
                break;
            window.form.UndoItem->trigger();
            settle();
        }
    }
    if (window.form.Edit->Text() != fileBytes(largeFile()))
        state.SkipWithError("undo did not bring the text back");
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(largeFile()));
}

// ---- Find Previous ----------------------------------------------------------

// Shift+F3 from the end of the text for a word on its first line.
void FindPreviousFromTheEnd(benchmark::State& state)
{
    ShownWindow window;
    window.Open(firstWordFile());
    window.form.FindDialog->SetFindText(unicode(kFirstWord));
    const int end = int(fileSize(firstWordFile()));
    for (auto _ : state) {
        window.form.Edit->SetSelStart(end);
        settle();
        const int before = window.paints.Count();
        timeIteration(state, [&] {
            QTest::keyClick(window.form.Edit, Qt::Key_F3, Qt::ShiftModifier);
            QApplication::processEvents();
        });
        if (window.form.Edit->SelStart() != 0) {
            state.SkipWithError("Find Previous did not reach the first line");
            break;
        }
        if (!window.paints.PaintedSince(state, before))
            break;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(firstWordFile()));
}

// ---- Go To Line -------------------------------------------------------------

// OK in the Go To Line dialog, for lines spread over the document, then
// the paint; beside the same on a document of a few lines.
void GoToLine(benchmark::State& state, const QString& path)
{
    ShownWindow window;
    window.Open(path);
    const int lines = window.form.Edit->LineCount();
    auto* number = window.form.GoToLineDialog->findChild<QLineEdit*>(QStringLiteral("LineNumber"));
    auto* ok = window.form.GoToLineDialog->findChild<QPushButton*>(QStringLiteral("OK"));
    int step = 0;
    for (auto _ : state) {
        const int line = 1 + int((int64_t(++step) * 7919) % lines);
        window.form.GoToLineItem->trigger();
        number->setText(QString::number(line));
        settle();
        const int before = window.paints.Count();
        timeIteration(state, [&] {
            QTest::mouseClick(ok, Qt::LeftButton);
            QApplication::processEvents();
        });
        if (window.form.Edit->CaretPos() != QPoint(0, line - 1)) {
            state.SkipWithError("the caret is not at the start of the line");
            break;
        }
        if (!window.paints.PaintedSince(state, before))
            break;
    }
    state.counters["lines"] = lines;
}

const QString& fewLinesFile()
{
    static const QString path = writeFile(QStringLiteral("few-lines.txt"), russianDocument(20));
    return path;
}

// A tenth of the large document: the same cost there says it does not grow
// with the text.
const QString& tenthFile()
{
    static const QString path = writeFile(QStringLiteral("tenth.txt"), russianDocument(kLargeLines / 10));
    return path;
}

// ---- a gigabyte --------------------------------------------------------------

// About 1000 MiB of prose, with some 8 million matches of kFrequent.
const QString& hugeFile()
{
    static const QString path = writeFile(QStringLiteral("huge.txt"), russianDocument(kLargeLines * 20));
    return path;
}

// One read of the whole file into fresh anonymous pages: what making a
// whole new text costs at the least, mostly the kernel zeroing the pages.
void ReadIntoFreshPagesFloor(benchmark::State& state, const QString& path)
{
    const size_t size = size_t(fileSize(path));
    for (auto _ : state) {
        std::unique_ptr<FreshPages> pages;
        timeIteration(state, [&] {
            pages = std::make_unique<FreshPages>(size);
            if (readFileInto(path, pages->Data(), size) != size)
                state.SkipWithError("the file was not read whole");
        });
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void keepMost(benchmark::State& state, const char* name, double value)
{
    state.counters[name] = std::max(state.counters[name].value, value);
}

// Times a menu command to its paint; tells the window thread's CPU for it.
void timeCommand(benchmark::State& state, ShownWindow& window, QAction* action, const char* name)
{
    settle();
    const int before = window.paints.Count();
    const double cpu = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    action->trigger();
    QApplication::processEvents();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    keepMost(state, (std::string(name) + "_ms").c_str(), took.count());
    keepMost(state, (std::string(name) + "_window_cpu_ms").c_str(), (ThreadCpuSeconds() - cpu) * 1e3);
    window.paints.PaintedSince(state, before);
}

// Replace All through the dialog to the end of its work and the paint (the
// figure), with the longest time the window did not answer meanwhile, the
// CPU of the window's thread, of the work and of the recovery journal, the
// process's peak memory during it and its memory once the journal has
// written it (with the old text kept for undo); then Undo and Redo of it,
// each timed to its paint, and an Undo back to the text as it was.
void ReplaceAllUndoRedo(benchmark::State& state, const QString& path)
{
    ShownWindow window;
    window.Open(path);
    const double textMiB = double(window.form.Edit->TextLength()) / double(kMiB);
    state.counters["opened_MiB"] = ResidentMiB();
    platform::ReplaceDialog& dialog = openReplaceDialog(window, kFrequent);
    for (auto _ : state) {
        // From a settled state: the recovery journal has written what came
        // before, and holds no text of the last round for it.
        window.form.Recovery->Journal().Sync();
        settle();
        state.counters["settled_MiB"] = ResidentMiB();
        ResetPeakMemory();
        const int before = window.paints.Count();
        const double cpu = ThreadCpuSeconds();
        const double processCpu = ProcessCpuSeconds();
        const double journalCpu = NamedThreadsCpuSeconds("journal");
        EventLoopGaps gaps;
        timeIteration(state, [&] { clickReplaceAll(window, dialog); });
        keepMost(state, "longest_held_ms", gaps.Longest());
        keepMost(state, "replace_window_cpu_ms", (ThreadCpuSeconds() - cpu) * 1e3);
        // The window thread's figure holds this benchmark's own polling too;
        // the rest is the work's and the recovery journal's.
        const double journal = NamedThreadsCpuSeconds("journal") - journalCpu;
        keepMost(state, "replace_journal_cpu_ms", journal * 1e3);
        keepMost(state, "replace_work_cpu_ms",
                 (ProcessCpuSeconds() - processCpu - (ThreadCpuSeconds() - cpu) - journal) * 1e3);
        if (!dialog.Outcome().startsWith(QLatin1String("Replaced: "))) {
            state.SkipWithError(("the dialog said: " + dialog.Outcome().toStdString()).c_str());
            break;
        }
        if (!window.paints.PaintedSince(state, before))
            break;
        keepMost(state, "peak_MiB", PeakResidentMiB());
        window.form.Recovery->Journal().Sync();
        settle();
        keepMost(state, "replaced_MiB", ResidentMiB());
        timeCommand(state, window, window.form.UndoItem, "undo");
        timeCommand(state, window, window.form.RedoItem, "redo");
        window.form.UndoItem->trigger();
    }
    state.counters["text_MiB"] = textMiB;
    if (window.form.Edit->Text() != fileBytes(path))
        state.SkipWithError("undo did not bring the text back");
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

// Replace All right after a key typed in the middle of the text, which is
// then held in pieces and joined beside the window first: to the end of the
// work and the paint, with the longest time the window did not answer.
void ReplaceAllAfterAKey(benchmark::State& state, const QString& path)
{
    ShownWindow window;
    window.Open(path);
    platform::ReplaceDialog& dialog = openReplaceDialog(window, kFrequent);
    for (auto _ : state) {
        window.PutCaret(size_t(window.form.Edit->TextLength() / 2));
        window.Type('x');
        window.form.Recovery->Journal().Sync();
        settle();
        EventLoopGaps gaps;
        timeIteration(state, [&] { clickReplaceAll(window, dialog); });
        keepMost(state, "longest_held_ms", gaps.Longest());
        if (!dialog.Outcome().startsWith(QLatin1String("Replaced: "))) {
            state.SkipWithError(("the dialog said: " + dialog.Outcome().toStdString()).c_str());
            break;
        }
        window.form.UndoItem->trigger();
        window.form.UndoItem->trigger();
    }
}

// A dropped file opened by the window, to the end of the reading and the
// paint of its first screen, with the longest time the window did not
// answer meanwhile, the window thread's CPU and the process's peak memory.
void OpenThroughWindow(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        ShownWindow window;
        settle();
        ResetPeakMemory();
        const double cpu = ThreadCpuSeconds();
        EventLoopGaps gaps;
        const int before = window.paints.Count();
        timeIteration(state, [&] {
            window.form.WMDropFiles({path}); // returns once the file is read
            QApplication::processEvents();
        });
        keepMost(state, "longest_held_ms", gaps.Longest());
        keepMost(state, "window_cpu_ms", (ThreadCpuSeconds() - cpu) * 1e3);
        keepMost(state, "peak_MiB", PeakResidentMiB());
        if (int64_t(window.form.Edit->TextLength()) != fileSize(path))
            state.SkipWithError("the file was not opened whole");
        window.paints.PaintedSince(state, before);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

// dd bs=1M of the file into a new file in the same folder, synced as a
// save is: the least a save of the same bytes costs.
void CopyInMiBSyncedFloor(benchmark::State& state, const QString& path)
{
    const std::string to = (path + QStringLiteral(".copy")).toStdString();
    std::vector<char> block(kMiB);
    for (auto _ : state) {
        timeIteration(state, [&] {
            const int in = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
            const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            for (ssize_t n; (n = ::read(in, block.data(), block.size())) > 0;)
                if (::write(out, block.data(), size_t(n)) != n)
                    state.SkipWithError("cannot write the copy");
            ::fsync(out);
            ::close(out);
            ::close(in);
        });
        ::unlink(to.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

// File > Save of the whole text after a key typed at its end, to the end
// of the save, with the window thread's CPU and the process's peak memory.
void SaveThroughWindow(benchmark::State& state, const QString& path)
{
    ShownWindow window;
    window.Open(path);
    for (auto _ : state) {
        window.PutCaret(size_t(window.form.Edit->TextLength()));
        window.Type(state.iterations() % 2 == 0 ? 'a' : 'b');
        settle();
        ResetPeakMemory();
        const double cpu = ThreadCpuSeconds();
        EventLoopGaps gaps;
        timeIteration(state, [&] {
            window.form.SaveItem->trigger(); // returns once the save has ended
            QApplication::processEvents();
        });
        keepMost(state, "longest_held_ms", gaps.Longest());
        keepMost(state, "window_cpu_ms", (ThreadCpuSeconds() - cpu) * 1e3);
        keepMost(state, "peak_MiB", PeakResidentMiB());
        if (window.form.Edit->Modified()) {
            state.SkipWithError("the save did not end");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

using Registered = benchmark::internal::Benchmark*;

Registered add(const char* name, std::function<void(benchmark::State&)> run, benchmark::TimeUnit unit)
{
    return benchmark::RegisterBenchmark(name, [run](benchmark::State& state) { run(state); })
        ->UseManualTime()
        ->Unit(unit);
}

// The gigabyte cases are run on asking (TALVEX_BENCH_GIB=1): they write a
// 1000 MiB file and hold it several times over.
void registerGigabyteCases()
{
    using benchmark::kMillisecond;
    const QString& huge = hugeFile();
    add("Open1000MiB/floor_wc_l", [huge](auto& s) { LineCountFloor(s, huge); }, kMillisecond)->Iterations(3);
    add("Open1000MiB/through_window", [huge](auto& s) { OpenThroughWindow(s, huge); }, kMillisecond)
        ->Iterations(3);
    add("ReplaceAll1000MiB/floor_read_into_fresh_pages", [huge](auto& s) { ReadIntoFreshPagesFloor(s, huge); },
        kMillisecond)
        ->Iterations(3);
    add("ReplaceAll1000MiB/many_matches_then_undo_redo", [huge](auto& s) { ReplaceAllUndoRedo(s, huge); },
        kMillisecond)
        ->Iterations(2);
    add("ReplaceAll1000MiB/after_a_key", [huge](auto& s) { ReplaceAllAfterAKey(s, huge); }, kMillisecond)
        ->Iterations(1);
    add("Save1000MiB/floor_dd_bs_1M_synced", [huge](auto& s) { CopyInMiBSyncedFloor(s, huge); }, kMillisecond)
        ->Iterations(3);
    add("Save1000MiB/through_window", [huge](auto& s) { SaveThroughWindow(s, huge); }, kMillisecond)->Iterations(3);
}

void registerAll()
{
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    const QString& large = largeFile();
    add("ReplaceAll50MB/floor_memchr", [large](auto& s) { ScanFloor(s, large); }, kMillisecond);
    add("ReplaceAll50MB/floor_memcpy_to_fresh_pages", [large](auto& s) { CopyToFreshPagesFloor(s, large); },
        kMillisecond);
    add("ReplaceAll50MB/many_matches", [](auto& s) { ReplaceAll(s, kFrequent, true); }, kMillisecond)->Iterations(5);
    add("ReplaceAll50MB/no_match", [](auto& s) { ReplaceAll(s, kAbsent, false); }, kMillisecond)->Iterations(5);

    const QString& first = firstWordFile();
    add("FindPrevious50MB/floor_memchr", [first](auto& s) { ScanFloor(s, first); }, kMillisecond);
    add("FindPrevious50MB/from_the_end", FindPreviousFromTheEnd, kMillisecond)->Iterations(5);

    add("GoToLine/floor_few_lines", [](auto& s) { GoToLine(s, fewLinesFile()); }, kMicrosecond)->Iterations(50);
    add("GoToLine/5MB", [](auto& s) { GoToLine(s, tenthFile()); }, kMicrosecond)->Iterations(50);
    add("GoToLine/50MB", [large](auto& s) { GoToLine(s, large); }, kMicrosecond)->Iterations(50);
    if (qEnvironmentVariableIntValue("TALVEX_BENCH_GIB") == 1)
        registerGigabyteCases();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quietOffscreenWarnings();
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
