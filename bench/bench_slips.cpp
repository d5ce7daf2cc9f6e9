// How well the spelling suggestions read back the slips of a typist used to
// another transliteration ("sh" typed as сх, "ya" as яа): 2,000 different
// words of real Russian prose (fortunes-ru, which the test command
// installs), each misspelt by those slips, and how often the word meant is
// the first suggestion and among the first three. Beside it, from the same
// run, the floor of one dictionary look-up per misspelt word.
//
// The slips are written out here on their own, not taken from the program.
// A word takes part when the dictionary knows it and its misspelling is
// marked; the counters say how many were passed over and why.
// TALVEX_PROSE_FOLDER names another folder of UTF-8 texts.

#include "spelling/SpellChecker.h"
#include "spelling/Words.h"
#include "text/recoding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kWords = 2000;

std::string W(std::string_view utf8) { return cyrillic::Utf8ToWindows(utf8); }
std::string U(std::string_view windows) { return cyrillic::WindowsToUtf8(windows); }

const char* ProseFolder() {
    const char* named = std::getenv("TALVEX_PROSE_FOLDER");
    return named != nullptr ? named : "/usr/share/games/fortunes/ru";
}

// The Cyrillic words (Windows-1251) of the prose, each once, in the order
// they first appear.
std::vector<std::string> ProseWords() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ProseFolder(), error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && !entry.is_symlink() && extension != ".dat" && extension != ".u8")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> words;
    std::set<std::string> seen;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream utf8;
        utf8 << in.rdbuf();
        const std::string text = W(utf8.str());
        for (const spelling::WordSpan& span : spelling::WordsOf(text)) {
            std::string word = text.substr(span.start, span.length);
            if (seen.insert(word).second)
                words.push_back(std::move(word));
        }
    }
    return words;
}

// The slips, in UTF-8: what Russian mode types for each letter when the
// typist spells it as another transliteration does. Where there are two,
// the word picks one of them for all its letters.
struct SlipWay {
    const char* letter;
    const char* first;
    const char* second;
};
const SlipWay kSlips[] = {
    {"ш", "сх", "сх"},     {"ч", "цх", "цх"},     {"ж", "зх", "зх"},     {"щ", "сцх", "схцх"},
    {"я", "яа", "йа"},     {"ю", "яу", "йу"},     {"ё", "яо", "йо"},     {"х", "кх", "кх"},
    {"ц", "тс", "тс"},     {"Ш", "Сх", "Сх"},     {"Ч", "Цх", "Цх"},     {"Ж", "Зх", "Зх"},
    {"Щ", "Сцх", "Схцх"},  {"Я", "Яа", "Йа"},     {"Ю", "Яу", "Йу"},     {"Ё", "Яо", "Йо"},
    {"Х", "Кх", "Кх"},     {"Ц", "Тс", "Тс"},
};

// The word as the typist misspells it, every letter with a slip slipped.
std::string Misspell(const std::string& word, bool second) {
    static const std::map<char, std::pair<std::string, std::string>> slips = [] {
        std::map<char, std::pair<std::string, std::string>> made;
        for (const SlipWay& way : kSlips)
            made[W(way.letter)[0]] = {W(way.first), W(way.second)};
        return made;
    }();
    std::string typed;
    for (const char c : word) {
        const auto found = slips.find(c);
        if (found == slips.end())
            typed.push_back(c);
        else
            typed += second ? found->second.second : found->second.first;
    }
    return typed;
}

struct Sample {
    std::vector<std::pair<std::string, std::string>> words; // meant, typed
    std::size_t unknown = 0;   // passed over: the dictionary lacks the word meant
    std::size_t unmarked = 0;  // passed over: the misspelling is a word too
};

const Sample& Misspelt() {
    static const Sample sample = [] {
        Sample made;
        std::vector<std::string> words = ProseWords();
        std::mt19937 random(20261217u);
        std::shuffle(words.begin(), words.end(), random);
        spelling::SpellChecker checker;
        for (const std::string& word : words) {
            if (made.words.size() == kWords)
                break;
            const std::string typed = Misspell(word, random() % 2 == 1);
            if (typed == word)
                continue;
            if (!checker.KnowsRussian(word))
                ++made.unknown;
            else if (!checker.IsMisspelt(typed))
                ++made.unmarked;
            else
                made.words.emplace_back(word, typed);
        }
        return made;
    }();
    return sample;
}

// The suggestions of each misspelt word, and where the word meant stands.
void SlipSuggestions(benchmark::State& state) {
    const Sample& sample = Misspelt();
    spelling::SpellChecker checker;
    std::size_t first = 0;
    std::size_t topThree = 0;
    std::vector<std::string> missed;
    for (auto _ : state) {
        first = topThree = 0;
        missed.clear();
        for (const auto& [meant, typed] : sample.words) {
            const std::vector<std::string> offered = checker.Suggestions(typed, 3);
            const auto at = std::find(offered.begin(), offered.end(), meant);
            first += at == offered.begin() && at != offered.end() ? 1 : 0;
            topThree += at != offered.end() ? 1 : 0;
            if (at == offered.end() && missed.size() < 20)
                missed.push_back(U(typed) + " -> " + (offered.empty() ? "(none)" : U(offered.front())) + " (" +
                                 U(meant) + ")");
        }
    }
    const double words = double(sample.words.size());
    state.counters["words"] = words;
    state.counters["first_%"] = words > 0 ? 100.0 * double(first) / words : 0;
    state.counters["top3_%"] = words > 0 ? 100.0 * double(topThree) / words : 0;
    state.counters["passed_unknown"] = double(sample.unknown);
    state.counters["passed_unmarked"] = double(sample.unmarked);
    state.counters["per_word"] = benchmark::Counter(words, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
    for (const std::string& miss : missed)
        std::fprintf(stderr, "  missed: %s\n", miss.c_str());
}

// Floor: one dictionary look-up of each misspelt word.
void FloorOneLookUp(benchmark::State& state) {
    const Sample& sample = Misspelt();
    spelling::SpellChecker checker;
    for (auto _ : state) {
        for (const auto& [meant, typed] : sample.words)
            benchmark::DoNotOptimize(checker.KnowsRussian(typed));
    }
    const double words = double(sample.words.size());
    state.counters["per_word"] =
        benchmark::Counter(words, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(SlipSuggestions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FloorOneLookUp)->Unit(benchmark::kMillisecond);
