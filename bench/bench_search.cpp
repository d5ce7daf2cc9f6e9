// Searching a large document: the editor's Find Next over 50 MB of Russian
// text, when the text looked for is not there (the whole text is read) and
// when it is near the end.

#include "platform/Memo.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr size_t kDocumentBytes = size_t(50) * 1024 * 1024;

// One line of a pangram in Windows-1251, and a word that is not in it.
const std::string kLine =
    "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
    "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA, \xE4\xE0 \xE2\xFB\xEF\xE5\xE9 "
    "\xF7\xE0\xFE. 0123456789\r\n";
const std::string kAbsent = "\xCF\xE8\xF0\xEE\xE6\xEE\xEA"; // Пирожок

platform::Memo& largeDocument()
{
    static std::unique_ptr<platform::Memo> memo;
    if (!memo) {
        std::string text;
        text.reserve(kDocumentBytes + kLine.size() * 2);
        while (text.size() < kDocumentBytes)
            text += kLine;
        text += kAbsent + "\r\n" + kLine;
        memo = std::make_unique<platform::Memo>();
        memo->SetText(text);
    }
    return *memo;
}

void findAbsent(benchmark::State& state, bool matchCase, bool wholeWord)
{
    platform::Memo& memo = largeDocument();
    const std::string missing = "\xD5\xEB\xE5\xE1\xF3\xF8\xEA\xE0"; // Хлебушка, in no line
    for (auto _ : state) {
        memo.SetSelStart(0);
        benchmark::DoNotOptimize(memo.FindNext(missing, matchCase, wholeWord));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDocumentBytes));
}

void findNearTheEnd(benchmark::State& state)
{
    platform::Memo& memo = largeDocument();
    for (auto _ : state) {
        memo.SetSelStart(0);
        if (!memo.FindNext(kAbsent, false, true))
            state.SkipWithError("the word near the end was not found");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDocumentBytes));
}

} // namespace

BENCHMARK_CAPTURE(findAbsent, match_case, true, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(findAbsent, any_case, false, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(findAbsent, whole_word, false, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(findNearTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the editor is a widget
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
