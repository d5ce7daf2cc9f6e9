// Searching the 50 MB document with the editor's Find Next, next to memchr
// looking for a byte that is not there: the floor of any search that has
// to read every byte. The word looked for is either absent (the whole text
// is read) or near the end.

#include "BenchDocuments.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace bench;

const std::string& nearTheEnd()
{
    // Encoded as the document is, one byte a letter: the seven letters make seven bytes, where
    // UTF-8 would take fourteen and match nothing.
    static const std::string word = editor::Win1251::fromUnicode(QString::fromUtf8("Пирожок"));
    return word;
}

const std::string& absent()
{
    static const std::string word = editor::Win1251::fromUnicode(QString::fromUtf8("Хлебушка"));
    return word;
}

// The 50 MB document with one line near its end holding nearTheEnd().
const std::string& searchedText()
{
    // The word stands alone on its line, so a whole-word search can match it, and one more line
    // follows, so the match is not at the very end.
    static const std::string text = russianDocument(kLargeLines) + nearTheEnd() + "\r\n"
        + russianDocument(1);
    return text;
}

editor::Memo& searchedMemo()
{
    // One editor serves every search benchmark, so the 50 MB are loaded once, and each iteration
    // must set the caret itself. It is made on first use, not at static initialisation, because a
    // widget needs the QApplication that main creates.
    static std::unique_ptr<editor::Memo> memo;
    if (!memo) {
        memo = std::make_unique<editor::Memo>();
        memo->Lines().LoadFromFile(writeFile(QStringLiteral("searched.txt"), searchedText()));
    }
    return *memo;
}

void FloorMemchr(benchmark::State& state)
{
    const std::string& text = searchedText();
    const char missing = '\x01'; // no such byte in prose
    for (auto _ : state) {
        const void* found = nullptr;
        // The result is kept outside the lambda and tested below, so the scan cannot be dropped as
        // unused.
        timeIteration(state, [&] { found = std::memchr(text.data(), missing, text.size()); });
        if (found) {
            state.SkipWithError("the byte looked for is in the text");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void FindAbsent(benchmark::State& state, bool matchCase, bool wholeWord)
{
    editor::Memo& memo = searchedMemo();
    // This check also builds the word before the loop, so its conversion falls in no timed call.
    if (searchedText().find(absent()) != std::string::npos) {
        state.SkipWithError("the absent word is in the text");
        return;
    }
    for (auto _ : state) {
        memo.SetSelStart(0);
        bool found = false;
        timeIteration(state, [&] { found = memo.FindNext(absent(), matchCase, wholeWord); });
        if (found) {
            state.SkipWithError("an absent word was found");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(searchedText().size()));
}

void FindNearTheEnd(benchmark::State& state)
{
    editor::Memo& memo = searchedMemo();
    for (auto _ : state) {
        // Without this, the second iteration would start at the match of the first and have only
        // the last line left to read.
        memo.SetSelStart(0);
        bool found = false;
        timeIteration(state, [&] { found = memo.FindNext(nearTheEnd(), false, true); });
        if (!found) {
            state.SkipWithError("the word near the end was not found");
            break;
        }
    }
    // Counts the whole text though the search stops at the word: only one short line lies beyond
    // it.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(searchedText().size()));
}

} // namespace

BENCHMARK(FloorMemchr)->Name("Find50MB/floor_memchr_absent_byte")->UseManualTime()->Unit(benchmark::kMillisecond);
// The values after the case name are matchCase and wholeWord, in that order.
BENCHMARK_CAPTURE(FindAbsent, match_case, true, false)
    ->Name("Find50MB/memo_absent_word/match_case")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindAbsent, any_case, false, false)
    ->Name("Find50MB/memo_absent_word/any_case")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindAbsent, whole_word, false, true)
    ->Name("Find50MB/memo_absent_word/whole_word")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FindNearTheEnd)->Name("Find50MB/memo_word_near_the_end")->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform as it is constructed; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the editor is a widget
    quietOffscreenWarnings();
    benchmark::Initialize(&argc, argv);
    // Qt and the benchmark library have each taken their own options out of argv by now, so what
    // is left is a mistyped one and ends the run before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
