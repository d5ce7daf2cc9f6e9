// Tests of the byte search: the case and word tables against the C library's
// own idea of Windows-1251 letters, a table of searches as the editor's Find
// Next makes them, and random searches against a plain reference search.

#include "engine/ByteClasses.h"
#include "engine/ByteSearch.h"
#include "engine/TextBuffer.h"

#include "ByteStrings.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <cwctype>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using engine::FindBackward;
using engine::FindForward;
using engine::IsMatchAt;
using engine::ReplaceEveryMatch;
using engine::FoldCase;
using engine::IsWordByte;
using testsupport::Converter;
using testsupport::hex;

namespace {

// What the searches here answer when nothing matches. One row of the forward table also passes it
// as the start, as the largest offset there is.
constexpr size_t npos = std::string_view::npos;

// What FoldCase and IsWordByte should say, worked out from the character each
// byte stands for and the C library's Unicode classes.
struct OracleTables {
    // While this is false both tables below are still all zero, so tests that read them assert it
    // first. Otherwise every byte would seem to fold to 0.
    bool usable = false; // the converters and the locale were all there
    int characters = 0;  // bytes that stand for a character
    // Bytes without a character get themselves here, not 0.
    std::array<unsigned char, 256> fold{};
    // Starts all false, so a byte skipped for having no character is no word byte.
    std::array<bool, 256> word{};
};

// Takes each byte to its wide character, asks the C library for its class and its small form, and
// brings the small form back to a byte. It changes the locale of the whole process while it runs
// and puts the old one back. When setlocale fails it leaves the locale as it was, so the early
// return has nothing to restore.
OracleTables deriveOracleTables()
{
    OracleTables tables;
    Converter toWide("WCHAR_T", "CP1251");
    Converter fromWide("CP1251", "WCHAR_T");
    // With a null name setlocale only reports the current locale. Its string may be overwritten by
    // the next call, so it is copied before the locale is changed.
    const std::string previousLocale = std::setlocale(LC_ALL, nullptr);
    if (!toWide.available() || !fromWide.available() || !std::setlocale(LC_ALL, "C.UTF-8"))
        return tables;
    tables.usable = true;
    for (int b = 0; b < 256; ++b) {
        // Set before the conversions, so that a byte with no character, or with a small form that
        // has no byte of its own, folds to itself.
        tables.fold[b] = static_cast<unsigned char>(b);
        const std::optional<std::string> wideBytes = toWide(std::string(1, static_cast<char>(b)));
        wchar_t wide = 0;
        if (!wideBytes || wideBytes->size() != sizeof wide)
            continue; // no character: no letter, folds to itself
        // Copied rather than read through a cast pointer, since the converter's bytes need not be
        // aligned for a wchar_t.
        std::memcpy(&wide, wideBytes->data(), sizeof wide);
        ++tables.characters;
        // Word bytes: Latin and Cyrillic letters, digits and the underscore.
        const bool latinOrCyrillic = wide < 0x80 || (wide >= 0x400 && wide <= 0x4FF);
        // The range test takes out letters of other scripts: B5 is U+00B5, between 0x80 and 0x400,
        // so it is no word byte even where iswalnum calls it a letter. E5 is U+0435 and passes.
        // The underscore is not alphanumeric and has to be let in by itself.
        tables.word[b] = (std::iswalnum(static_cast<wint_t>(wide)) != 0 && latinOrCyrillic) || wide == L'_';
        const wchar_t lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wide)));
        const std::optional<std::string> lowerByte
            = fromWide(std::string_view(reinterpret_cast<const char*>(&lower), sizeof lower));
        // The conversion can give nothing, and then the byte keeps the identity set above.
        if (lowerByte && lowerByte->size() == 1)
            tables.fold[b] = static_cast<unsigned char>((*lowerByte)[0]);
    }
    // The locale is shared by the whole process, so later tests would otherwise run under C.UTF-8.
    std::setlocale(LC_ALL, previousLocale.c_str());
    return tables;
}

// Tests that look bytes up here must first assert that it is usable. The reference functions below
// read it without checking.
const OracleTables& oracle()
{
    // Worked out on the first call and then kept, so the locale is switched once in a run, not
    // once for each test.
    static const OracleTables tables = deriveOracleTables();
    return tables;
}

// ---- The tables --------------------------------------------------------------

TEST(ByteSearchTables, OracleIsAvailable)
{
    // An assertion rather than a skip: a machine without the converter or the locale fails here
    // with a message that says what is missing.
    ASSERT_TRUE(oracle().usable) << "iconv CP1251 <-> WCHAR_T or the C.UTF-8 locale is missing";
    EXPECT_EQ(oracle().characters, 255); // all but 98
}

TEST(ByteSearchTables, FoldCaseAgreesWithTheCLibrary)
{
    ASSERT_TRUE(oracle().usable);
    for (int b = 0; b < 256; ++b) {
        // Both sides are made int so that a failure prints numbers, not raw characters that may
        // not be printable.
        EXPECT_EQ(int(FoldCase(static_cast<unsigned char>(b))), int(oracle().fold[b]))
            << "byte " << hex(std::string(1, static_cast<char>(b)));
    }
}

TEST(ByteSearchTables, IsWordByteAgreesWithTheCLibrary)
{
    ASSERT_TRUE(oracle().usable);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(IsWordByte(static_cast<unsigned char>(b)), oracle().word[b])
            << "byte " << hex(std::string(1, static_cast<char>(b)));
    }
}

// Both bytes are written out because the distance between them is not the same for all letters.
struct LetterPair {
    unsigned char capital;
    unsigned char small;
};

// Every capital and small letter pair of Windows-1251.
std::vector<LetterPair> letterPairs()
{
    // These fifteen pairs follow no common step: 80 to 90 is 0x10 apart, 81 to 83 is 2, and B2 to
    // B3 is 1. Together with the 32 Cyrillic and 26 Latin pairs added below there are 73.
    std::vector<LetterPair> pairs = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
        {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
        {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
    };
    // The Cyrillic capitals C0 to DF have their small letters 0x20 higher, at E0 to FF.
    for (int b = 0xC0; b <= 0xDF; ++b)
        pairs.push_back({static_cast<unsigned char>(b), static_cast<unsigned char>(b + 0x20)});
    // ASCII has the same step of 0x20: 'A' is 41 and 'a' is 61.
    for (int b = 'A'; b <= 'Z'; ++b)
        pairs.push_back({static_cast<unsigned char>(b), static_cast<unsigned char>(b + 0x20)});
    return pairs;
}

// Checks the tables against pairs written by hand, so it needs neither the converters nor the
// locale of the oracle.
TEST(ByteSearchTables, CapitalsFoldToTheirSmallLetters)
{
    for (const LetterPair& pair : letterPairs()) {
        // A view of exactly one byte. The length is given because the byte has no zero after it.
        SCOPED_TRACE(hex({reinterpret_cast<const char*>(&pair.capital), 1}));
        EXPECT_EQ(int(FoldCase(pair.capital)), int(pair.small));
        // Folding a small letter must change nothing, or a pattern and a text that are both
        // already small could stop matching.
        EXPECT_EQ(int(FoldCase(pair.small)), int(pair.small));
        EXPECT_TRUE(IsWordByte(pair.capital));
        EXPECT_TRUE(IsWordByte(pair.small));
    }
}

TEST(ByteSearchTables, SignsAreNoLettersAndKeepTheirByte)
{
    // No-break space, numero, soft hyphen, the unused 98, euro, section,
    // degree, guillemets, dashes, space.
    for (unsigned char b : {0xA0, 0xB9, 0xAD, 0x98, 0x88, 0xA7, 0xB0, 0xAB, 0xBB, 0x96, 0x97, 0x20}) {
        SCOPED_TRACE(hex({reinterpret_cast<const char*>(&b), 1}));
        EXPECT_FALSE(IsWordByte(b));
        EXPECT_EQ(int(FoldCase(b)), int(b));
    }
    // The micro sign is a letter to Unicode, but of no word this editor
    // knows: it stands beside numbers, as in 10µm.
    EXPECT_FALSE(IsWordByte(0xB5));
    // The byte keeps its value although Unicode has a capital for the sign, the Greek Mu, which
    // has no byte in this code page.
    EXPECT_EQ(int(FoldCase(0xB5)), 0xB5);
    // The underscore joins words, as in file_name.
    EXPECT_TRUE(IsWordByte(0x5F));
    EXPECT_EQ(int(FoldCase(0x5F)), 0x5F);
}

// ---- Searches ----------------------------------------------------------------

TEST(FindForward, EveryLetterPairMatchesBothWays)
{
    for (const LetterPair& pair : letterPairs()) {
        const std::string capital(1, static_cast<char>(pair.capital));
        const std::string small(1, static_cast<char>(pair.small));
        SCOPED_TRACE(hex(capital + small));
        // The dash before the letter puts the match at 1, so an answer of 0 given for the wrong
        // reason would be noticed.
        EXPECT_EQ(FindForward("-" + small, 0, capital, false, false), 1u);
        EXPECT_EQ(FindForward("-" + capital, 0, small, false, false), 1u);
        // With case matched the same letter in its other case is no match, and the one other byte
        // is the dash.
        EXPECT_EQ(FindForward("-" + small, 0, capital, true, false), npos);
        EXPECT_EQ(FindForward("-" + capital, 0, small, true, false), npos);
        // Two letters in swapped cases match in any case, and the dashes on both sides are no word
        // bytes, so the match also counts as a whole word.
        EXPECT_EQ(FindForward("-" + capital + small + "-", 0, small + capital, false, true), 1u);
        // At 1 the case is wrong. At 2 the capital fits, but the small letter would have to lie
        // past the end of the text, so nothing is found.
        EXPECT_EQ(FindForward("-" + small + capital, 0, capital + small, true, false), npos);
    }
}

// One row of the tables for both directions. The two lists share this type and differ in what
// `from` and `expected` mean.
struct SearchCase {
    const char* name;
    // Where a letter such as a or b follows a \x escape, the rows break the literal in two. In one
    // literal the compiler would read that letter as a further hex digit of the escape.
    std::string text;
    // Downwards this is the first offset at which a match may start. Upwards it is the offset by
    // which the match must have ended.
    size_t from;
    std::string pattern;
    bool matchCase;
    bool wholeWord;
    // The offset in bytes of the match's first byte, with CR and LF counted as one each, or npos.
    // In "a\r\nbc\r\nbc" the second "bc" is at 7.
    size_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SearchCase. The texts are printed in hex because Windows-1251 bytes would come out garbled on a
// UTF-8 terminal.
void PrintTo(const SearchCase& c, std::ostream* out)
{
    *out << c.name << ": text " << hex(c.text) << " from " << c.from << " pattern " << hex(c.pattern)
         << (c.matchCase ? " match case" : " any case") << (c.wholeWord ? " whole word" : "");
}

// 37 is two blocks of sixteen and 5 bytes more, so what follows does not start on a block's edge.
// It must be defined before the tables that append to it, since objects in one source file are
// initialised in the order of their definition. Rows count on its length: in "near misses before
// the match" seven bytes follow it, which puts the match at 44.
const std::string kFill(37, '.'); // puts what follows past the first blocks of sixteen

// Cyrillic in Windows-1251: "ель" E5 EB FC, "Ель" C5 EB FC, "ЕЛЬ" C5 CB DC.
const SearchCase kSearchCases[] = {
    // Case
    {"capitals find small letters", "x \xE5\xEB\xFC", 0, "\xC5\xCB\xDC", false, false, 2},
    {"small letters find capitals", "\xC5\xCB\xDC", 0, "\xE5\xEB\xFC", false, false, 0},
    {"match case passes other cases", "\xC5\xEB\xFC \xC5\xCB\xDC \xE5\xEB\xFC", 0, "\xE5\xEB\xFC", true, false, 8},
    {"match case, capital first", "\xE5\xEB\xFC \xC5\xEB\xFC", 0, "\xC5\xEB\xFC", true, false, 4},
    {"latin any case", "say HeLLo", 0, "hello", false, false, 4},
    {"latin match case", "say HeLLo", 0, "hello", true, false, npos},
    {"yo is not ye", "\xE5\xB8", 0, "\xE5\xE5", false, false, npos},
    {"capital yo finds small yo", "\xE5\xB8", 0, "\xA8", false, false, 1},
    {"latin a is not cyrillic a", "a\xE0", 0, "\xC0", false, false, 1},
    {"bytes that are no letters", "a\x98\xA0\x88" "b", 0, "\x98\xA0\x88", true, false, 1},
    {"signs have no other case", "\xB9\xA7", 0, "\xB9\xA7", false, false, 0},
    // Whole words
    {"whole word passes a longer word", "\xE5\xEB\xFC\xED\xE8\xEA \xE5\xEB\xFC", 0, "\xE5\xEB\xFC", false, true, 7},
    {"whole word: a letter before", "\xE4\xE5\xEB\xFC (\xE5\xEB\xFC)", 0, "\xE5\xEB\xFC", false, true, 6},
    {"whole word: a digit after", "\xE5\xEB\xFC" "1 \xE5\xEB\xFC", 0, "\xE5\xEB\xFC", false, true, 5},
    {"whole word: a digit before", "2ab ab", 0, "ab", true, true, 4},
    {"whole word, any case", "\xC5\xCB\xDC\xED\xE8\xEA \xC5\xEB\xFC", 0, "\xE5\xEB\xFC", false, true, 7},
    {"whole word after a part match", "aaa aa", 0, "aa", false, true, 4},
    {"whole word after a cyrillic part match", "\xE0\xE0\xE0 \xE0\xE0", 0, "\xE0\xE0", false, true, 4},
    {"whole word at the end of a line", "\xE5\xEB\xFC\xE5\r\n\xE5\xEB\xFC\r\nz", 0, "\xE5\xEB\xFC", false, true, 6},
    {"whole word between line breaks", "x\r\nab\r\n", 0, "ab", false, true, 3},
    {"whole word between punctuation", "ab,(ab).", 1, "ab", false, true, 4},
    {"underscore joins a word", "_ab_ ab", 0, "ab", false, true, 5},
    {"no-break space is no letter", "a\xA0" "bb", 0, "bb", false, true, 2},
    {"numero is no letter", "ab\xB9", 0, "ab", false, true, 0},
    {"soft hyphen is no letter", "ab\xAD" "cd", 0, "ab", false, true, 0},
    {"98 is no letter", "\x98" "ab", 0, "ab", false, true, 1},
    {"micro sign is no word letter", "\xB5" "ab ab", 0, "ab", false, true, 1},
    {"a ukrainian letter after", "ab\xBF ab", 0, "ab", false, true, 4},
    {"a serbian capital before", "\x80" "ab ab", 0, "ab", false, true, 4},
    {"the byte before from counts", "xab ab", 1, "ab", false, true, 4},
    {"a pattern edged with signs still needs no letter around", "x(a) (a)", 0, "(a", false, true, 5},
    {"whole word at the very end", "ab ab", 1, "ab", true, true, 3},
    {"whole word: nothing fits", "abc cab", 0, "ab", false, true, npos},
    // Spaces
    {"space finds a no-break space", "a\xA0" "b", 0, "a b", true, false, 0},
    {"space finds a no-break space, any case", "A\xA0" "B", 0, "a b", false, false, 0},
    {"no-break space finds a space", "a\xA0" "b a b", 2, "a\xA0" "b", true, false, 4},
    {"no-break space finds a space, any case", "xA B", 0, "a\xA0" "b", false, false, 1},
    {"space alone finds a no-break space", "ab\xA0", 0, " ", true, false, 2},
    {"no-break space alone finds a space", "ab ", 0, "\xA0", false, false, 2},
    {"space is no other sign", "a\t\r\nb", 0, " ", false, false, npos},
    {"pattern starting with a space", "ab\xA0\xE5 \xE5", 0, " \xC5", false, false, 2},
    // Where the search starts and ends
    {"from the caret", "ab ab", 1, "ab", false, false, 3},
    {"from inside a match", "abab", 1, "ab", false, false, 2},
    {"overlapping matches", "aaa", 1, "aa", false, false, 1},
    {"no wrapping round", "ab ab", 4, "ab", false, false, npos},
    {"from the end", "ab", 2, "ab", false, false, npos},
    {"from beyond the end", "ab", 3, "b", false, false, npos},
    {"far beyond the end", "ab", npos, "b", false, false, npos},
    {"a match at the very end", "xxab", 0, "ab", false, false, 2},
    {"a match is the whole text", "ab", 0, "AB", false, false, 0},
    {"from the start of the last match", "xxab", 2, "ab", true, false, 2},
    {"pattern longer than the text", "ab", 0, "abc", false, false, npos},
    {"pattern longer than the rest", "abab", 3, "ab", false, false, npos},
    {"empty text", "", 0, "a", false, false, npos},
    {"not there", "abc", 0, "abd", false, false, npos},
    {"offsets count CR LF", "a\r\nbc\r\nbc", 4, "bc", false, false, 7},
    // Patterns that never match
    {"empty pattern", "abc", 0, "", false, false, npos},
    {"empty pattern in empty text", "", 0, "", true, true, npos},
    {"line break in the pattern", "a\r\nb", 0, "a\r\nb", false, false, npos},
    {"lone CR in the pattern", "a\rb", 0, "a\r", true, false, npos},
    {"lone LF in the pattern", "\n", 0, "\n", true, false, npos},
    // Longer texts, where blocks of positions are looked at together
    {"far in", kFill + "\xC5\xEB\xFC" + kFill, 0, "\xE5\xCB\xDC", false, false, 37},
    {"far in, match case", kFill + "\xE5\xEB\xFC.\xC5\xEB\xFC" + kFill, 0, "\xC5\xEB\xFC", true, false, 41},
    {"near misses before the match", kFill + "ax aax ab", 0, "ab", false, false, 44},
    {"many first bytes, one match", std::string(40, 'a') + "b", 0, "AB", false, false, 39},
    {"the last position of a long text", kFill + kFill + "\xE0\xE1", 3, "\xC0\xC1", false, false, 74},
    {"whole word far in", kFill + "ab1 ab2 (ab)", 0, "ab", true, true, 46},
    {"spaces far in", kFill + "a \xA0 b", 0, "\xA0\xA0", true, false, 38},
    {"from far in", "ab" + kFill + "ab" + kFill, 1, "ab", false, false, 39},
    {"a run of one letter before the match", std::string(40, '\xE0') + "\xE1\xE0", 0, "\xC0\xC1\xC0", false, false, 39},
    {"a run of spaces before the match", std::string(40, ' ') + "x\xA0", 0, "\xA0x ", true, false, 39},
    {"a run of one letter, match absent", std::string(60, '\xE0'), 0, "\xE0\xE0\xE1\xE0", false, false, npos},
    {"absent from a long text", kFill + kFill + kFill, 0, "..,", false, false, npos},
};

// Holds no state of its own. It exists so that each row of the table runs and is reported as a
// test by itself.
class FindForwardCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindForwardCases, FindsTheFirstMatchFromTheStart)
{
    const SearchCase& c = GetParam();
    // Each row is one call. For "aaa aa" with "aa" as a whole word, the starts 0 and 1 both have a
    // letter beside them, so the answer is 4.
    EXPECT_EQ(FindForward(c.text, c.from, c.pattern, c.matchCase, c.wholeWord), c.expected);
}

// GoogleTest takes only letters, digits and underscores in these names, and no name twice. Each
// run of other characters becomes one underscore, and the row's index in front keeps the names
// apart: the first row is "0_capitals_find_small_letters".
std::string caseName(const ::testing::TestParamInfo<SearchCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        // The cast is needed because isalnum is undefined for negative values other than EOF, and
        // a plain char may be negative.
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Table, FindForwardCases, ::testing::ValuesIn(kSearchCases), caseName);

// Upwards: the last match that ends at or before `from`.
const SearchCase kBackwardCases[] = {
    {"the match just before", "ab ab", 5, "ab", false, false, 3},
    {"a match ending at the caret", "ab ab", 2, "ab", false, false, 0},
    {"a match across the caret is passed", "ab ab", 4, "ab", false, false, 0},
    {"nothing before", "xab", 2, "ab", false, false, npos},
    {"from the start", "ab", 0, "ab", false, false, npos},
    {"from beyond the end", "ab", 9, "AB", false, false, 0},
    {"overlapping: the last start that fits", "aaaa", 4, "aa", false, false, 2},
    {"overlapping, one shorter", "aaaa", 3, "aa", false, false, 1},
    {"case", "\xC5\xEB\xFC \xE5\xEB\xFC \xC5\xCB\xDC", 11, "\xE5\xEB\xFC", false, false, 8},
    {"match case", "\xC5\xEB\xFC \xE5\xEB\xFC \xC5\xCB\xDC", 11, "\xE5\xEB\xFC", true, false, 4},
    {"whole word passes a longer word", "ab abc", 6, "ab", false, true, 0},
    {"whole word: the byte after counts", "ab abc", 5, "ab", false, true, 0},
    {"space finds a no-break space", "a\xA0" "b a b", 3, "a b", true, false, 0},
    {"offsets count CR LF", "bc\r\nbc\r\nx", 8, "BC", false, false, 4},
    {"empty pattern", "abc", 3, "", false, false, npos},
    {"line break in the pattern", "a\r\nb", 4, "a\r\nb", false, false, npos},
    {"far in, blocks of sixteen", kFill + "ab" + kFill + "ab" + kFill, 200, "AB", false, false, 76},
    {"far in, only the first", "ab" + kFill + kFill, 200, "ab", false, false, 0},
    {"whole word far in", "ab " + kFill + "xab abx" + kFill, 200, "ab", false, true, 0},
    {"absent from a long text", kFill + kFill + kFill, 111, "..,", false, false, npos},
};

// A type apart from FindForwardCases, so that the two tables are listed as two suites although
// they share a row type.
class FindBackwardCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindBackwardCases, FindsTheLastMatchBefore)
{
    const SearchCase& c = GetParam();
    // In "ab ab" up to 4 the match at 3 would end at 5, so 0 is the answer. In "ab abc" up to 5
    // the match at 3 does end in time, but as a whole word it is refused because of the 'c' at 5,
    // a byte beyond the limit.
    EXPECT_EQ(FindBackward(c.text, c.from, c.pattern, c.matchCase, c.wholeWord), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FindBackwardCases, ::testing::ValuesIn(kBackwardCases), caseName);

// Asks about one position only, without searching on from it, under the same rules for case,
// spaces and word edges as the searches.
TEST(IsMatchAt, AsTheSearchFindsIt)
{
    EXPECT_TRUE(IsMatchAt("x \xE5\xEB\xFC", 2, "\xC5\xCB\xDC", false, false));
    EXPECT_FALSE(IsMatchAt("x \xE5\xEB\xFC", 2, "\xC5\xCB\xDC", true, false));
    EXPECT_TRUE(IsMatchAt("ab ab", 3, "ab", false, true));
    // The 'b' at 1 stands directly before the position asked about, so this is no whole word even
    // though the text ends right after it.
    EXPECT_FALSE(IsMatchAt("abab", 2, "ab", false, true));
    EXPECT_TRUE(IsMatchAt("a\xA0" "b", 0, "a b", true, false));
    EXPECT_FALSE(IsMatchAt("ab", 1, "ab", false, false)); // runs past the end
    // The position is one past the end of the text. The answer must be no, without a read there.
    EXPECT_FALSE(IsMatchAt("ab", 3, "b", false, false));
    // An empty pattern matches nowhere, just as the searches never find it.
    EXPECT_FALSE(IsMatchAt("ab", 0, "", false, false));
}

// One row for ReplaceEveryMatch: what goes in, the whole text that should come out, and how many
// matches were replaced.
struct ReplaceCase {
    const char* name;
    std::string text;
    std::string pattern;
    std::string replacement;
    bool matchCase;
    bool wholeWord;
    // Empty when nothing matches: the function then hands back no text at all, not a copy of the
    // old one.
    std::string expected;
    // Tells the two kinds of empty result apart. "abc" replaced as a whole by nothing gives an
    // empty text and 1, while a pattern that is not there gives an empty text and 0.
    size_t count;
};

void PrintTo(const ReplaceCase& c, std::ostream* out)
{
    *out << c.name << ": text " << hex(c.text) << " pattern " << hex(c.pattern) << " by " << hex(c.replacement);
}

// Makes names by the same rules as caseName. It is a second function because GoogleTest passes the
// parameter's own type.
std::string replaceCaseName(const ::testing::TestParamInfo<ReplaceCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return std::to_string(info.index) + "_" + name;
}

const ReplaceCase kReplaceCases[] = {
    {"every match", "ab xab ab", "ab", "cd", false, false, "cd xcd cd", 3},
    {"empty replacement", "a-b-c", "-", "", false, false, "abc", 2},
    {"replacement holds the pattern", "ab ab", "ab", "abab", false, false, "abab abab", 2},
    {"replacement makes a new match that stays", "aab", "ab", "a", false, false, "aa", 1},
    {"overlapping matches go left to right", "aaaa", "aa", "b", false, false, "bb", 2},
    {"odd overlapping", "aaa", "aa", "b", false, false, "ba", 1},
    {"any case", "Ab aB AB", "ab", "x", false, false, "x x x", 3},
    {"match case", "Ab aB ab", "ab", "x", true, false, "Ab aB x", 1},
    {"cyrillic any case", "\xC5\xEB\xFC \xE5\xCB\xDC", "\xE5\xEB\xFC", "\xE4\xE0", false, false,
     "\xE4\xE0 \xE4\xE0", 2},
    {"whole word", "ab abc cab ab", "ab", "X", false, true, "X abc cab X", 2},
    {"space finds a no-break space", "a\xA0" "b a b", "a b", "c", true, false, "c c", 2},
    {"line breaks kept", "ab\r\nab\r\n", "ab", "c", false, false, "c\r\nc\r\n", 2},
    {"no match across a line break", "a\r\nb", "a\r\nb", "x", false, false, "", 0},
    {"no match at all", "abc", "abd", "x", false, false, "", 0},
    {"empty pattern", "abc", "", "x", false, false, "", 0},
    {"empty text", "", "a", "x", false, false, "", 0},
    {"the whole text", "abc", "ABC", "", false, false, "", 1},
    {"longer text, blocks of sixteen", kFill + "ab" + kFill, "ab", "cde", false, false, kFill + "cde" + kFill, 1},
    {"every byte of blocks of sixteen a match", "-" + std::string(20, '\xF2') + std::string(20, '\xD2') + "-", "\xF2",
     "x", false, false, "-" + std::string(40, 'x') + "-", 40},
    {"a pair in every other place of a block of sixteen",
     std::string(32, '.') + "\xF1\xF2\xD1\xD2\xF1\xD2\xD1\xF2\xF1\xF2\xF1\xF2\xF1\xF2\xF1\xF2" + std::string(16, '.'),
     "\xF1\xF2", "", false, false, std::string(48, '.'), 8},
};

class ReplaceEveryMatchCases : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceEveryMatchCases, BuildsTheTextWithEveryMatchReplaced)
{
    const ReplaceCase& c = GetParam();
    // Filled beforehand to show that the old content is dropped, also in the rows where nothing is
    // replaced and the result must be empty.
    std::string out = "left over";
    EXPECT_EQ(ReplaceEveryMatch(c.text, c.pattern, c.replacement, c.matchCase, c.wholeWord, out), c.count);
    // Compared as hex so that a failure shows bytes that can be read.
    EXPECT_EQ(hex(out), hex(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, ReplaceEveryMatchCases, ::testing::ValuesIn(kReplaceCases), replaceCaseName);

// A long text is searched slice by slice: a match across the end of a
// slice, or whole words judged by a byte in the next slice, are found as in
// one piece, and progress is told on the way.
TEST(ReplaceEveryMatchLong, FindsMatchesAcrossSlicesAndTellsProgress)
{
    // 8 MiB, or 8388608 bytes. The places below are worked out from it, so if the engine's slices
    // had another length the matches would no longer lie across their ends and the test would show
    // much less.
    constexpr size_t kSlice = size_t(8) << 20;
    std::string text(3 * kSlice, '.');
    // The first "cat" has two letters before the end of the first slice and one after it. The
    // second has only its 'c' before the end of the next slice. The third lies well inside the
    // last slice.
    for (const size_t at : {kSlice - 2, 2 * kSlice - 1, 2 * kSlice + 5})
        text.replace(at, 3, "cat");
    // No whole word because of the 's', so it must be left alone. Four dots give way to four
    // letters, so the length of the text stays the same.
    text.replace(kSlice * 2 + 100, 4, "cats");
    std::string out;
    std::vector<std::pair<size_t, size_t>> told;
    // The callback gets how much is done and the total, and answers true to let the work go on.
    const size_t count = ReplaceEveryMatch(text, "cat", "dog", true, true, out, [&told](size_t done, size_t total) {
        told.emplace_back(done, total);
        return true;
    });
    EXPECT_EQ(count, 3u);
    // Both words have three letters, so the offsets used for the text hold for the result as well.
    std::string expected = text;
    for (const size_t at : {kSlice - 2, 2 * kSlice - 1, 2 * kSlice + 5})
        expected.replace(at, 3, "dog");
    // A plain comparison, because EXPECT_EQ would print both texts of 24 MiB on a failure.
    EXPECT_TRUE(out == expected);
    ASSERT_GE(told.size(), 3u);
    for (size_t i = 0; i < told.size(); ++i) {
        // The total is twice the length of the text, since it is gone through once to find the
        // matches and once to write the result. Here that is 48 MiB.
        EXPECT_EQ(told[i].second, 2 * text.size());
        EXPECT_LE(told[i].first, told[i].second);
        // Each report must be further on than the one before, so repeating a value counts as a
        // failure too.
        if (i > 0)
            EXPECT_GT(told[i].first, told[i - 1].first);
    }
}

TEST(ReplaceEveryMatchLong, StopsWhenProgressSaysSoAndLeavesNothing)
{
    // Two slices without a match, a third with it, then the one match to
    // write: a stop is heard at each report, while finding and while writing.
    const std::string text = std::string(20 << 20, '.') + "cat";
    // The number of reports answered with true before the first false. With 0 the work is stopped
    // at the very first report, with 2 at the third.
    for (const int answersTrue : {0, 1, 2}) {
        std::string out = "left from before";
        int told = 0;
        // `told++ < answersTrue` compares the count before this call: with 1 the first call sees 0
        // and answers true, the second sees 1 and answers false.
        const size_t count = ReplaceEveryMatch(text, "cat", "dog", true, false, out,
                                               [&told, answersTrue](size_t, size_t) { return told++ < answersTrue; });
        EXPECT_EQ(count, 0u) << answersTrue;
        // A stop must also clear what was in the string before, so that a caller cannot take old
        // or half-written text for a result.
        EXPECT_TRUE(out.empty()) << answersTrue;
    }
    std::string out;
    // The same text with no stop, to show that the zeros above came from stopping and not from a
    // match that was missed.
    EXPECT_EQ(ReplaceEveryMatch(text, "cat", "dog", true, false, out, [](size_t, size_t) { return true; }), 1u);
    // Only the tail is looked at. The dot before the word shows that the copied part joins the
    // replacement without a gap or a lost byte.
    EXPECT_EQ(out.substr(out.size() - 4), ".dog");
}

// ---- Against a plain reference search ----------------------------------------

// The byte a text or pattern byte is compared as, from the oracle's tables.
unsigned char referenceKey(unsigned char b, bool matchCase)
{
    // Matching case skips the folding only. The step for spaces below applies either way.
    const unsigned char letter = matchCase ? b : oracle().fold[b];
    // A no-break space counts as a plain space on both sides, so A0 in the text and 20 in the
    // pattern give the same key, and so do they the other way round.
    return letter == 0xA0 ? 0x20 : letter;
}

// A match is a whole word if neither neighbour is a word byte, and the ends of the text count as
// edges. In "xab ab" the "ab" at 1 has the 'x' before it, while the one at 4 has a space before it
// and ends with the text at 6.
bool referenceIsWholeWord(std::string_view text, size_t start, size_t length)
{
    // The cast keeps bytes from 80 up from becoming negative indexes where char is signed.
    const auto isWord = [&](size_t i) { return oracle().word[static_cast<unsigned char>(text[i])]; };
    // The end tests come first in each half. Without them start - 1 would wrap round at 0, and the
    // byte after the last would be read.
    return (start == 0 || !isWord(start - 1)) && (start + length == text.size() || !isWord(start + length));
}

// Every start position in turn, every byte compared through the oracle.
size_t referenceFind(std::string_view text, size_t from, std::string_view pattern, bool matchCase, bool wholeWord)
{
    // These patterns match nowhere by rule. Without this test an empty one would match at every
    // start, and one with a line break would be found across lines.
    if (pattern.empty() || pattern.find_first_of("\r\n") != npos)
        return npos;
    // Written as a sum because text.size() - pattern.size() would wrap round for a pattern longer
    // than the text. The callers start at most one past the end, so the sum itself stays small.
    for (size_t start = from; start + pattern.size() <= text.size(); ++start) {
        bool same = true;
        for (size_t i = 0; i < pattern.size() && same; ++i) {
            same = referenceKey(static_cast<unsigned char>(text[start + i]), matchCase)
                == referenceKey(static_cast<unsigned char>(pattern[i]), matchCase);
        }
        // A match that is no whole word moves the search on by one byte, not by the pattern's
        // length, so an overlapping start is still tried.
        if (same && (!wholeWord || referenceIsWholeWord(text, start, pattern.size())))
            return start;
    }
    return npos;
}

// The last start from which the whole pattern ends at or before `to`.
size_t referenceFindBackward(std::string_view text, size_t to, std::string_view pattern, bool matchCase, bool wholeWord)
{
    // Stays npos until a match is found that ends in time, which makes it the right answer when
    // there is none.
    size_t last = npos;
    // Goes on one byte after the last match, so overlapping matches are seen: for "aa" in "aaaa"
    // up to 3 it finds 0 and 1, then 2, which would end at 4, and answers 1.
    for (size_t from = 0;; from = last + 1) {
        // The whole text is passed, not a part cut at `to`, so that a whole word is also judged by
        // the byte after the limit.
        const size_t found = referenceFind(text, from, pattern, matchCase, wholeWord);
        // The starts found only grow, so the first match that ends too late ends the search. A
        // limit beyond the text means the end of the text.
        if (found == npos || found + pattern.size() > std::min(to, text.size()))
            return last;
        last = found;
    }
}

// Replacing one match at a time, each search going on after the replaced one.
std::string referenceReplace(std::string_view text, std::string_view pattern, std::string_view replacement,
                             bool matchCase, bool wholeWord)
{
    std::string out;
    // The offset in the old text up to which everything is already in `out`.
    size_t read = 0;
    // The search runs on the old text only, so a replacement is never searched again: "aab" with
    // "ab" replaced by "a" gives "aa" and stops there.
    for (size_t found = referenceFind(text, 0, pattern, matchCase, wholeWord); found != npos;
         found = referenceFind(text, read, pattern, matchCase, wholeWord)) {
        out.append(text.substr(read, found - read));
        out.append(replacement);
        // Skips the whole match, so matches do not overlap. In "aaa" the "aa" at 0 is replaced,
        // one 'a' is left over, and with "b" the result is "ba".
        read = found + pattern.size();
    }
    // A match moves `read` past 0, since an empty pattern is never found. Still being 0 therefore
    // means no match, and the answer is empty as it is from ReplaceEveryMatch.
    if (read == 0)
        return {};
    out.append(text.substr(read));
    return out;
}

// Texts of Latin and Cyrillic a in both cases, both spaces, a digit and
// line breaks, so that cases, spaces and word edges meet often.
const char* const kPieces[] = {"a", "A", "\xE0", "\xC0", " ", "\xA0", "1", "\r\n"};

// The maximum counts pieces, not bytes: a line break is one piece of two bytes, so the text can be
// up to twice as long. It can also be empty.
std::string randomText(std::mt19937& random, size_t maxPieces, bool withLineBreaks)
{
    // Leaves out the last piece to do without line breaks, so "\r\n" must stay last in kPieces.
    const size_t pieceCount = std::size(kPieces) - (withLineBreaks ? 0 : 1);
    std::uniform_int_distribution<size_t> length(0, maxPieces);
    std::uniform_int_distribution<size_t> piece(0, pieceCount - 1);
    std::string text;
    // The length is drawn once, before the loop, and then one piece is drawn for each round.
    for (size_t n = length(random); n > 0; --n)
        text += kPieces[piece(random)];
    return text;
}

// A pattern mostly of the text's own bytes, recased and respaced, so that
// matches are common; sometimes one made up, rarely one with a line break.
std::string randomPattern(std::mt19937& random, const std::string& text)
{
    std::uniform_int_distribution<int> kind(0, 9);
    const int chosen = kind(random);
    // One time in ten. The pattern may hold a line break, which must never match, or be empty.
    if (chosen == 0)
        return randomText(random, 3, true);
    // Two more times in ten, and whenever the text is empty: there is nothing to cut from it then,
    // and text.size() - 1 below would wrap round.
    if (chosen <= 2 || text.empty())
        return randomText(random, 4, false);
    std::uniform_int_distribution<size_t> start(0, text.size() - 1);
    std::uniform_int_distribution<size_t> length(1, 4);
    // substr stops at the end of the text, so the pattern can be shorter than the length drawn. It
    // may also take in half of a line break, a pattern that must not match.
    std::string pattern = text.substr(start(random), length(random));
    std::uniform_int_distribution<int> change(0, 2);
    for (char& b : pattern) {
        // Changes about one byte in three, so a pattern often has some bytes like the text's and
        // some that match only in any case or through the rule for spaces.
        if (change(random) != 0)
            continue;
        // Latin and Cyrillic letters are each changed only within their own alphabet. The cast is
        // needed for the labels E0, C0 and A0, which a signed char would never equal.
        switch (static_cast<unsigned char>(b)) {
        case 'a': b = 'A'; break;
        case 'A': b = 'a'; break;
        case 0xE0: b = '\xC0'; break;
        case 0xC0: b = '\xE0'; break;
        case ' ': b = '\xA0'; break;
        case 0xA0: b = ' '; break;
        default: break;
        }
    }
    return pattern;
}

TEST(FindForwardRandom, AgreesWithThePlainSearch)
{
    ASSERT_TRUE(oracle().usable);
    int found = 0;
    int checked = 0;
    // Each round seeds its own generator, and the seed is in the failure message, so one failing
    // text can be made again without the others.
    for (unsigned startValue = 1; startValue <= 3000; ++startValue) {
        std::mt19937 random(startValue);
        // Every fourth text may have up to 80 pieces, enough for several blocks of sixteen. The
        // others have up to 12 and keep close to the ends.
        const std::string generated = randomText(random, startValue % 4 == 0 ? 80 : 12, true);
        // Held in a buffer of its exact size, so that the sanitizers see any
        // read past the end.
        const std::vector<char> buffer(generated.begin(), generated.end());
        const std::string_view text(buffer.data(), buffer.size());
        for (int round = 0; round < 4; ++round) {
            const std::string pattern = randomPattern(random, generated);
            for (int mode = 0; mode < 4; ++mode) {
                // The two low bits of the mode are the two options, so 0 to 3 run through all
                // their combinations.
                const bool matchCase = mode & 1;
                const bool wholeWord = mode & 2;
                // Goes on to one past the end of the text, so a start at the end and one beyond it
                // are both tried.
                for (size_t from = 0; from <= text.size() + 1; ++from) {
                    const size_t expected = referenceFind(text, from, pattern, matchCase, wholeWord);
                    const size_t actual = FindForward(text, from, pattern, matchCase, wholeWord);
                    ++checked;
                    found += expected != npos;
                    ASSERT_EQ(actual, expected)
                        << "start value " << startValue << ", text " << hex(text) << ", from " << from << ", pattern "
                        << hex(pattern) << (matchCase ? ", match case" : ", any case")
                        << (wholeWord ? ", whole word" : "");
                }
            }
        }
    }
    // The mix must produce both outcomes often, or it tests little.
    EXPECT_GT(found, checked / 10);
    // The other half of the check: at least a tenth of the searches must find nothing, too.
    EXPECT_GT(checked - found, checked / 10);
}

// ---- Through a buffer held in pieces -----------------------------------------

// Random text of up to `firstPieces` pieces, and `inserts` more of up to
// `insertedPieces` each put in at random places (never inside a line
// break), so that the buffer holds it in several stored pieces.
engine::TextBuffer randomTextInPieces(std::mt19937& random, size_t firstPieces, int inserts, size_t insertedPieces)
{
    engine::TextBuffer buffer;
    buffer.Load(randomText(random, firstPieces, true));
    for (int insert = 0; insert < inserts; ++insert) {
        // Made anew each time because the buffer has grown. The size itself is included, so text
        // can also be added at the very end.
        std::uniform_int_distribution<size_t> at(0, buffer.Size());
        size_t pos = at(random);
        // Between CR and LF the place moves back by one, to before the CR, so the line break stays
        // whole.
        if (buffer.InsideBreak(pos))
            --pos;
        // Removes 0 bytes, so this is a pure insertion.
        buffer.Replace(pos, 0, randomText(random, insertedPieces, true));
    }
    return buffer;
}

// A text built of pieces of a few kilobytes each, put in at random places,
// so that matches and word edges meet the ends of stored pieces; every
// search through the pieces, down or up, must find what the search of the
// joined text finds, from starts just before, at and after each piece's end.
TEST(SearchInPieces, AgreesWithTheSearchOfTheJoinedText)
{
    int found = 0;
    for (unsigned startValue = 1; startValue <= 40; ++startValue) {
        std::mt19937 random(startValue);
        const engine::TextBuffer buffer = randomTextInPieces(random, 2500, 6, 6000);
        // Without several pieces the test would only compare two searches of one stretch of
        // memory.
        ASSERT_GE(buffer.PieceCount(), 3u);
        std::string joined;
        std::vector<size_t> ends;
        for (const std::string_view piece : buffer.Pieces()) {
            joined += piece;
            // The offset just after each piece in the joined text, which is where the next piece
            // begins.
            ends.push_back(joined.size());
        }
        for (int round = 0; round < 40; ++round) {
            const std::string pattern = randomPattern(random, joined);
            // Takes the piece ends in turn, so the rounds are spread over them instead of being
            // left to chance.
            const size_t end = ends[size_t(round) % ends.size()];
            // Three bytes before the end, a pattern of four still reaches into the next piece. The
            // min keeps the subtraction from going below 0 for an end at 1 or 2. After the last
            // piece, end + 1 lies beyond the text.
            for (const size_t from : {size_t(0), end - std::min(end, size_t(3)), end, end + 1}) {
                for (int mode = 0; mode < 4; ++mode) {
                    const bool matchCase = mode & 1;
                    const bool wholeWord = mode & 2;
                    // The expected answer comes from the search over one string, which the other
                    // tests hold against the reference. Only the handling of pieces is in question
                    // here.
                    const size_t expected = FindForward(joined, from, pattern, matchCase, wholeWord);
                    ASSERT_EQ(FindForward(buffer, from, pattern, matchCase, wholeWord), expected)
                        << "start value " << startValue << ", pattern " << hex(pattern) << ", from " << from;
                    found += expected != npos;
                    const size_t upwards = engine::FindBackward(joined, from, pattern, matchCase, wholeWord);
                    ASSERT_EQ(engine::FindBackward(buffer, from, pattern, matchCase, wholeWord), upwards)
                        << "start value " << startValue << ", pattern " << hex(pattern) << ", up to " << from;
                    found += upwards != npos;
                    // Held to the size of the text, because the starts above can be one beyond it.
                    const size_t at = std::min(from, joined.size());
                    ASSERT_EQ(engine::IsMatchAt(buffer, at, pattern, matchCase, wholeWord),
                              engine::IsMatchAt(joined, at, pattern, matchCase, wholeWord))
                        << "start value " << startValue << ", pattern " << hex(pattern) << ", at " << at;
                }
            }
        }
    }
    EXPECT_GT(found, 2000); // matches were common enough to mean something
}

// Find Next a stretch at a time, as a long search beside the window runs:
// whatever the stretch, it finds what the plain search from the selection
// finds, and failing that, wrapping round, what it finds from the other
// end; each stretch searches no more than it was given, and a search that
// finds nothing has searched every start position once.
TEST(FindSteps, InStretchesFindsWhatThePlainSearchFromTheSelectionFinds)
{
    ASSERT_TRUE(oracle().usable);
    int found = 0;
    int wrapped = 0;
    int checked = 0;
    for (unsigned startValue = 1; startValue <= 150; ++startValue) {
        std::mt19937 random(startValue);
        const engine::TextBuffer buffer = randomTextInPieces(random, 120, 4, 90);
        std::string joined;
        for (const std::string_view piece : buffer.Pieces())
            joined += piece;
        std::uniform_int_distribution<size_t> anywhere(0, joined.size());
        for (int round = 0; round < 6; ++round) {
            const std::string pattern = randomPattern(random, joined);
            const size_t a = anywhere(random);
            const size_t b = anywhere(random);
            const size_t selStart = std::min(a, b);
            // Every third round has an empty selection, as when there is only a caret.
            const size_t selEnd = round % 3 == 0 ? selStart : std::max(a, b);
            // Four bits for the four options: case, whole word, direction and wrapping round.
            for (int mode = 0; mode < 16; ++mode) {
                engine::FindOptions options;
                options.matchCase = mode & 1;
                options.wholeWord = mode & 2;
                options.up = mode & 4;
                options.wrap = mode & 8;
                // Upwards the search goes from the start of the selection and downwards from its
                // end, so a selected match is passed and the next one is found.
                size_t expected = options.up
                                    ? referenceFindBackward(joined, selStart, pattern, options.matchCase, options.wholeWord)
                                    : referenceFind(joined, selEnd, pattern, options.matchCase, options.wholeWord);
                // Wrapping round searches the whole text from the other end, not just the part
                // left out, so a single match that is selected is found again.
                if (expected == npos && options.wrap) {
                    expected = options.up ? referenceFindBackward(joined, joined.size(), pattern, options.matchCase,
                                                                  options.wholeWord)
                                          : referenceFind(joined, 0, pattern, options.matchCase, options.wholeWord);
                    wrapped += expected != npos;
                }
                // From one start position at a time up to everything at once. The answer must not
                // depend on where the stretches end.
                for (const size_t stretch : {size_t(1), size_t(3), size_t(17), size_t(200), SIZE_MAX}) {
                    // Made new for each stretch, since the object keeps how far it has come.
                    engine::FindSteps steps(joined.size(), selStart, selEnd, pattern, options);
                    size_t calls = 0;
                    // Step answers true once the search is over, so the body runs only after calls
                    // that left it unfinished. `before` then takes the progress made so far, for
                    // the next call to be measured against.
                    for (size_t before = steps.Done(); !steps.Step(buffer, stretch); before = steps.Done()) {
                        ASSERT_LE(steps.Done() - before, stretch);
                        // Each unfinished call must get further, or a caller that loops until the
                        // end would never return.
                        ASSERT_GT(steps.Done(), before);
                        // Even at one position a call the search has to end in about as many calls
                        // as the text has bytes. The bound turns an endless loop into a failure.
                        ASSERT_LE(++calls, joined.size() + 2) << "the search goes on without end";
                    }
                    ++checked;
                    ASSERT_EQ(steps.Found(), expected)
                        << "start value " << startValue << ", pattern " << hex(pattern) << ", selection " << selStart
                        << ".." << selEnd << ", mode " << mode << ", stretch " << stretch;
                    ASSERT_LE(steps.Done(), steps.Total());
                    // A search that finds something may stop early, but one that finds nothing
                    // must have done its full share, so that progress ends at the total.
                    if (expected == npos)
                        ASSERT_EQ(steps.Done(), steps.Total());
                }
                found += expected != npos;
            }
        }
    }
    // `checked` counts each search five times, once for each stretch, while `found` counts it
    // once. For 150 texts, 6 rounds and 16 modes that is 72000 checks, so more than 1440 of 14400
    // searches must find something.
    EXPECT_GT(found, checked / 5 / 10);
    EXPECT_GT(wrapped, 100); // the search round the end was met often
}

} // namespace

namespace {

TEST(FindBackwardRandom, AgreesWithThePlainSearch)
{
    ASSERT_TRUE(oracle().usable);
    int found = 0;
    int checked = 0;
    for (unsigned startValue = 1; startValue <= 1500; ++startValue) {
        std::mt19937 random(startValue);
        const std::string generated = randomText(random, startValue % 4 == 0 ? 80 : 12, true);
        // Copied into storage of the exact size, so that a sanitizer can see a read past either
        // end, which matters for a search that runs downwards.
        const std::vector<char> buffer(generated.begin(), generated.end());
        const std::string_view text(buffer.data(), buffer.size());
        for (int round = 0; round < 4; ++round) {
            const std::string pattern = randomPattern(random, generated);
            for (int mode = 0; mode < 4; ++mode) {
                const bool matchCase = mode & 1;
                const bool wholeWord = mode & 2;
                // Includes the limit 0, where nothing can end in time, and one past the end, which
                // must act like the end.
                for (size_t to = 0; to <= text.size() + 1; ++to) {
                    const size_t expected = referenceFindBackward(text, to, pattern, matchCase, wholeWord);
                    ++checked;
                    found += expected != npos;
                    ASSERT_EQ(FindBackward(text, to, pattern, matchCase, wholeWord), expected)
                        << "start value " << startValue << ", text " << hex(text) << ", to " << to << ", pattern "
                        << hex(pattern) << (matchCase ? ", match case" : ", any case")
                        << (wholeWord ? ", whole word" : "");
                }
            }
        }
    }
    EXPECT_GT(found, checked / 10);
    EXPECT_GT(checked - found, checked / 10);
}

TEST(ReplaceEveryMatchRandom, AgreesWithReplacingOneAtATime)
{
    ASSERT_TRUE(oracle().usable);
    int replaced = 0;
    int checked = 0;
    // Shorter than a match, able to form new matches with the text around it, made of bytes that
    // fold or count as spaces, and longer than short matches.
    const std::string replacements[] = {"", "a", "\xC0\xA0", "xyz"};
    for (unsigned startValue = 1; startValue <= 2000; ++startValue) {
        std::mt19937 random(startValue);
        const std::string generated = randomText(random, startValue % 4 == 0 ? 80 : 12, true);
        const std::vector<char> buffer(generated.begin(), generated.end());
        const std::string_view text(buffer.data(), buffer.size());
        const std::string pattern = randomPattern(random, generated);
        for (int mode = 0; mode < 4; ++mode) {
            const bool matchCase = mode & 1;
            const bool wholeWord = mode & 2;
            // Text number and mode together choose the replacement, so the four modes of one text
            // use all four: for text 1 they are numbers 1, 2, 3 and 0.
            const std::string& replacement = replacements[(startValue + unsigned(mode)) % std::size(replacements)];
            const std::string expected = referenceReplace(text, pattern, replacement, matchCase, wholeWord);
            std::string out;
            const size_t count = ReplaceEveryMatch(text, pattern, replacement, matchCase, wholeWord, out);
            ++checked;
            replaced += count > 0;
            ASSERT_EQ(hex(out), hex(expected)) << "start value " << startValue << ", text " << hex(text)
                                               << ", pattern " << hex(pattern) << ", mode " << mode;
            // An empty result alone does not mean no match, since a text that is all matches
            // becomes empty with an empty replacement. So the reference is asked as well.
            ASSERT_EQ(count == 0, expected.empty() && referenceFind(text, 0, pattern, matchCase, wholeWord) == npos);
        }
    }
    EXPECT_GT(replaced, checked / 10);
    EXPECT_GT(checked - replaced, checked / 10);
}

// A pair of letters of every few bytes, in any case, replaced by as many
// bytes or fewer over more than two slices, one of them across each
// slice's end: the result is what replacing one match at a time gives, and
// a stop heard at any report leaves nothing.
TEST(ReplaceEveryMatchLong, AFrequentPairAcrossSlicesIsReplacedAsOneAtATime)
{
    ASSERT_TRUE(oracle().usable);
    // The same 8 MiB as in the test above. The pairs put across the slice ends below depend on it.
    constexpr size_t kSlice = size_t(8) << 20;
    const std::string words = "\xF1\xF2\xE0\xF0 \xD1\xD2\xCE\xCB \xF1\xD2 \xF2\xF1\xF2 "; // "стар СТОЛ сТ тст "
    std::string text;
    // The words are 17 bytes long, an odd number, so they fall at changing places within the
    // blocks of sixteen.
    while (text.size() < 2 * kSlice + 1000)
        text += words;
    // Writes the capital to the last byte of a slice and the small letter to the first byte of the
    // next. Two bytes replace two, so the second edge does not move.
    for (const size_t edge : {kSlice, 2 * kSlice})
        text.replace(edge - 1, 2, "\xD1\xF2"); // "Ст" across the end of a slice
    // A pair replaced by two bytes, by one and by none, then a single sign and a single letter.
    const std::pair<std::string, std::string> cases[] = {
        {"\xF1\xF2", "\xD1\xD2"}, {"\xF1\xF2", "x"}, {"\xF1\xF2", ""}, {" ", "_"}, {"\xF2", ""}};
    for (const auto& [pattern, replacement] : cases) {
        for (const bool matchCase : {false, true}) {
            const std::string expected = referenceReplace(text, pattern, replacement, matchCase, false);
            size_t expectedCount = 0;
            // referenceReplace gives only the text, so the matches are counted apart, each search
            // going on after the match before it.
            for (size_t at = referenceFind(text, 0, pattern, matchCase, false); at != npos;
                 at = referenceFind(text, at + pattern.size(), pattern, matchCase, false))
                ++expectedCount;
            std::string out = "left over";
            EXPECT_EQ(ReplaceEveryMatch(text, pattern, replacement, matchCase, false, out), expectedCount)
                << hex(pattern) << " " << matchCase;
            // Compared without printing, since both texts can be over 16 million bytes long.
            EXPECT_TRUE(out == expected) << hex(pattern) << " " << matchCase;
            // Shows that matches really are frequent. The pair with case matched occurs twice in
            // the 17 bytes of the words, far above one in twenty.
            EXPECT_GT(expectedCount, text.size() / 20);
        }
    }
    for (const int answersTrue : {0, 1, 2}) {
        std::string out = "left from before";
        int told = 0;
        EXPECT_EQ(ReplaceEveryMatch(text, "\xF1\xF2", "\xD1\xD2", false, false, out,
                                    [&told, answersTrue](size_t, size_t) { return told++ < answersTrue; }),
                  0u);
        EXPECT_TRUE(out.empty()) << answersTrue;
        // The report answered with false must be the last one: after a stop, the callback is not
        // called again.
        EXPECT_EQ(told, answersTrue + 1);
    }
}

} // namespace
