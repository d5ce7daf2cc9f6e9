// The UTF-8 decoder's three ways of stepping through a file (thirty-two
// bytes a step on processors with the wide vector registers, sixteen with a
// bit gather, one character at a time otherwise) give the same text, loss
// and break counts, and the text written by hand, wherever a character or
// a break falls: cut by a step, by a piece of the file or by a slice.

#include "BreakTally.h"
#include "text/recoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

using namespace cyrillic;

namespace {

// A piece of UTF-8 and what the decoder makes of it, written by hand.
struct Token {
    const char* name;
    std::string utf8;
    std::string windows;
    unsigned loss;
};

// Letters the fast steps take, the signs and letters they leave to the
// slow way, what Windows-1251 lacks, what is no UTF-8, and line breaks.
const std::vector<Token>& tokens()
{
    static const std::vector<Token> all = {
        {"zhe", "\xD0\xB6", "\xE6", 0},
        {"ya", "\xD1\x8F", "\xFF", 0},
        {"capital A", "\xD0\x90", "\xC0", 0},
        {"pe", "\xD0\xBF", "\xEF", 0},
        {"er", "\xD1\x80", "\xF0", 0},
        {"capital Yo", "\xD0\x81", "\xA8", 0},
        {"yo", "\xD1\x91", "\xB8", 0},
        {"short u", "\xD1\x9E", "\xA2", 0},
        {"capital Dje", "\xD0\x82", "\x80", 0},
        {"capital Ie with grave (lacking)", "\xD0\x80", "?", kLacking},
        {"guillemet", "\xC2\xAB", "\xAB", 0},
        {"em dash", "\xE2\x80\x94", "\x97", 0},
        {"numero", "\xE2\x84\x96", "\xB9", 0},
        {"euro", "\xE2\x82\xAC", "\x88", 0},
        {"U+0098", "\xC2\x98", "\x98", 0},
        {"yat (lacking)", "\xD1\xA3", "?", kLacking},
        {"CJK (lacking)", "\xE4\xB8\x96", "?", kLacking},
        {"beyond the first plane (lacking)", "\xF0\x9F\x98\x80", "?", kLacking},
        {"byte-order mark amid text (lacking)", "\xEF\xBB\xBF", "?", kLacking},
        {"overlong slash", "\xC0\xAF", "\xC0\xAF", kMalformed},
        {"overlong of three", "\xE0\x80\xAF", "\xE0\x80\xAF", kMalformed},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80", kMalformed},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80", kMalformed},
        {"lone continuation", "\x80", "\x80", kMalformed},
        {"lead then ASCII", "\xD0" "a", "\xD0" "a", kMalformed},
        {"lead then LF", "\xD1\n", "\xD1\r\n", kMalformed},
        {"two leads", "\xD0\xD1\x8F", "\xD0\xFF", kMalformed},
        {"LF", "\n", "\r\n", 0},
        {"CR LF", "\r\n", "\r\n", 0},
        {"lone CR", "\r", "\r\n", 0},
        {"CR CR LF", "\r\r\n", "\r\n\r\n", 0},
        {"LF LF", "\n\n", "\r\n\r\n", 0},
        {"LF CR", "\n\r", "\r\n\r\n", 0},
        {"ASCII", "a1,", "a1,", 0},
    };
    return all;
}

// UTF-8 with the text it decodes to, made of tokens side by side.
struct Sample {
    std::string utf8;
    std::string windows;
    unsigned loss = 0;

    void add(const Token& token)
    {
        utf8 += token.utf8;
        windows += token.windows;
        loss |= token.loss;
    }
    void add(const char* utf8Bytes, const char* windowsBytes)
    {
        utf8 += utf8Bytes;
        windows += windowsBytes;
    }
};

// Russian prose the fast steps take whole, of exactly `bytes` bytes:
// letters, Ё ё, blanks and a line break now and then, its pattern of
// letters begun at `firstLetter` so that samples differ.
void addProse(Sample& sample, std::size_t bytes, std::size_t firstLetter)
{
    const std::size_t end = sample.utf8.size() + bytes;
    for (std::size_t n = firstLetter; sample.utf8.size() + 2 <= end; ++n) {
        switch (n % 23) {
        case 5: case 11: sample.add(" ", " "); break;
        case 17: sample.add("\xD1\x91", "\xB8"); break;  // ё
        case 19: sample.add("\xD0\x81", "\xA8"); break;  // Ё
        case 21: sample.add("\xD0\x9F", "\xCF"); break;  // П
        default: sample.add(n % 3 ? "\xD0\xB0" : "\xD1\x8C", n % 3 ? "\xE0" : "\xFC"); // а ь
        }
        if (n % 97 == 96 && sample.utf8.size() < end)
            sample.add("\n", "\r\n");
    }
    while (sample.utf8.size() < end)
        sample.add(".", ".");
}

enum class Steps { Best, Sixteen, Portable };
constexpr Steps kAllSteps[] = {Steps::Best, Steps::Sixteen, Steps::Portable};

const char* nameOf(Steps steps)
{
    return steps == Steps::Best ? "best" : steps == Steps::Sixteen ? "sixteen" : "portable";
}

struct Decoded {
    std::string text;
    unsigned loss = 0;
    BreakTally breaks;
};

// The bytes given to the decoder as a file reader gives them, in pieces
// ending at `cuts`; what a piece leaves comes again before the next.
Decoded decode(const std::string& utf8, Steps steps, const std::vector<std::size_t>& cuts = {})
{
    Utf8Decoder decoder;
    if (steps == Steps::Sixteen)
        decoder.UseSixteen();
    if (steps == Steps::Portable)
        decoder.UsePortable();
    Decoded decoded;
    std::string pending;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t to = k < cuts.size() ? cuts[k] : utf8.size();
        pending += utf8.substr(from, to - from);
        from = to;
        const std::size_t used = decoder.Decode(pending, k == cuts.size(), decoded.text);
        pending.erase(0, used);
    }
    decoded.loss = decoder.Loss();
    decoded.breaks = decoder.Breaks();
    return decoded;
}

// The decoded text, loss and breaks are what the sample says.
void expectDecodes(const Sample& sample, Steps steps, const std::vector<std::size_t>& cuts = {})
{
    const Decoded decoded = decode(sample.utf8, steps, cuts);
    SCOPED_TRACE(nameOf(steps));
    EXPECT_EQ(decoded.loss, sample.loss);
    const BreakTally expected = testsupport::breakTallyOf(sample.utf8);
    EXPECT_EQ(decoded.breaks.pairs, expected.pairs);
    EXPECT_EQ(decoded.breaks.loneLf, expected.loneLf);
    EXPECT_EQ(decoded.breaks.loneCr, expected.loneCr);
    // The first difference, not the whole text.
    std::size_t at = 0;
    while (at < decoded.text.size() && at < sample.windows.size() && decoded.text[at] == sample.windows[at])
        ++at;
    EXPECT_EQ(decoded.text.size(), sample.windows.size());
    EXPECT_EQ(at, sample.windows.size()) << "first difference at " << at;
}

} // namespace

// On an x86-64 processor with the wide vector registers, the decoder uses
// them: the tables below then check the thirty-two-byte steps.
TEST(Utf8Steps, TheWideStepsAreUsedWhereTheProcessorHasThem)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    EXPECT_EQ(Utf8Decoder::Wide(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"));
#else
    EXPECT_FALSE(Utf8Decoder::Wide());
#endif
    if (!Utf8Decoder::Wide())
        GTEST_SKIP() << "this processor decodes sixteen bytes a step at most";
}

// Each token at every offset across two steps of thirty-two bytes (so
// across every edge of a step, a letter's lead last of a step among them),
// amid prose, with the file cut into pieces just around it.
TEST(Utf8Steps, EachTokenAtEveryOffsetOfAStep)
{
    for (const Token& token : tokens()) {
        SCOPED_TRACE(token.name);
        for (std::size_t offset = 0; offset <= 70; ++offset) {
            SCOPED_TRACE(testing::Message() << "at " << offset);
            Sample sample;
            addProse(sample, offset, offset);
            sample.add(token);
            addProse(sample, 100, 3);
            for (const Steps steps : kAllSteps) {
                expectDecodes(sample, steps);
                for (std::size_t cut = offset == 0 ? 0 : offset - 1; cut <= offset + token.utf8.size(); ++cut)
                    expectDecodes(sample, steps, {cut});
            }
            if (testing::Test::HasFailure())
                return;
        }
    }
}

// Two tokens side by side, each pair, at offsets around a step's end: a
// break or a slow character right after another, or right after a letter
// whose lead ends a step.
TEST(Utf8Steps, PairsOfTokensAroundTheEndOfAStep)
{
    for (const Token& first : tokens())
        for (const Token& second : tokens()) {
            // A CR and an LF side by side are one break, not the two tokens'.
            if (first.utf8.back() == '\r' && second.utf8.front() == '\n')
                continue;
            for (std::size_t offset = 26; offset <= 34; ++offset) {
                Sample sample;
                addProse(sample, offset, 1);
                sample.add(first);
                sample.add(second);
                addProse(sample, 70, 2);
                SCOPED_TRACE(testing::Message() << first.name << ", " << second.name << " at " << offset);
                for (const Steps steps : kAllSteps)
                    expectDecodes(sample, steps);
                if (testing::Test::HasFailure())
                    return;
            }
        }
}

// Lines shorter than a step, several breaks in one: each LF made CR LF.
TEST(Utf8Steps, ManyBreaksInOneStep)
{
    const char* const lines[][2] = {
        {"\xD0\xB6\n\xD1\x8F\n", "\xE6\r\n\xFF\r\n"},
        {"\n\n\n\n\n\n\n\n\n", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
        {"\xD0\x90\xD0\x91\xD0\x92\n", "\xC0\xC1\xC2\r\n"},
        {"ab\r\ncd\r\n\xD1\x91\r\n", "ab\r\ncd\r\n\xB8\r\n"},
        {"\xD0\xB6\r\n\n", "\xE6\r\n\r\n"},
        {"12345678\n", "12345678\r\n"},
    };
    for (std::size_t repeat = 1; repeat <= 12; ++repeat)
        for (const auto& line : lines) {
            Sample sample;
            addProse(sample, repeat, repeat);
            for (std::size_t k = 0; k < repeat; ++k)
                sample.add(line[0], line[1]);
            addProse(sample, 40, 0);
            SCOPED_TRACE(testing::Message() << "line " << (&line - lines) << " x " << repeat);
            for (const Steps steps : kAllSteps)
                expectDecodes(sample, steps);
        }
}

// A token where the decoder divides its work on a long file: at the end of
// a slice it decodes in the cache, at the middle of one (where its two
// halves meet), and at the end of the bytes; the file given whole and in
// pieces of odd sizes.
TEST(Utf8Steps, TokensAtSlicesAndTheirMiddles)
{
    const std::size_t slice = 64 * 1024;
    const std::size_t places[] = {slice / 2 - 33, slice / 2 - 2, slice / 2 - 1, slice / 2, slice / 2 + 1,
                                  slice - 33,     slice - 3,     slice - 2,     slice - 1, slice,
                                  slice + 1,      2 * slice - 1};
    // One token of each kind: the slices are long.
    const std::string kinds[] = {"yo", "short u", "em dash", "beyond the first plane (lacking)", "surrogate",
                                 "lead then LF", "LF", "CR LF", "lone CR", "CR CR LF"};
    std::size_t tried = 0;
    for (const Token& token : tokens()) {
        if (std::find(std::begin(kinds), std::end(kinds), token.name) == std::end(kinds))
            continue;
        ++tried;
        for (const std::size_t place : places) {
            Sample sample;
            addProse(sample, place, place);
            sample.add(token);
            addProse(sample, 2 * slice + 100 - place, 5);
            SCOPED_TRACE(testing::Message() << token.name << " at " << place);
            std::vector<std::size_t> odd;
            for (std::size_t at = 4093; at < sample.utf8.size(); at += 4093 + at % 7)
                odd.push_back(at);
            for (const Steps steps : kAllSteps) {
                expectDecodes(sample, steps);
                expectDecodes(sample, steps, odd);
            }
            if (testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_EQ(tried, std::size(kinds));
}

// The bytes end inside a character, on a CR, or after a letter's lead.
TEST(Utf8Steps, TheEndOfTheBytes)
{
    const char* const ends[][2] = {
        {"\xD0", "\xD0"},
        {"\xE2\x80", "\xE2\x80"},
        {"\xF0\x9F\x98", "\xF0\x9F\x98"},
    };
    for (std::size_t offset = 0; offset <= 40; ++offset) {
        for (const auto& end : ends) {
            Sample sample;
            addProse(sample, offset, offset);
            sample.add(end[0], end[1]);
            sample.loss = kMalformed;
            SCOPED_TRACE(testing::Message() << "cut character after " << offset);
            for (const Steps steps : kAllSteps)
                expectDecodes(sample, steps);
        }
        Sample sample;
        addProse(sample, offset, offset);
        sample.add("\r", "\r\n");
        SCOPED_TRACE(testing::Message() << "CR last after " << offset);
        for (const Steps steps : kAllSteps) {
            expectDecodes(sample, steps);
            expectDecodes(sample, steps, {sample.utf8.size() - 1});
        }
    }
}

// Long random mixes of every token, all three ways, whole and in pieces.
TEST(Utf8Steps, RandomMixesOfTokens)
{
    std::uint64_t state = 2026;
    const auto next = [&state](std::size_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>(state >> 33) % bound;
    };
    for (int round = 0; round < 40; ++round) {
        Sample sample;
        sample.add("\xD0\xB6", "\xE6");
        // Mostly prose, so that the fast steps run between the others.
        while (sample.utf8.size() < 20000) {
            const Token& token = tokens()[next(tokens().size())];
            // A CR and an LF side by side are one break, not the two tokens'.
            const bool joins = sample.utf8.back() == '\r' && token.utf8.front() == '\n';
            if (next(4) == 0 && !joins)
                sample.add(token);
            else
                addProse(sample, next(80), next(100));
        }
        std::vector<std::size_t> cuts;
        for (std::size_t at = next(50) + 1; at < sample.utf8.size(); at += next(3000) + 1)
            cuts.push_back(at);
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (const Steps steps : kAllSteps) {
            expectDecodes(sample, steps);
            expectDecodes(sample, steps, cuts);
        }
        if (testing::Test::HasFailure())
            return;
    }
}
