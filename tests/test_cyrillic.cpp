// Tests of the character tables and the three conversions: the tables
// against their documented values, the code page tables against the C
// library's own converter, and the conversions on the texts users meet.

#include "text/cyrillic.h"

#include "ByteStrings.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>

using namespace cyrillic;
using testsupport::byteRange;
using testsupport::bytes;

namespace {

std::string recoded(std::string text, bool toDos)
{
    Recode(text, toDos);
    return text;
}

std::string typed(const std::string& keys)
{
    std::string text;
    for (char key : keys)
        text.push_back(static_cast<char>(MapKey(static_cast<unsigned char>(key))));
    return text;
}

int keyMapAt(int code)
{
    return KeyMap[code - 32];
}

} // namespace

// ---------------------------------------------------------------------------
// Phonetic key table

struct KeyCase {
    int typed;
    int result;
};

// Every entry that differs from the typed code, as documented.
const KeyCase kChangedKeys[] = {
    {0x41, 0xC0}, {0x61, 0xE0}, // A а
    {0x42, 0xC1}, {0x62, 0xE1}, // B б
    {0x43, 0xD6}, {0x63, 0xF6}, // C ц
    {0x44, 0xC4}, {0x64, 0xE4}, // D д
    {0x45, 0xC5}, {0x65, 0xE5}, // E е
    {0x46, 0xD4}, {0x66, 0xF4}, // F ф
    {0x47, 0xC3}, {0x67, 0xE3}, // G г
    {0x48, 0xD5}, {0x68, 0xF5}, // H х
    {0x49, 0xC8}, {0x69, 0xE8}, // I и
    {0x4A, 0xC9}, {0x6A, 0xE9}, // J й
    {0x4B, 0xCA}, {0x6B, 0xEA}, // K к
    {0x4C, 0xCB}, {0x6C, 0xEB}, // L л
    {0x4D, 0xCC}, {0x6D, 0xEC}, // M м
    {0x4E, 0xCD}, {0x6E, 0xED}, // N н
    {0x4F, 0xCE}, {0x6F, 0xEE}, // O о
    {0x50, 0xCF}, {0x70, 0xEF}, // P п
    {0x51, 0xD7}, {0x71, 0xF7}, // Q ч
    {0x52, 0xD0}, {0x72, 0xF0}, // R р
    {0x53, 0xD1}, {0x73, 0xF1}, // S с
    {0x54, 0xD2}, {0x74, 0xF2}, // T т
    {0x55, 0xD3}, {0x75, 0xF3}, // U у
    {0x56, 0xC2}, {0x76, 0xE2}, // V в
    {0x57, 0xD8}, {0x77, 0xF8}, // W ш
    {0x58, 0xC6}, {0x78, 0xE6}, // X ж
    {0x59, 0xDF}, {0x79, 0xFF}, // Y я
    {0x5A, 0xC7}, {0x7A, 0xE7}, // Z з
    {0xC4, 0xDD}, {0xE4, 0xFD}, // Ä э
    {0xD6, 0xDB}, {0xF6, 0xFB}, // Ö ы
    {0xDC, 0xDE}, {0xFC, 0xFE}, // Ü ю
    {0xDF, 0xF9},               // ß щ
    {0x22, 0xFA},               // " ъ
    {0x27, 0xFC},               // ' ь
};

const KeyCase* findChangedKey(int code)
{
    for (const KeyCase& c : kChangedKeys)
        if (c.typed == code)
            return &c;
    return nullptr;
}

TEST(KeyMapTable, ListedKeysGiveTheirLetters)
{
    for (const KeyCase& c : kChangedKeys) {
        SCOPED_TRACE(testing::Message() << "typed code 0x" << std::hex << c.typed);
        EXPECT_EQ(keyMapAt(c.typed), c.result);
        EXPECT_EQ(MapKey(static_cast<unsigned char>(c.typed)), c.result);
    }
}

// Unlisted codes: 20-5F and 7B-7E keep their code, everything else
// (grave accent, DEL, 80-FF) becomes a space.
TEST(KeyMapTable, UnlistedCodesAreKeptOrBecomeSpace)
{
    int unlisted = 0;
    for (int code = 32; code <= 255; ++code) {
        if (findChangedKey(code))
            continue;
        ++unlisted;
        const bool kept = (code <= 0x5F) || (code >= 0x7B && code <= 0x7E);
        SCOPED_TRACE(testing::Message() << "typed code 0x" << std::hex << code);
        EXPECT_EQ(keyMapAt(code), kept ? code : 0x20);
    }
    EXPECT_EQ(unlisted, 224 - static_cast<int>(std::size(kChangedKeys)));
}

TEST(KeyMapTable, HintKeysTypeTheAlphabetInOrder)
{
    // The bottom row of the hint panel: a b v ... w ß " ö ' ä ü y.
    const std::string expected =
        "abvgdexzijklmnoprstufhcqw" + bytes({0xDF, 0x22, 0xF6, 0x27, 0xE4, 0xFC, 0x79});
    ASSERT_EQ(std::strlen(HintKeys), 32u);
    EXPECT_EQ(HintKeys[32], '\0');
    EXPECT_EQ(std::string(HintKeys), expected);

    // Through the key table they give а..я (E0..FF), ё excluded.
    EXPECT_EQ(typed(HintKeys), byteRange(0xE0, 0xFF));
}

// ---------------------------------------------------------------------------
// Key mapping of typed text

TEST(MapKey, TypedWordsBecomeRussian)
{
    EXPECT_EQ(typed("Privet"), bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2})); // Привет
    EXPECT_EQ(typed("shuka"), bytes({0xF1, 0xF5, 0xF3, 0xEA, 0xE0}));      // схука
    EXPECT_EQ(typed("Shuka"), bytes({0xD1, 0xF5, 0xF3, 0xEA, 0xE0}));      // Схука
    EXPECT_EQ(MapKey(0xDF), 0xF9);                                         // ß -> щ
}

TEST(MapKey, DigitsAndPunctuationAreUnchanged)
{
    const std::string keys = "0123456789 ,.;:!?()[]{}<>-+=*/\\|~^_@#$%&";
    EXPECT_EQ(typed(keys), keys);
}

TEST(MapKey, GraveAccentDelAndUpperCodesGiveSpace)
{
    EXPECT_EQ(MapKey(0x60), 0x20);
    EXPECT_EQ(MapKey(0x7F), 0x20);
    for (int code = 0x80; code <= 0xBF; ++code)
        EXPECT_EQ(MapKey(static_cast<unsigned char>(code)), 0x20) << "code " << code;
}

TEST(MapKey, ControlCodesPassUnchanged)
{
    // Backspace, Tab, Enter, Escape and the Ctrl+letter codes.
    for (int code = 0; code < 32; ++code)
        EXPECT_EQ(MapKey(static_cast<unsigned char>(code)), code);
}

// With a Russian keyboard layout active, Windows-1251 letters arrive as codes:
// only those sharing a code with Ä Ö Ü ß ä ö ü give a letter.
TEST(MapKey, RussianLayoutCodesMostlyGiveSpace)
{
    const KeyCase letters[] = {
        {0xC4, 0xDD}, {0xD6, 0xDB}, {0xDC, 0xDE}, {0xDF, 0xF9},
        {0xE4, 0xFD}, {0xF6, 0xFB}, {0xFC, 0xFE},
    };
    for (int code = 0xC0; code <= 0xFF; ++code) {
        int expected = 0x20;
        for (const KeyCase& c : letters)
            if (c.typed == code)
                expected = c.result;
        EXPECT_EQ(MapKey(static_cast<unsigned char>(code)), expected) << "code " << code;
    }
    // Ё and ё cannot be typed either.
    EXPECT_EQ(MapKey(0xA8), 0x20);
    EXPECT_EQ(MapKey(0xB8), 0x20);
}

// ---------------------------------------------------------------------------
// Code page tables, row by row as documented

struct TableRow {
    int first;
    unsigned char values[16];
};

const TableRow kDosToWinRows[] = {
    {0x80, {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF}},
    {0x90, {0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF}},
    {0xA0, {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF}},
    {0xB0, {0x23, 0x23, 0x23, 0x7C, 0x7C, 0x7C, 0x7C, 0x2D, 0x2D, 0x7C, 0x7C, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D}},
    {0xC0, {0x2D, 0x2D, 0x2D, 0x7C, 0x2D, 0x7C, 0x7C, 0x7C, 0x2D, 0x2D, 0x2D, 0x2D, 0x7C, 0x2D, 0x7C, 0x2D}},
    {0xD0, {0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x7C, 0x7C, 0x2D, 0x2D, 0x23, 0x23, 0x23, 0x23, 0x23}},
    {0xE0, {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}},
    {0xF0, {0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB0, 0xB7, 0xB7, 0xAC, 0xB9, 0xA4, 0x23, 0x20}},
};

const TableRow kWinToDosRows[] = {
    {0x80, {0x20, 0x20, 0x2C, 0x20, 0x22, 0x2E, 0x20, 0x20, 0x7C, 0x25, 0x20, 0x3C, 0x20, 0x20, 0x20, 0x20}},
    {0x90, {0x20, 0x27, 0x27, 0x22, 0x22, 0xF9, 0x2D, 0x2D, 0x7C, 0x74, 0x20, 0x3E, 0x20, 0x20, 0x20, 0x20}},
    {0xA0, {0x20, 0xF6, 0xF7, 0x4A, 0xFD, 0x83, 0x7C, 0x24, 0xF0, 0x63, 0xF2, 0x22, 0x5E, 0x2D, 0x52, 0xF4}},
    {0xB0, {0xF8, 0x2B, 0x49, 0x69, 0xA3, 0x6D, 0x20, 0xFA, 0xF1, 0xFC, 0xF3, 0x3E, 0x6A, 0x53, 0x73, 0xF5}},
    {0xC0, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F}},
    {0xD0, {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F}},
    {0xE0, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}},
    {0xF0, {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF}},
};

void expectRows(const unsigned char (&table)[128], const TableRow (&rows)[8])
{
    for (const TableRow& row : rows)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(table[row.first + i - 128], row.values[i])
                << "source byte 0x" << std::hex << row.first + i;
}

TEST(CodePageTables, DosToWinMatchesDocumentedRows)
{
    expectRows(DosToWin, kDosToWinRows);
}

TEST(CodePageTables, WinToDosMatchesDocumentedRows)
{
    expectRows(WinToDos, kWinToDosRows);
}

// Recode must apply the table of the requested direction to every high byte.
TEST(CodePageTables, RecodeAppliesTheTableOfEachDirection)
{
    const std::string high = byteRange(0x80, 0xFF);
    const std::string toDos = recoded(high, true);
    const std::string toWin = recoded(high, false);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(toDos[i]), WinToDos[i]) << "byte " << i + 128;
        EXPECT_EQ(static_cast<unsigned char>(toWin[i]), DosToWin[i]) << "byte " << i + 128;
    }
}

// ---------------------------------------------------------------------------
// Code page tables against the C library's converter, as an independent oracle

namespace {

// Converts one byte with iconv; empty when the character has no counterpart.
std::optional<unsigned char> iconvByte(const char* to, const char* from, unsigned char byte)
{
    const std::optional<std::string> out = testsupport::Converter(to, from)(std::string(1, static_cast<char>(byte)));
    if (!out || out->size() != 1)
        return std::nullopt;
    return static_cast<unsigned char>((*out)[0]);
}

bool converterAvailable(const char* to, const char* from)
{
    return testsupport::Converter(to, from).available();
}

// Compares a 128-byte table with iconv for each byte whose character exists
// in both code pages; returns how many bytes were compared.
int compareWithIconv(const unsigned char (&table)[128], const char* to, const char* from,
                     unsigned char noBreakSpace)
{
    int compared = 0;
    for (int byte = 128; byte <= 255; ++byte) {
        // The tables deliberately turn the no-break space into a plain space.
        if (byte == noBreakSpace)
            continue;
        const std::optional<unsigned char> expected =
            iconvByte(to, from, static_cast<unsigned char>(byte));
        if (!expected)
            continue;
        ++compared;
        EXPECT_EQ(table[byte - 128], *expected) << from << " byte 0x" << std::hex << byte;
    }
    return compared;
}

} // namespace

TEST(CodePageOracle, WinToDosAgreesWithIconv)
{
    ASSERT_TRUE(converterAvailable("CP866", "CP1251"));
    // 64 letters, Ё ё Є є Ї ї Ў ў, degree, middle dot, numero, currency.
    EXPECT_EQ(compareWithIconv(WinToDos, "CP866", "CP1251", 0xA0), 76);
}

TEST(CodePageOracle, DosToWinAgreesWithIconv)
{
    ASSERT_TRUE(converterAvailable("CP1251", "CP866"));
    EXPECT_EQ(compareWithIconv(DosToWin, "CP1251", "CP866", 0xFF), 76);
}

// Windows characters missing from DOS 866 become ASCII look-alikes or spaces,
// except the three that have a close DOS letter or sign.
TEST(CodePageOracle, WinCharactersMissingFromDosBecomeAscii)
{
    ASSERT_TRUE(converterAvailable("CP866", "CP1251"));
    const int closeCounterparts[] = {0x95, 0xA5, 0xB4}; // bullet, Ґ, ґ
    for (int byte = 128; byte <= 255; ++byte) {
        if (iconvByte("CP866", "CP1251", static_cast<unsigned char>(byte)))
            continue;
        if (std::find(std::begin(closeCounterparts), std::end(closeCounterparts), byte)
            != std::end(closeCounterparts))
            continue;
        EXPECT_LT(WinToDos[byte - 128], 0x80) << "byte 0x" << std::hex << byte;
    }
}

// Every character present in both code pages survives Windows -> DOS -> Windows.
TEST(CodePageOracle, SharedCharactersRoundTrip)
{
    ASSERT_TRUE(converterAvailable("CP866", "CP1251"));
    for (int byte = 128; byte <= 255; ++byte) {
        if (byte == 0xA0 || !iconvByte("CP866", "CP1251", static_cast<unsigned char>(byte)))
            continue;
        EXPECT_EQ(DosToWin[WinToDos[byte - 128] - 128], byte) << "byte 0x" << std::hex << byte;
    }
}

// ---------------------------------------------------------------------------
// Recoding texts

TEST(Recode, WordRecodesAndComesBack)
{
    const std::string windows = bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}); // Привет
    const std::string dos = bytes({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2});
    EXPECT_EQ(recoded(windows, true), dos);
    EXPECT_EQ(recoded(dos, false), windows);
}

TEST(Recode, GuillemetsBecomeQuoteAndGreaterThan)
{
    // «да» in Windows-1251 -> "да> in DOS 866.
    EXPECT_EQ(recoded(bytes({0xAB, 0xE4, 0xE0, 0xBB}), true),
              bytes({0x22, 0xA4, 0xA0, 0x3E}));
}

TEST(Recode, BoxDrawingBecomesAsciiAndIsNotRestored)
{
    // A DOS frame around "ок" with shading below it.
    const std::string dosFrame = bytes({0xC9, 0xCD, 0xCD, 0xBB, 0x0D, 0x0A,
                                        0xBA, 0xAE, 0xAA, 0xBA, 0x0D, 0x0A,
                                        0xC8, 0xCD, 0xCD, 0xBC, 0x0D, 0x0A,
                                        0xB0, 0xB1, 0xB2, 0xDB});
    const std::string windows = recoded(dosFrame, false);
    EXPECT_EQ(windows, "----\r\n|" + bytes({0xEE, 0xEA}) + "|\r\n----\r\n####");

    // Back to DOS only the letters are restored; the frame stays ASCII.
    EXPECT_EQ(recoded(windows, true), "----\r\n|" + bytes({0xAE, 0xAA}) + "|\r\n----\r\n####");
}

TEST(Recode, TablesAreNotInverses)
{
    // Ґ -> DOS Г -> Windows Г.
    EXPECT_EQ(recoded(recoded(bytes({0xA5}), true), false), bytes({0xC3}));
}

TEST(Recode, AsciiAndEmptyTextsAreUnchanged)
{
    const std::string ascii = byteRange(0x00, 0x7F) + "line one\r\n\tline two\r\n";
    EXPECT_EQ(recoded(ascii, true), ascii);
    EXPECT_EQ(recoded(ascii, false), ascii);
    EXPECT_EQ(recoded("", true), "");
    EXPECT_EQ(recoded("", false), "");
}

TEST(Recode, LengthNeverChanges)
{
    const std::string all = byteRange(0x00, 0xFF) + byteRange(0x00, 0xFF);
    EXPECT_EQ(recoded(all, true).size(), all.size());
    EXPECT_EQ(recoded(all, false).size(), all.size());
}

// ---------------------------------------------------------------------------
// Transliteration

struct LatinCase {
    int letter;
    const char* latin;
};

const LatinCase kLatin[] = {
    {0xC0, "A"},  {0xC1, "B"},  {0xC2, "V"},  {0xC3, "G"},  {0xC4, "D"},  {0xC5, "E"},
    {0xC6, "Zh"}, {0xC7, "Z"},  {0xC8, "I"},  {0xC9, "J"},  {0xCA, "K"},  {0xCB, "L"},
    {0xCC, "M"},  {0xCD, "N"},  {0xCE, "O"},  {0xCF, "P"},  {0xD0, "R"},  {0xD1, "S"},
    {0xD2, "T"},  {0xD3, "U"},  {0xD4, "F"},  {0xD5, "H"},  {0xD6, "C"},  {0xD7, "Ch"},
    {0xD8, "Sh"}, {0xD9, "Sh"}, {0xDA, "\""}, {0xDB, "I"},  {0xDC, "'"},  {0xDD, "E"},
    {0xDE, "Ju"}, {0xDF, "Y"},
    {0xE0, "a"},  {0xE1, "b"},  {0xE2, "v"},  {0xE3, "g"},  {0xE4, "d"},  {0xE5, "e"},
    {0xE6, "zh"}, {0xE7, "z"},  {0xE8, "i"},  {0xE9, "j"},  {0xEA, "k"},  {0xEB, "l"},
    {0xEC, "m"},  {0xED, "n"},  {0xEE, "o"},  {0xEF, "p"},  {0xF0, "r"},  {0xF1, "s"},
    {0xF2, "t"},  {0xF3, "u"},  {0xF4, "f"},  {0xF5, "h"},  {0xF6, "c"},  {0xF7, "ch"},
    {0xF8, "sh"}, {0xF9, "sh"}, {0xFA, "\""}, {0xFB, "i"},  {0xFC, "'"},  {0xFD, "e"},
    {0xFE, "ju"}, {0xFF, "y"},
};

TEST(Transliterate, EachLetterHasItsDocumentedSpelling)
{
    ASSERT_EQ(std::size(kLatin), 64u);
    for (const LatinCase& c : kLatin) {
        SCOPED_TRACE(testing::Message() << "letter 0x" << std::hex << c.letter);
        EXPECT_STREQ(Translit[c.letter - 0xC0], c.latin);
        EXPECT_EQ(Transliterate(bytes({c.letter})), c.latin);
    }
}

TEST(Transliterate, Words)
{
    EXPECT_EQ(Transliterate(bytes({0xD9, 0xF3, 0xEA, 0xE0})), "Shuka");           // Щука
    EXPECT_EQ(Transliterate(bytes({0xDE, 0xEB, 0xFF})), "July");                  // Юля
    EXPECT_EQ(Transliterate(bytes({0xC6, 0xE8, 0xE7, 0xED, 0xFC})), "Zhizn'");    // Жизнь
}

TEST(Transliterate, ReusedBufferHoldsOnlyTheNewText)
{
    std::string latin = "leftover text that is longer than the result";
    Transliterate(bytes({0xDE, 0xEB, 0xFF}), latin); // Юля
    EXPECT_EQ(latin, "July");
    Transliterate("", latin);
    EXPECT_EQ(latin, "");
}

TEST(Transliterate, BytesBelowLettersAreKept)
{
    // ASCII, CR LF, TAB, Ё (A8), ё (B8) and all other bytes 80-BF.
    const std::string text = byteRange(0x00, 0xBF) + "\r\n\t";
    EXPECT_EQ(Transliterate(text), text);
    EXPECT_EQ(Transliterate(""), "");
}

TEST(Transliterate, MixedLineKeepsEverythingButLetters)
{
    // "12 ёжиков, Ok!\r\n" -> "12 ёzhikov, Ok!\r\n"
    const std::string text = "12 " + bytes({0xB8, 0xE6, 0xE8, 0xEA, 0xEE, 0xE2}) + ", Ok!\r\n";
    EXPECT_EQ(Transliterate(text), "12 " + bytes({0xB8}) + "zhikov, Ok!\r\n");
}

TEST(Transliterate, IsIdempotent)
{
    const std::string text = byteRange(0x00, 0xFF) + byteRange(0xC0, 0xFF) + "\r\n";
    const std::string once = Transliterate(text);
    EXPECT_EQ(Transliterate(once), once);
    for (char c : once)
        EXPECT_LT(static_cast<unsigned char>(c), 0xC0);
}

// The text grows by one byte for every Ж Ч Ш Щ Ю, either case.
TEST(Transliterate, GrowsByOnePerTwoLetterSpelling)
{
    const int twoLetter[] = {0xC6, 0xD7, 0xD8, 0xD9, 0xDE, 0xE6, 0xF7, 0xF8, 0xF9, 0xFE};
    for (int letter : twoLetter)
        EXPECT_EQ(Transliterate(bytes({letter})).size(), 2u) << "letter " << letter;

    const std::string all = byteRange(0x00, 0xFF);
    EXPECT_EQ(Transliterate(all).size(), all.size() + std::size(twoLetter));

    // Шла Маша по шоссе: Ш, ш and ш add three bytes.
    const std::string sentence = bytes({0xD8, 0xEB, 0xE0, 0x20, 0xCC, 0xE0, 0xF8, 0xE0, 0x20,
                                        0xEF, 0xEE, 0x20, 0xF8, 0xEE, 0xF1, 0xF1, 0xE5});
    EXPECT_EQ(Transliterate(sentence), "Shla Masha po shosse");
    EXPECT_EQ(Transliterate(sentence).size(), sentence.size() + 3);
}

// Long texts are sized and spelled in pieces; the result must not depend on
// where the pieces end, and it is allocated once at its final size and the
// room left for edits (a wrong size shows as a grown capacity). Reference:
// each byte spelled on its own.
TEST(Transliterate, LongTextsMatchLetterByLetterSpelling)
{
    auto letterByLetter = [](const std::string& text) {
        std::string latin;
        for (char c : text)
            latin += Transliterate(std::string(1, c));
        return latin;
    };

    // Only two-letter letters: the most growth, on every byte; 20005 bytes
    // so that the last few do not fill a whole piece.
    std::string twoLetters;
    const std::string jsh = bytes({0xC6, 0xF8, 0xD9, 0xFE, 0xF7});
    while (twoLetters.size() < 20005)
        twoLetters += jsh;
    // Mixed text of odd length, so no piece ends where another begins.
    std::string mixed;
    for (int i = 0; mixed.size() < 50001; ++i)
        mixed.push_back(static_cast<char>((i * 73 + 11) % 256));

    for (const std::string& text : {twoLetters, mixed}) {
        const std::string latin = Transliterate(text);
        EXPECT_EQ(latin, letterByLetter(text));
        EXPECT_LE(latin.capacity(), latin.size() + kRoomForEdits + 32);
    }
    EXPECT_EQ(Transliterate(twoLetters).size(), 2 * twoLetters.size());
}
