// Convert To Russian on 1 MB of Latin text, beside its floors measured in the
// same run: Convert To Latin over the same prose, and a plain copy of the
// 1 MB. The text is real Russian prose (fortunes-ru, which the test command
// installs) written out by Convert To Latin; without it, a made-up text of
// a few hundred words stands in, and the labels say so.
//
// Then on 8 MB and 100 MB of words each met once, the worst case for the
// memory of words read: the time, and how far the process's peak memory
// grew during the conversion beyond the result it made (the text itself is
// there before). TALVEX_BENCH_DISTINCT_MB names other sizes (e.g. "8").

#include "spelling/SpellChecker.h"
#include "spelling/ToRussian.h"
#include "text/cyrillic.h"
#include "text/recoding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTextSize = 1024 * 1024;
constexpr const char* kProseFolder = "/usr/share/games/fortunes/ru";

// The fortunes' text in Windows-1251, file after file, or nothing.
std::string Prose() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kProseFolder, error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && !entry.is_symlink() && extension != ".dat" && extension != ".u8")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string prose;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream utf8;
        utf8 << in.rdbuf();
        prose += cyrillic::Utf8ToWindows(utf8.str());
    }
    return prose;
}

// Many distinct words, so that the converter's memory of words read does
// not make the made-up text cheaper than prose.
std::string MadeUpRussian() {
    const char* const stems[] = {"дом", "слов", "жизн", "человек", "щук", "площад", "объявлени", "счаст",
                                 "хорош", "цвет", "язык", "юност", "подъезд", "ёлк", "государств", "вечер"};
    const char* const endings[] = {"", "а", "у", "ом", "е", "ы", "и", "ами", "ях", "ой", "ью", "ей"};
    std::mt19937 random(20261216u);
    std::string text;
    std::size_t words = 0;
    while (text.size() < kTextSize) {
        text += cyrillic::Utf8ToWindows(stems[random() % std::size(stems)]);
        text += cyrillic::Utf8ToWindows(endings[random() % std::size(endings)]);
        text += ++words % 12 == 0 ? "\r\n" : " ";
    }
    return text;
}

struct Texts {
    bool prose = false;
    std::string russian; // the Cyrillic text that gives 1 MB in Latin
    std::string latin;   // 1 MB
};

const Texts& Document() {
    static const Texts texts = [] {
        Texts made;
        std::string source = Prose();
        made.prose = !source.empty();
        if (!made.prose)
            source = MadeUpRussian();
        // Take as much of the source as gives 1 MB of Latin text, at a line's end.
        std::size_t take = std::min(source.size(), kTextSize);
        while (cyrillic::Transliterate(std::string_view(source).substr(0, take)).size() > kTextSize)
            take = source.rfind('\n', take * 98 / 100) + 1;
        made.russian = source.substr(0, take);
        made.latin = cyrillic::Transliterate(made.russian);
        return made;
    }();
    return texts;
}

// Loading the dictionaries, which the first Convert To Russian of a run pays.
void LoadDictionaries(benchmark::State& state) {
    for (auto _ : state) {
        spelling::SpellChecker checker;
        benchmark::DoNotOptimize(checker.HasRussian());
    }
}

// The first Convert To Russian of a run, dictionaries loaded: every word is
// read afresh, and every look-up goes to the dictionary.
void ToRussianFirstTime(benchmark::State& state) {
    const Texts& texts = Document();
    for (auto _ : state) {
        state.PauseTiming();
        auto checker = std::make_unique<spelling::SpellChecker>();
        spelling::CheckerJudge judge(*checker);
        spelling::ToRussian toRussian(judge);
        state.ResumeTiming();
        benchmark::DoNotOptimize(toRussian.Convert(texts.latin));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(texts.latin.size()));
    state.SetLabel(texts.prose ? "fortunes-ru prose" : "made-up text (fortunes-ru missing)");
}

// Again on the same converter: the words are remembered.
void ToRussianAgain(benchmark::State& state) {
    const Texts& texts = Document();
    spelling::SpellChecker checker;
    spelling::CheckerJudge judge(checker);
    spelling::ToRussian toRussian(judge);
    toRussian.Convert(texts.latin);
    for (auto _ : state)
        benchmark::DoNotOptimize(toRussian.Convert(texts.latin));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(texts.latin.size()));
}

// Without dictionaries: the reading alone, every word a guess.
void ToRussianWithoutDictionaries(benchmark::State& state) {
    const Texts& texts = Document();
    const spelling::NoDictionaries none;
    for (auto _ : state) {
        spelling::ToRussian toRussian(none);
        benchmark::DoNotOptimize(toRussian.Convert(texts.latin));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(texts.latin.size()));
}

// Floor: the way there, Convert To Latin over the same prose.
void FloorConvertToLatin(benchmark::State& state) {
    const Texts& texts = Document();
    for (auto _ : state)
        benchmark::DoNotOptimize(cyrillic::Transliterate(texts.russian));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(texts.latin.size()));
}

// Floor: copying the 1 MB into a fresh string.
void FloorCopy(benchmark::State& state) {
    const Texts& texts = Document();
    for (auto _ : state) {
        std::string copy(texts.latin.size(), '\0');
        std::memcpy(copy.data(), texts.latin.data(), texts.latin.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(texts.latin.size()));
}

// Words each met once: the k-th word spells k in twenty syllables, so that
// they read like Latin words and none comes twice; lines of a dozen words.
std::string DistinctWords(std::size_t size) {
    const char* const syllables[] = {"ba", "ko", "shu", "zhi", "ya", "tse", "chu", "ve", "ni", "lo",
                                     "pra", "sky", "tel", "y", "e", "kh", "mo", "gu", "di", "ra"};
    std::string text;
    text.reserve(size + 64);
    for (std::size_t k = 1; text.size() < size; ++k) {
        for (std::size_t n = k; n > 0; n /= std::size(syllables))
            text += syllables[n % std::size(syllables)];
        text += k % 12 == 0 ? "\r\n" : " ";
    }
    return text;
}

// A line of /proc/self/status, in bytes ("VmHWM:", "VmRSS:").
std::int64_t StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(field)) * 1024;
    return -1;
}

// Starts the peak of resident memory afresh at what is resident now.
bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// Convert To Russian over `megabytes` MB of distinct words, with the
// dictionaries; the counters give the peak growth of resident memory
// during the call beside the size of the result.
void ToRussianDistinctWords(benchmark::State& state) {
    const std::size_t size = std::size_t(state.range(0)) * 1024 * 1024;
    const std::string latin = DistinctWords(size);
    spelling::SpellChecker checker;
    spelling::CheckerJudge judge(checker);
    double peakGrowth = 0;
    double result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spelling::ToRussian toRussian(judge);
        const bool reset = ResetPeakMemory();
        const std::int64_t before = StatusBytes("VmRSS:");
        state.ResumeTiming();
        const std::string russian = toRussian.Convert(latin);
        state.PauseTiming();
        const std::int64_t peak = StatusBytes("VmHWM:");
        if (!reset || before < 0 || peak < 0)
            state.SkipWithError("cannot read the peak of resident memory");
        peakGrowth = double(peak - before) / (1024 * 1024);
        result = double(russian.size()) / (1024 * 1024);
        state.ResumeTiming();
    }
    state.counters["peak_growth_MB"] = peakGrowth;
    state.counters["result_MB"] = result;
    state.counters["beyond_result_MB"] = peakGrowth - result;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(latin.size()));
}

// The sizes of the distinct-word cases, in MB.
std::vector<std::int64_t> DistinctSizes() {
    std::vector<std::int64_t> sizes;
    const char* named = std::getenv("TALVEX_BENCH_DISTINCT_MB");
    std::stringstream list(named ? named : "8 100");
    for (std::int64_t megabytes = 0; list >> megabytes;)
        sizes.push_back(megabytes);
    return sizes;
}

const bool distinctRegistered = [] {
    for (const std::int64_t megabytes : DistinctSizes())
        benchmark::RegisterBenchmark("ToRussianDistinctWords", ToRussianDistinctWords)
            ->Arg(megabytes)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    return true;
}();

} // namespace

BENCHMARK(LoadDictionaries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ToRussianFirstTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ToRussianAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(ToRussianWithoutDictionaries)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorConvertToLatin)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorCopy)->Unit(benchmark::kMillisecond);
