// Throughput of the whole-text conversions on a 100 MB document, next to the
// C library's CP1251 -> CP866 converter, a plain memcpy and the cost of a
// fresh result buffer as yardsticks. Every figure counts the document's bytes.

#include "cyrillic.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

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

} // namespace

BENCHMARK(BM_RecodeToDos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transliterate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransliterateReusedBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvToDos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshResultBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
