// Opening, typing, moving and converting through the window, each figure
// next to its floor from the same run: reading a file and finding its line
// ends, a keystroke in an empty document, memcpy of the text. Every timed
// part ends with the screen painted. The toolkit's QPlainTextEdit stays
// beside the opening figures as the old reference.

#include "BenchWindow.h"
#include "MainUnit.h"
#include "text/recoding.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bench;

// ---- opening ------------------------------------------------------------

// Reading the file into fresh pages and finding its line ends: what opening
// costs at the least in a program that has just started.
void OpenFloor(benchmark::State& state, const QString& path)
{
    const size_t size = size_t(fileSize(path));
    size_t lineEnds = 0;
    for (auto _ : state) {
        std::unique_ptr<FreshPages> pages;
        timeIteration(state, [&] {
            pages = std::make_unique<FreshPages>(size);
            lineEnds = countLineEnds(pages->Data(), readFileInto(path, pages->Data(), size));
        });
    }
    state.counters["file_bytes"] = double(size);
    state.counters["line_ends"] = double(lineEnds);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The same into memory already resident: the file system's copy and the
// scan alone.
void OpenFloorResident(benchmark::State& state, const QString& path)
{
    const size_t size = size_t(fileSize(path));
    std::vector<char> buffer(size, '\0');
    size_t lineEnds = 0;
    for (auto _ : state)
        timeIteration(state, [&] { lineEnds = countLineEnds(buffer.data(), readFileInto(path, buffer.data(), size)); });
    state.counters["line_ends"] = double(lineEnds);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// From the file to the first painted screen, in an editor shown at a
// desktop size.
void OpenInMemo(benchmark::State& state, const QString& path, bool wrap)
{
    editor::Memo memo;
    memo.resize(800, 600);
    memo.SetWordWrap(wrap);
    memo.show();
    settle();
    PaintCounter paints(memo);
    for (auto _ : state) {
        memo.Clear();
        settle();
        const int before = paints.Count();
        timeIteration(state, [&] {
            memo.Lines().LoadFromFile(path);
            memo.repaint();
        });
        if (!paints.PaintedSince(state, before))
            break;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

// The toolkit's widget given the text already in Unicode, to its first
// painted screen.
void OpenInToolkit(benchmark::State& state, const QString& path)
{
    const QString text = editor::Win1251::toUnicode(fileBytes(path));
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap); // as the editor starts
    edit.resize(800, 600);
    edit.show();
    settle();
    for (auto _ : state) {
        edit.clear();
        settle();
        timeIteration(state, [&] {
            edit.setPlainText(text);
            edit.repaint();
        });
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

// ---- typing -------------------------------------------------------------

// One character typed at the caret and painted. Every 64 characters the
// run is taken back (untimed), so the line stays as it was. A character
// typed and taken back before the timing starts leaves whatever room the
// first edit makes; that first keystroke is timed on its own below.
void TypeAtCaret(benchmark::State& state, ShownWindow& window)
{
    window.Type('a');
    window.Press(Qt::Key_Z, Qt::ControlModifier);
    settle();
    int typed = 0;
    for (auto _ : state) {
        if (typed == 64) {
            window.Press(Qt::Key_Z, Qt::ControlModifier);
            settle();
            typed = 0;
        }
        const int before = window.paints.Count();
        const int caret = window.form.Edit->SelStart();
        timeIteration(state, [&] { window.Type('a'); });
        ++typed;
        if (!window.paints.PaintedSince(state, before) || !window.TypedSince(state, caret))
            break;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void TypeInEmptyDocument(benchmark::State& state)
{
    ShownWindow window;
    TypeAtCaret(state, window);
}

void TypeAtEndOf(benchmark::State& state, const QString& path)
{
    ShownWindow window;
    window.Open(path);
    window.PutCaret(size_t(fileSize(path)));
    TypeAtCaret(state, window);
}

// The first character after opening: it pays for making room in the text
// unless opening left some.
void TypeFirstAtEndOf(benchmark::State& state, const QString& path)
{
    ShownWindow window;
    for (auto _ : state) {
        window.Open(path);
        window.PutCaret(size_t(fileSize(path)));
        const int before = window.paints.Count();
        const int caret = window.form.Edit->SelStart();
        timeIteration(state, [&] { window.Type('a'); });
        if (!window.paints.PaintedSince(state, before) || !window.TypedSince(state, caret))
            break;
    }
}

// The first key typed after a command replaced the whole text: the buffer
// it left must have room for the key.
void TypeFirstAfterCommand(benchmark::State& state, const QString& path, QAction* TMainForm::*command)
{
    ShownWindow window;
    for (auto _ : state) {
        window.Open(path);
        (window.form.*command)->trigger();
        settle();
        window.PutCaret(size_t(window.form.Edit->Text().size()));
        const int before = window.paints.Count();
        const int caret = window.form.Edit->SelStart();
        timeIteration(state, [&] { window.Type('a'); });
        if (!window.paints.PaintedSince(state, before) || !window.TypedSince(state, caret))
            break;
    }
}

// ---- keys in a long line ------------------------------------------------

// A key pressed right after opening the long line, caret at its start.
void KeyAfterOpeningLongLine(benchmark::State& state, bool wrap, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    ShownWindow window;
    window.form.Edit->SetWordWrap(wrap);
    for (auto _ : state) {
        window.Open(longLineFile());
        const int before = window.paints.Count();
        const int caret = window.form.Edit->SelStart();
        timeIteration(state, [&] { window.Press(key, modifiers); });
        if (!window.paints.PaintedSince(state, before) || !window.MovedSince(state, caret))
            break;
    }
}

void TypeAtFarEndOfLongLine(benchmark::State& state, bool wrap)
{
    ShownWindow window;
    window.form.Edit->SetWordWrap(wrap);
    window.Open(longLineFile());
    window.Press(Qt::Key_End, Qt::ControlModifier);
    settle();
    TypeAtCaret(state, window);
}

// Home at the far end of the long line, which was reached with Ctrl+End
// (untimed) before each press.
void HomeAtFarEndOfLongLine(benchmark::State& state, bool wrap)
{
    ShownWindow window;
    window.form.Edit->SetWordWrap(wrap);
    window.Open(longLineFile());
    for (auto _ : state) {
        window.Press(Qt::Key_End, Qt::ControlModifier);
        settle();
        const int before = window.paints.Count();
        const int caret = window.form.Edit->SelStart();
        timeIteration(state, [&] { window.Press(Qt::Key_Home); });
        if (!window.paints.PaintedSince(state, before) || !window.MovedSince(state, caret))
            break;
    }
}

// ---- conversions --------------------------------------------------------

void CopyFloor(benchmark::State& state, const QString& path)
{
    const std::string text = fileBytes(path);
    std::string copy(text.size(), '\0'); // touched once, outside the timing
    for (auto _ : state) {
        timeIteration(state, [&] { std::memcpy(&copy[0], text.data(), text.size()); });
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}


// A whole-text conversion through the window's command and its undo with
// Ctrl+Z: `timeUndo` picks which of the two is timed; the other restores.
// Each step must change the text, which sets the modified flag again.
void Convert(benchmark::State& state, const QString& path, QAction* TMainForm::*command, bool timeUndo)
{
    ShownWindow window;
    window.Open(path);
    editor::Memo& memo = *window.form.Edit;
    QAction* action = window.form.*command;
    const std::function<void()> convert = [&] {
        action->trigger();
        QApplication::processEvents();
    };
    const std::function<void()> undo = [&] { window.Press(Qt::Key_Z, Qt::ControlModifier); };
    const auto changedText = [&](const char* step) {
        if (memo.Modified())
            return true;
        state.SkipWithError((std::string(step) + " left the text as it was").c_str());
        return false;
    };
    for (auto _ : state) {
        if (timeUndo) {
            memo.SetModified(false);
            convert();
            settle();
            if (!changedText("the command"))
                break;
        }
        memo.SetModified(false);
        const int before = window.paints.Count();
        timeIteration(state, timeUndo ? undo : convert);
        if (!window.paints.PaintedSince(state, before) || !changedText(timeUndo ? "Ctrl+Z" : "the command"))
            break;
        if (!timeUndo) {
            memo.SetModified(false);
            undo();
            settle();
            if (!changedText("Ctrl+Z"))
                break;
        }
    }
    if (memo.Text() != fileBytes(path))
        state.SkipWithError("undo did not bring the text back");
    state.SetBytesProcessed(int64_t(state.iterations()) * fileSize(path));
}

// ---- paging -------------------------------------------------------------

// Page Down from the middle of the document on; the caret goes back to the
// middle (untimed) before it nears the end.
void PageDown(benchmark::State& state, bool wrap)
{
    ShownWindow window;
    window.form.Edit->SetWordWrap(wrap);
    window.Open(largeFile());
    const size_t size = size_t(fileSize(largeFile()));
    window.PutCaret(size / 2);
    for (auto _ : state) {
        if (size_t(window.form.Edit->SelStart()) > size / 4 * 3)
            window.PutCaret(size / 2);
        const int before = window.paints.Count();
        const int caret = window.form.Edit->SelStart();
        timeIteration(state, [&] { window.Press(Qt::Key_PageDown); });
        if (!window.paints.PaintedSince(state, before) || !window.MovedSince(state, caret))
            break;
    }
}

// The large document as a UTF-8 file shows it, garbled: what UTF-8 To
// Windows and Repair Russian Text are for.
const QString& garbledUtf8File()
{
    static const QString path = writeFile(QStringLiteral("large-utf8.txt"), cyrillic::WindowsToUtf8(fileBytes(largeFile())));
    return path;
}

// ---- the costly cases: far from the last edit, long lines in view -------

// The first key typed at the start of a document whose last edit was at
// its end: nothing of the text may move for it.
void TypeFirstAfterCtrlHome(benchmark::State& state, const QString& path)
{
    ShownWindow window;
    window.Open(path);
    for (auto _ : state) {
        window.Press(Qt::Key_End, Qt::ControlModifier);
        window.Type('a');
        window.Press(Qt::Key_Home, Qt::ControlModifier);
        settle();
        const int before = window.paints.Count();
        const int caret = window.form.Edit->SelStart();
        timeIteration(state, [&] { window.Type('a'); });
        if (!window.paints.PaintedSince(state, before) || !window.TypedSince(state, caret))
            break;
    }
}

const std::string& wordNearTheEnd()
{
    static const std::string word = editor::Win1251::fromUnicode(QString::fromUtf8("Пирожок"));
    return word;
}

// A document of `lines` lines of prose with one line near its end holding
// wordNearTheEnd().
QString searchedFile(const QString& name, size_t lines)
{
    return writeFile(name, russianDocument(lines) + wordNearTheEnd() + "\r\n" + russianDocument(1));
}

// Find Next from the start to the match near the end, right after a key
// typed at the end, so that the text is held in several pieces.
void FindNextAfterAnEdit(benchmark::State& state, const QString& path)
{
    ShownWindow window;
    window.Open(path);
    for (auto _ : state) {
        window.Press(Qt::Key_End, Qt::ControlModifier);
        window.Type('a');
        window.PutCaret(0);
        bool found = false;
        timeIteration(state, [&] {
            found = window.form.Edit->FindNext(wordNearTheEnd(), false, false);
            QApplication::processEvents();
        });
        if (!found) {
            state.SkipWithError("the word near the end was not found");
            break;
        }
    }
}


// Two 10 MB lines with a 5 KB line between them, all three on screen.
const QString& longLinesFile()
{
    static const QString path = writeFile(QStringLiteral("long-lines.txt"),
                                          russianLine(kLongLineBytes) + "\r\n" + russianLine(5 * 1024) + "\r\n"
                                              + russianLine(kLongLineBytes));
    return path;
}

// A key typed at the far end of the first long line, the other lines in view.
void TypeWithLongLinesInView(benchmark::State& state)
{
    ShownWindow window;
    window.Open(longLinesFile());
    window.Press(Qt::Key_End);
    settle();
    TypeAtCaret(state, window);
}

// The whole text area painted again with the caret at the far end of the
// first long line: a caret blink paints a part of this.
void RepaintWithLongLinesInView(benchmark::State& state)
{
    ShownWindow window;
    window.Open(longLinesFile());
    window.Press(Qt::Key_End);
    settle();
    for (auto _ : state) {
        const int before = window.paints.Count();
        QWidget* area = window.form.Edit->findChild<QAbstractScrollArea*>()->viewport();
        timeIteration(state, [&] { area->repaint(); });
        if (!window.paints.PaintedSince(state, before))
            break;
    }
}

// ---- the list -----------------------------------------------------------

using Registered = benchmark::internal::Benchmark*;

Registered add(const char* name, std::function<void(benchmark::State&)> run, benchmark::TimeUnit unit)
{
    return benchmark::RegisterBenchmark(name, [run](benchmark::State& state) { run(state); })
        ->UseManualTime()
        ->Unit(unit);
}

// The gigabyte cases are run on asking (TALVEX_BENCH_GIB=1): they write a
// 1000 MiB file and hold it twice.
void registerGigabyteCases()
{
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    static const QString huge = searchedFile(QStringLiteral("huge.txt"), kLargeLines * 20);
    add("Open1000MiB/floor_wc_l", [](auto& s) { LineCountFloor(s, huge); }, kMillisecond)->Iterations(3);
    add("Open1000MiB/floor_read_memchr", [](auto& s) { OpenFloor(s, huge); }, kMillisecond)->Iterations(3);
    add("Open1000MiB/memo_to_first_paint", [](auto& s) { OpenInMemo(s, huge, false); }, kMillisecond)
        ->Iterations(3);
    add("Keystroke1000MiB/floor_empty_document", TypeInEmptyDocument, kMicrosecond);
    add("Keystroke1000MiB/first_after_CtrlHome", [](auto& s) { TypeFirstAfterCtrlHome(s, huge); }, kMicrosecond)
        ->Iterations(10);
    add("FindNext1000MiB/floor_memchr", [](auto& s) { ScanFloor(s, huge); }, kMillisecond)->Iterations(5);
    add("FindNext1000MiB/to_the_end_after_an_edit", [](auto& s) { FindNextAfterAnEdit(s, huge); }, kMillisecond)
        ->Iterations(5);
}

void registerAll()
{
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    const QString& large = largeFile();
    const QString& longLine = longLineFile();

    add("Open50MB/floor_read_memchr", [large](auto& s) { OpenFloor(s, large); }, kMillisecond);
    add("Open50MB/floor_read_memchr_resident_memory", [large](auto& s) { OpenFloorResident(s, large); },
        kMillisecond);
    add("Open50MB/memo_to_first_paint", [large](auto& s) { OpenInMemo(s, large, false); }, kMillisecond)->Iterations(10);
    // One pass: the toolkit takes seconds here. Its 10 MB single line took
    // over ten seconds, too long to run every time, so it is left out.
    add("Open50MB/toolkit_setPlainText_to_first_paint", [large](auto& s) { OpenInToolkit(s, large); }, kMillisecond)
        ->Iterations(1);

    add("Keystroke50MB/floor_empty_document", TypeInEmptyDocument, kMicrosecond);
    add("Keystroke50MB/end_of_document", [large](auto& s) { TypeAtEndOf(s, large); }, kMicrosecond);
    add("Keystroke50MB/first_after_opening", [large](auto& s) { TypeFirstAtEndOf(s, large); }, kMicrosecond)
        ->Iterations(5);

    add("Keystroke50MB/first_after_ToLatin",
        [large](auto& s) { TypeFirstAfterCommand(s, large, &TMainForm::ToLatinItem); }, kMicrosecond)
        ->Iterations(3);
    add("Keystroke50MB/first_after_WinToUtf8",
        [large](auto& s) { TypeFirstAfterCommand(s, large, &TMainForm::WinToUtfItem); }, kMicrosecond)
        ->Iterations(3);
    add("Keystroke50MB/first_after_ToDos",
        [large](auto& s) { TypeFirstAfterCommand(s, large, &TMainForm::ToDosItem); }, kMicrosecond)
        ->Iterations(3);

    add("OpenLongLine10MB/floor_read_memchr", [longLine](auto& s) { OpenFloor(s, longLine); }, kMillisecond);
    add("OpenLongLine10MB/floor_read_memchr_resident_memory", [longLine](auto& s) { OpenFloorResident(s, longLine); },
        kMillisecond);
    add("OpenLongLine10MB/memo_nowrap", [longLine](auto& s) { OpenInMemo(s, longLine, false); }, kMillisecond)
        ->Iterations(20);
    add("OpenLongLine10MB/memo_wrap", [longLine](auto& s) { OpenInMemo(s, longLine, true); }, kMillisecond)
        ->Iterations(20);

    for (const bool wrap : {false, true}) {
        const std::string mode = wrap ? "wrap" : "nowrap";
        const auto name = [&mode](const char* what) { return "LongLine10MB/" + std::string(what) + "/" + mode; };
        add(name("End_after_opening").c_str(),
            [wrap](auto& s) { KeyAfterOpeningLongLine(s, wrap, Qt::Key_End, Qt::NoModifier); }, kMicrosecond)
            ->Iterations(10);
        add(name("CtrlEnd_after_opening").c_str(),
            [wrap](auto& s) { KeyAfterOpeningLongLine(s, wrap, Qt::Key_End, Qt::ControlModifier); }, kMicrosecond)
            ->Iterations(10);
        add(name("Keystroke_at_far_end").c_str(), [wrap](auto& s) { TypeAtFarEndOfLongLine(s, wrap); }, kMicrosecond);
        add(name("Home_from_far_end").c_str(), [wrap](auto& s) { HomeAtFarEndOfLongLine(s, wrap); }, kMicrosecond)
            ->Iterations(50);
    }

    add("Convert50MB/floor_memcpy", [large](auto& s) { CopyFloor(s, large); }, kMillisecond);
    add("Convert50MB/floor_memcpy_to_fresh_pages", [large](auto& s) { CopyToFreshPagesFloor(s, large); },
        kMillisecond);
    add("Convert50MB/ToDos", [large](auto& s) { Convert(s, large, &TMainForm::ToDosItem, false); }, kMillisecond)
        ->Iterations(5);
    add("Convert50MB/ToDos_undo", [large](auto& s) { Convert(s, large, &TMainForm::ToDosItem, true); }, kMillisecond)
        ->Iterations(5);
    add("Convert50MB/ToLatin", [large](auto& s) { Convert(s, large, &TMainForm::ToLatinItem, false); }, kMillisecond)
        ->Iterations(5);
    add("Convert50MB/ToLatin_undo", [large](auto& s) { Convert(s, large, &TMainForm::ToLatinItem, true); },
        kMillisecond)
        ->Iterations(5);

    add("Convert50MB/KoiToWin", [large](auto& s) { Convert(s, large, &TMainForm::KoiToWinItem, false); },
        kMillisecond)
        ->Iterations(5);
    add("Convert50MB/WinToUtf8", [large](auto& s) { Convert(s, large, &TMainForm::WinToUtfItem, false); },
        kMillisecond)
        ->Iterations(5);
    const QString& garbled = garbledUtf8File();
    add("ConvertUtf8From50MB/UtfToWin", [garbled](auto& s) { Convert(s, garbled, &TMainForm::UtfToWinItem, false); },
        kMillisecond)
        ->Iterations(5);
    add("ConvertUtf8From50MB/Repair", [garbled](auto& s) { Convert(s, garbled, &TMainForm::RepairItem, false); },
        kMillisecond)
        ->Iterations(5);
    add("ConvertUtf8From50MB/Repair_undo", [garbled](auto& s) { Convert(s, garbled, &TMainForm::RepairItem, true); },
        kMillisecond)
        ->Iterations(5);

    add("Keystroke50MB/first_after_CtrlHome", [large](auto& s) { TypeFirstAfterCtrlHome(s, large); }, kMicrosecond)
        ->Iterations(20);
    static const QString searched = searchedFile(QStringLiteral("searched.txt"), kLargeLines);
    add("FindNext50MB/floor_memchr", [](auto& s) { ScanFloor(s, searched); }, kMillisecond);
    add("FindNext50MB/to_the_end_after_an_edit", [](auto& s) { FindNextAfterAnEdit(s, searched); }, kMillisecond)
        ->Iterations(10);
    add("LongLinesInView/floor_keystroke_empty_document", TypeInEmptyDocument, kMicrosecond);
    add("LongLinesInView/keystroke_at_far_end", TypeWithLongLinesInView, kMicrosecond);
    add("LongLinesInView/repaint_all", RepaintWithLongLinesInView, kMicrosecond);
    if (qEnvironmentVariableIntValue("TALVEX_BENCH_GIB") == 1)
        registerGigabyteCases();

    add("PageDown50MB/nowrap", [](auto& s) { PageDown(s, false); }, kMicrosecond);
    add("PageDown50MB/wrap", [](auto& s) { PageDown(s, true); }, kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quietOffscreenWarnings();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
