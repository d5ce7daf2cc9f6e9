// Throughput of the whole-text conversions on a 100 MB document, next to the
// C library's CP1251 -> CP866 converter, a plain memcpy and the cost of a
// fresh result buffer as yardsticks. Every figure counts the document's bytes.
// The KOI8-R and UTF-8 recodings and Repair's decision run on 50 MB texts,
// each beside the C library's converter doing the same job.

#include "text/cyrillic.h"
#include "text/recoding.h"
#include "text/repair.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kDocumentSize = 100u * 1024 * 1024;

// Everyday Russian words (UTF-8 here for readability), with Ё/ё and the
// numero sign so that all of the letter range shows up.
const char* const kRussianWords[] = {
    "и", "в", "не", "на", "что", "он", "с", "как", "это", "по", "но", "они",
    "мы", "она", "к", "у", "же", "вы", "за", "бы", "только", "её", "ещё",
    "было", "сказал", "человек", "время", "жизнь", "день", "рука", "глаз",
    "дело", "щука", "площадь", "чашка", "шёл", "объявление", "подъезд",
    "съёмка", "юбилей", "яблоко", "экзамен", "цирк", "фонарь", "хорошо",
    "здравствуйте", "письмо", "улица", "дом", "№", "Москва", "Россия",
    "государственный", "вечер", "завтра", "бумага", "ёлка", "читать",
};

// Latin words, numbers and file names as they appear in Russian documents.
const char* const kAsciiWords[] = {
    "Windows", "DOS", "2024", "15:30", "e-mail", "OK", "PDF", "v1.2",
    "http://example.org", "ID-42", "x86", "USB",
};

std::string toWindows1251(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open UTF-8 -> CP1251");
        std::exit(1);
    }
    std::string out(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());
    char* outPtr = out.data();
    std::size_t inLeft = utf8.size();
    std::size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        std::perror("iconv UTF-8 -> CP1251");
        std::exit(1);
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Mixed text: sentences of mostly Russian words with some Latin ones,
// commas and full stops, lines of about a dozen words ending in CR LF and
// an empty line between paragraphs. Fixed random state: same text every run.
std::string makeDocument(std::size_t size)
{
    std::vector<std::string> russian;
    for (const char* word : kRussianWords)
        russian.push_back(toWindows1251(word));

    std::mt19937 random(20240501u);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };

    std::string text;
    text.reserve(size + 64);
    bool sentenceStart = true;
    int wordsOnLine = 0;
    while (text.size() < size) {
        std::string word = pick(10) == 0 ? kAsciiWords[pick(std::size(kAsciiWords))]
                                         : russian[pick(russian.size())];
        // Capitalise а..я to А..Я at the start of a sentence.
        if (sentenceStart && static_cast<unsigned char>(word[0]) >= 0xE0)
            word[0] = static_cast<char>(static_cast<unsigned char>(word[0]) - 0x20);
        text += word;
        sentenceStart = false;

        const std::size_t mark = pick(12);
        if (mark == 0) {
            text += '.';
            sentenceStart = true;
        } else if (mark == 1) {
            text += ',';
        }
        if (++wordsOnLine >= 10 + static_cast<int>(pick(6))) {
            text += "\r\n";
            if (pick(8) == 0)
                text += "\r\n";
            wordsOnLine = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(size);
    return text;
}

const std::string& document()
{
    static const std::string text = makeDocument(kDocumentSize);
    return text;
}

// Converts the whole buffer with iconv(3); every character of the document
// exists in both code pages, so a failure is a real error.
void iconvToDos(iconv_t cd, const std::string& in, std::string& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in.data());
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        std::perror("iconv CP1251 -> CP866");
        std::exit(1);
    }
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(document().size()));
}

void BM_RecodeToDos(benchmark::State& state)
{
    const std::string& text = document();
    std::string work = text;
    for (auto _ : state) {
        // Start each pass from the Windows text; the copy is not timed.
        state.PauseTiming();
        std::memcpy(work.data(), text.data(), text.size());
        state.ResumeTiming();
        cyrillic::Recode(work, true);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_Transliterate(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        std::string latin = cyrillic::Transliterate(text);
        benchmark::DoNotOptimize(latin.data());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

// Into one output buffer kept across passes, as the iconv yardstick does.
void BM_TransliterateReusedBuffer(benchmark::State& state)
{
    const std::string& text = document();
    std::string latin;
    for (auto _ : state) {
        cyrillic::Transliterate(text, latin);
        benchmark::DoNotOptimize(latin.data());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_IconvToDos(benchmark::State& state)
{
    const std::string& text = document();
    std::string out(text.size(), '\0');
    iconv_t cd = iconv_open("CP866", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no CP1251 -> CP866 converter");
        return;
    }
    // The yardstick must do the same job: same bytes as Recode.
    iconvToDos(cd, text, out);
    std::string recoded = text;
    cyrillic::Recode(recoded, true);
    if (out != recoded) {
        state.SkipWithError("iconv and Recode disagree on the document");
        iconv_close(cd);
        return;
    }
    for (auto _ : state) {
        iconvToDos(cd, text, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    setBytes(state);
}

// What any function returning a new string the size of the Latin text pays
// before it writes a useful byte: a fresh allocation whose pages are touched
// for the first time. The floor under Transliterate.
void BM_FreshResultBuffer(benchmark::State& state)
{
    const std::size_t latinSize = cyrillic::Transliterate(document()).size();
    for (auto _ : state) {
        std::string fresh(latinSize, 'x');
        benchmark::DoNotOptimize(fresh.data());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_Memcpy(benchmark::State& state)
{
    const std::string& text = document();
    std::string out(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

// ---------------------------------------------------------------------------
// KOI8-R and UTF-8 on 50 MB

constexpr std::size_t kRecodingSize = 50u * 1024 * 1024;

std::string iconvAll(const char* to, const char* from, const std::string& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
        std::exit(1);
    }
    std::string out(3 * in.size() + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        std::perror("iconv");
        std::exit(1);
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The first 50 MB of the Windows document, in Windows-1251, KOI8-R and UTF-8.
// KOI8-R has no numero sign, so it is written N here. The UTF-8 text is cut
// to 50 MB at a line end, so it holds fewer characters.
const std::string& windows50()
{
    static const std::string text = [] {
        std::string windows = document().substr(0, kRecodingSize);
        std::replace(windows.begin(), windows.end(), '\xB9', 'N');
        return windows;
    }();
    return text;
}

const std::string& koi850()
{
    static const std::string text = iconvAll("KOI8-R", "CP1251", windows50());
    return text;
}

const std::string& utf850()
{
    static const std::string text = [] {
        std::string utf8 = iconvAll("UTF-8", "CP1251", windows50());
        utf8.resize(utf8.rfind('\n', kRecodingSize) + 1);
        return utf8;
    }();
    return text;
}

void setBytes(benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(text.size()));
}

// Runs the C library's converter over `in` into a buffer kept across passes.
void iconvPasses(benchmark::State& state, const char* to, const char* from, const std::string& in,
                 const std::string& expected)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no such converter in iconv");
        return;
    }
    std::string out(in.size() + 16, '\0');
    std::size_t produced = 0;
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        char* outPtr = out.data();
        std::size_t inLeft = in.size();
        std::size_t outLeft = out.size();
        iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        produced = out.size() - outLeft;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    // The yardstick must do the same job.
    if (out.compare(0, produced, expected) != 0 || produced != expected.size())
        state.SkipWithError("iconv's result differs from ours");
    setBytes(state, in);
}

void BM_RecodeKoi8(benchmark::State& state)
{
    const std::string& text = koi850();
    std::string work = text;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), text.data(), text.size());
        state.ResumeTiming();
        cyrillic::RecodeKoi8(work.data(), work.size());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    if (work != windows50())
        state.SkipWithError("KOI8-R recoding did not give the Windows text");
    setBytes(state, text);
}

void BM_IconvKoi8ToWindows(benchmark::State& state)
{
    iconvPasses(state, "CP1251", "KOI8-R", koi850(), windows50());
}

void BM_Utf8ToWindows(benchmark::State& state)
{
    const std::string& text = utf850();
    std::string windows;
    for (auto _ : state) {
        windows = cyrillic::Utf8ToWindows(text);
        benchmark::DoNotOptimize(windows.data());
        benchmark::ClobberMemory();
    }
    if (windows != windows50().substr(0, windows.size()))
        state.SkipWithError("UTF-8 decoding did not give the Windows text");
    setBytes(state, text);
}

// Into one result buffer kept across passes, as the iconv yardstick does.
void BM_Utf8ToWindowsReusedBuffer(benchmark::State& state)
{
    const std::string& text = utf850();
    std::string windows;
    for (auto _ : state) {
        cyrillic::Utf8ToWindows(text, windows);
        benchmark::DoNotOptimize(windows.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, text);
}

void BM_IconvUtf8ToWindows(benchmark::State& state)
{
    iconvPasses(state, "CP1251", "UTF-8", utf850(), cyrillic::Utf8ToWindows(utf850()));
}

void BM_WindowsToUtf8(benchmark::State& state)
{
    const std::string& text = windows50();
    std::string utf8;
    for (auto _ : state) {
        utf8 = cyrillic::WindowsToUtf8(text);
        benchmark::DoNotOptimize(utf8.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, text);
}

void BM_WindowsToUtf8ReusedBuffer(benchmark::State& state)
{
    const std::string& text = windows50();
    std::string utf8;
    for (auto _ : state) {
        cyrillic::WindowsToUtf8(text, utf8);
        benchmark::DoNotOptimize(utf8.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, text);
}

void BM_IconvWindowsToUtf8(benchmark::State& state)
{
    const std::string& text = windows50();
    const std::string expected = cyrillic::WindowsToUtf8(text);
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    std::string out(3 * text.size(), '\0');
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(text.data());
        char* outPtr = out.data();
        std::size_t inLeft = text.size();
        std::size_t outLeft = out.size();
        iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    if (out.compare(0, expected.size(), expected) != 0)
        state.SkipWithError("iconv's result differs from ours");
    setBytes(state, text);
}

// The floor under every conversion that returns a new 50 MB string.
void BM_FreshResultBuffer50(benchmark::State& state)
{
    for (auto _ : state) {
        std::string fresh(windows50().size(), 'x');
        benchmark::DoNotOptimize(fresh.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, windows50());
}

void BM_Memcpy50(benchmark::State& state)
{
    const std::string& text = windows50();
    std::string out(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, text);
}

// Repair's decision on 50 MB of garbled text: it reads a bounded sample, so
// the time does not grow with the text. Argument: 0 UTF-8, 1 KOI8-R, 2 DOS.
void BM_ChooseRepair(benchmark::State& state)
{
    const std::string garbled = state.range(0) == 0 ? utf850()
        : state.range(0) == 1                        ? koi850()
                                                     : iconvAll("CP866", "CP1251", windows50());
    cyrillic::Repair repair;
    for (auto _ : state) {
        repair = cyrillic::ChooseRepair(garbled);
        benchmark::DoNotOptimize(repair);
    }
    const cyrillic::Recoding expected = state.range(0) == 0 ? cyrillic::Recoding::Utf8
        : state.range(0) == 1                                ? cyrillic::Recoding::Koi8
                                                             : cyrillic::Recoding::Dos;
    if (repair.steps != 1 || repair.recoding != expected)
        state.SkipWithError("Repair chose the wrong recoding");
    setBytes(state, garbled);
}

} // namespace

BENCHMARK(BM_RecodeKoi8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvKoi8ToWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToWindowsReusedBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvUtf8ToWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowsToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowsToUtf8ReusedBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvWindowsToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshResultBuffer50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseRepair)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RecodeToDos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transliterate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransliterateReusedBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvToDos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshResultBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
