// Checking a screen of text: the editor showing a screen of Russian prose,
// painted with checking on, beside the floors from the same run: cutting
// the same rows into words, and memchr over their bytes. Painting with
// checking off shows what the marks add to a repaint; opening and typing in
// 50 MB or a 10 MB line with checking off and on, that checking costs no
// more there.

#include "BenchDocuments.h"
#include "editor/Memo.h"
#include "spelling/SpellChecker.h"
#include "spelling/Words.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QSize>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench;

// A screen of prose lines, all of them shown by the editor at kScreen, so
// that the floors read exactly the rows checked.
constexpr size_t kScreenLines = 60;
const QSize kScreen(800, 1200);

const std::string& screenText()
{
    static const std::string text = russianDocument(kScreenLines);
    return text;
}

std::vector<std::string> screenRows()
{
    std::vector<std::string> rows;
    const std::string& text = screenText();
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        rows.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return rows;
}

// ---- floors ---------------------------------------------------------------

// memchr over the screen's bytes, row by row.
void MemchrFloor(benchmark::State& state)
{
    const std::vector<std::string> rows = screenRows();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        timeIteration(state, [&] {
            for (const std::string& row : rows) {
                benchmark::DoNotOptimize(std::memchr(row.data(), '\x01', row.size()));
                bytes += row.size();
            }
        });
    }
    state.counters["screen_bytes"] = double(bytes);
}

// The same rows cut into words, as checking cuts them.
void WordsFloor(benchmark::State& state)
{
    const std::vector<std::string> rows = screenRows();
    size_t words = 0;
    for (auto _ : state) {
        words = 0;
        timeIteration(state, [&] {
            for (const std::string& row : rows)
                words += spelling::WordsOf(row).size();
        });
    }
    state.counters["words"] = double(words);
}

// ---- the editor -----------------------------------------------------------

// The editor showing the whole screen of text.
struct ShownMemo {
    editor::Memo memo;
    PaintCounter paints{memo};
    QWidget* area = nullptr;

    explicit ShownMemo(spelling::SpellChecker* checker)
    {
        memo.resize(kScreen);
        memo.SetSpellChecker(checker);
        memo.SetText(screenText());
        memo.SetSelStart(0);
        memo.show();
        auto* view = memo.findChild<QAbstractScrollArea*>();
        area = view->viewport();
        settle();
        // Nothing to scroll to: every line (and the empty one after the
        // last break) is on the screen.
        if (memo.LineCount() != int(kScreenLines) + 1 || view->verticalScrollBar()->maximum() != 0)
            throw std::runtime_error("the screen of text is not shown whole");
    }
};

spelling::SpellChecker& sharedChecker()
{
    static spelling::SpellChecker checker;
    return checker;
}

// One repaint of the whole screen, marks kept from the last one (checking
// off, or on): what a scroll back or a caret blink pays.
void Repaint(benchmark::State& state, bool checking)
{
    ShownMemo shown(&sharedChecker());
    shown.memo.SetSpellChecking(checking);
    settle();
    for (auto _ : state) {
        const int before = shown.paints.Count();
        timeIteration(state, [&] { shown.area->repaint(); });
        if (!shown.paints.PaintedSince(state, before))
            break;
    }
}

// Checking the screen anew and painting it: the marks are forgotten, the
// checker's verdicts kept (the words were seen before, as in any text
// being read).
void CheckScreen(benchmark::State& state)
{
    ShownMemo shown(&sharedChecker());
    settle();
    for (auto _ : state) {
        shown.memo.SetSpellChecking(false);
        settle();
        const int before = shown.paints.Count();
        timeIteration(state, [&] {
            shown.memo.SetSpellChecking(true);
            shown.area->repaint();
        });
        if (!shown.paints.PaintedSince(state, before))
            break;
    }
}

// The same with a checker that has seen none of the words: every word goes
// to the dictionaries.
void CheckScreenFirstTime(benchmark::State& state)
{
    ShownMemo shown(nullptr);
    for (auto _ : state) {
        auto checker = std::make_unique<spelling::SpellChecker>();
        shown.memo.SetSpellChecker(checker.get());
        shown.memo.SetSpellChecking(false);
        settle();
        const int before = shown.paints.Count();
        timeIteration(state, [&] {
            shown.memo.SetSpellChecking(true);
            shown.area->repaint();
        });
        shown.memo.SetSpellChecker(nullptr);
        if (!shown.paints.PaintedSince(state, before))
            break;
    }
}

// From the file to the first painted screen, checking off or on: only the
// rows on screen are checked, so a large text or a long line costs what it
// costs without checking.
void OpenToFirstPaint(benchmark::State& state, const QString& path, bool checking)
{
    editor::Memo memo;
    memo.resize(800, 600);
    memo.SetSpellChecker(&sharedChecker());
    memo.SetSpellChecking(checking);
    memo.show();
    PaintCounter paints(memo);
    QWidget* area = memo.findChild<QAbstractScrollArea*>()->viewport();
    settle();
    for (auto _ : state) {
        memo.Clear();
        settle();
        const int before = paints.Count();
        timeIteration(state, [&] {
            memo.Lines().LoadFromFile(path);
            area->repaint();
        });
        if (!paints.PaintedSince(state, before))
            break;
    }
}

// A key typed at the end of the text (the 50 MB one, or the far end of the
// 10 MB line), checking off or on, until the screen is painted: Russian
// prose typed a letter at a time, so that the row holds words to check.
void TypeAtEnd(benchmark::State& state, const QString& path, bool checking)
{
    editor::Memo memo;
    memo.resize(800, 600);
    memo.SetSpellChecker(&sharedChecker());
    memo.SetSpellChecking(checking);
    memo.show();
    PaintCounter paints(memo);
    QWidget* view = memo.findChild<QAbstractScrollArea*>();
    memo.Lines().LoadFromFile(path);
    memo.SetSelStart(int(memo.TextLength()));
    memo.setFocus();
    settle();
    const QString typed = QStringLiteral("съешь же ещё этих мягких французских булок ");
    qsizetype next = 0;
    for (auto _ : state) {
        const QString key(typed.at(next));
        next = (next + 1) % typed.size();
        const int before = paints.Count();
        timeIteration(state, [&] {
            QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, key, Qt::NoModifier);
            QApplication::processEvents();
        });
        if (!paints.PaintedSince(state, before))
            break;
    }
}

benchmark::internal::Benchmark* add(const char* name, std::function<void(benchmark::State&)> run)
{
    return benchmark::RegisterBenchmark(name, [run](benchmark::State& state) { run(state); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

void registerAll()
{
    add("CheckScreen/floor_memchr", MemchrFloor);
    add("CheckScreen/floor_words_of_rows", WordsFloor);
    add("CheckScreen/repaint_checking_off", [](auto& s) { Repaint(s, false); });
    add("CheckScreen/repaint_checking_on_marks_kept", [](auto& s) { Repaint(s, true); });
    add("CheckScreen/check_and_paint_words_seen_before", CheckScreen);
    add("CheckScreen/check_and_paint_words_never_seen", CheckScreenFirstTime)->Iterations(10);

    const QString& large = largeFile();
    const QString& longLine = longLineFile();
    for (const bool checking : {false, true}) {
        const std::string mode = checking ? "checking_on" : "checking_off";
        add(("Open50MB/" + mode).c_str(), [large, checking](auto& s) { OpenToFirstPaint(s, large, checking); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        add(("OpenLongLine10MB/" + mode).c_str(),
            [longLine, checking](auto& s) { OpenToFirstPaint(s, longLine, checking); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        add(("Keystroke50MB/end_" + mode).c_str(), [large, checking](auto& s) { TypeAtEnd(s, large, checking); });
        add(("LongLine10MB/keystroke_at_far_end_" + mode).c_str(),
            [longLine, checking](auto& s) { TypeAtEnd(s, longLine, checking); });
    }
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
