// Tests of the KOI8-R and UTF-8 recodings and of Repair Russian Text: the
// conversions against the C library's converter for every byte and character,
// with our deliberate differences listed, and Repair on our own sentences
// garbled by that converter in every way a text meets.

#include "text/recoding.h"
#include "text/repair.h"

#include "text/cyrillic.h"

#include "ByteStrings.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace cyrillic;
using testsupport::byteRange;
using testsupport::bytes;
using testsupport::Converter;
using testsupport::hex;

namespace {

std::string utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::string koi8Recoded(std::string text)
{
    RecodeKoi8(text.data(), text.size());
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// KOI8-R -> Windows-1251

struct Deliberate {
    int byte;
    int ours;
    const char* why;
};

// Every KOI8-R byte whose character Windows-1251 lacks: the converter refuses
// it, we give an ASCII stand-in.
const Deliberate kKoiDifferences[] = {
    {0x80, '-', "box: horizontal line"},       {0x81, '|', "box: vertical line"},
    {0x82, '-', "box: corner"},                {0x83, '-', "box: corner"},
    {0x84, '-', "box: corner"},                {0x85, '-', "box: corner"},
    {0x86, '|', "box: tee runs up and down"},  {0x87, '|', "box: tee runs up and down"},
    {0x88, '-', "box: tee down only"},         {0x89, '-', "box: tee up only"},
    {0x8A, '|', "box: crossing"},              {0x8B, '#', "upper half block"},
    {0x8C, '#', "lower half block"},           {0x8D, '#', "full block"},
    {0x8E, '#', "left half block"},            {0x8F, '#', "right half block"},
    {0x90, '#', "light shade"},                {0x91, '#', "medium shade"},
    {0x92, '#', "dark shade"},                 {0x93, '?', "top half integral"},
    {0x94, '#', "black square, a block as in DOS"},
    {0x95, '?', "bullet operator"},            {0x96, '?', "square root"},
    {0x97, '?', "almost equal to"},            {0x98, '?', "less-than or equal to"},
    {0x99, '?', "greater-than or equal to"},   {0x9B, '?', "bottom half integral"},
    {0x9D, '?', "superscript two"},            {0x9F, '?', "division sign"},
    {0xA0, '-', "box: double horizontal"},     {0xA1, '|', "box: double vertical"},
    {0xA2, '-', "box: corner"},                {0xA4, '-', "box: corner"},
    {0xA5, '-', "box: corner"},                {0xA6, '-', "box: corner"},
    {0xA7, '-', "box: corner"},                {0xA8, '-', "box: corner"},
    {0xA9, '-', "box: corner"},                {0xAA, '-', "box: corner"},
    {0xAB, '-', "box: corner"},                {0xAC, '-', "box: corner"},
    {0xAD, '-', "box: corner"},                {0xAE, '-', "box: corner"},
    {0xAF, '|', "box: tee runs up and down"},  {0xB0, '|', "box: tee runs up and down"},
    {0xB1, '|', "box: tee runs up and down"},  {0xB2, '|', "box: tee runs up and down"},
    {0xB4, '|', "box: tee runs up and down"},  {0xB5, '|', "box: tee runs up and down"},
    {0xB6, '-', "box: tee down only"},         {0xB7, '-', "box: tee down only"},
    {0xB8, '-', "box: tee down only"},         {0xB9, '-', "box: tee up only"},
    {0xBA, '-', "box: tee up only"},           {0xBB, '-', "box: tee up only"},
    {0xBC, '|', "box: crossing"},              {0xBD, '|', "box: crossing"},
    {0xBE, '|', "box: crossing"},
};

const Deliberate* findDeliberate(const Deliberate* begin, const Deliberate* end, int byte)
{
    const Deliberate* found =
        std::find_if(begin, end, [byte](const Deliberate& d) { return d.byte == byte; });
    return found == end ? nullptr : found;
}

TEST(Koi8Oracle, EveryByteAgreesWithIconvOrIsAListedDifference)
{
    const Converter koiToWin("CP1251", "KOI8-R");
    ASSERT_TRUE(koiToWin.available());
    int listedSeen = 0;
    for (int byte = 0; byte <= 255; ++byte) {
        SCOPED_TRACE(testing::Message() << "KOI8-R byte 0x" << std::hex << byte);
        const std::string in(1, static_cast<char>(byte));
        const std::string ours = koi8Recoded(in);
        const std::optional<std::string> theirs = koiToWin(in);
        const Deliberate* listed =
            findDeliberate(std::begin(kKoiDifferences), std::end(kKoiDifferences), byte);
        if (listed) {
            ++listedSeen;
            EXPECT_EQ(static_cast<unsigned char>(ours[0]), listed->ours) << listed->why;
            EXPECT_NE(theirs, ours) << "listed as different, but agrees: " << listed->why;
        } else {
            ASSERT_TRUE(theirs.has_value()) << "iconv refuses an unlisted byte";
            EXPECT_EQ(hex(ours), hex(*theirs));
        }
        if (byte >= 128)
            EXPECT_EQ(static_cast<unsigned char>(ours[0]), KoiToWin[byte - 128]);
    }
    EXPECT_EQ(listedSeen, static_cast<int>(std::size(kKoiDifferences)));
}

// A box or block piece that both DOS 866 and KOI8-R have becomes the same
// ASCII stand-in from either code page.
TEST(Koi8Oracle, BoxPiecesMatchTheDosTable)
{
    const Converter koiToUtf8("UTF-8", "KOI8-R");
    const Converter utf8ToDos("CP866", "UTF-8");
    ASSERT_TRUE(koiToUtf8.available() && utf8ToDos.available());
    int shared = 0;
    for (int byte = 0x80; byte <= 0xBF; ++byte) {
        const std::string character = *koiToUtf8(std::string(1, static_cast<char>(byte)));
        const std::optional<std::string> dos = utf8ToDos(character);
        const bool boxOrBlock = character.compare(0, 2, "\xE2\x94") == 0 // U+2500..U+253F
            || character.compare(0, 2, "\xE2\x95") == 0                  // U+2540..U+257F
            || character.compare(0, 2, "\xE2\x96") == 0;                 // U+2580..U+25BF
        if (!dos || !boxOrBlock)
            continue;
        ++shared;
        SCOPED_TRACE(testing::Message() << "KOI8-R byte 0x" << std::hex << byte);
        EXPECT_EQ(KoiToWin[byte - 128], DosToWin[static_cast<unsigned char>((*dos)[0]) - 128]);
    }
    // 40 lines and corners, 3 shades, 5 blocks and the black square.
    EXPECT_EQ(shared, 49);
}

TEST(RecodeKoi8, AsciiAndLengthStay)
{
    const std::string all = byteRange(0x00, 0xFF) + "\r\n";
    const std::string recoded = koi8Recoded(all);
    ASSERT_EQ(recoded.size(), all.size());
    EXPECT_EQ(recoded.substr(0, 128), all.substr(0, 128));
    EXPECT_EQ(recoded.substr(256), "\r\n");
}

// ---------------------------------------------------------------------------
// Windows-1251 <-> UTF-8

// Byte 98 has no character in Windows-1251; the converter refuses it, we
// carry it as U+0098 so that every byte survives the trip.
TEST(Utf8Oracle, EachWindowsByteAgreesWithIconvBut98)
{
    const Converter winToUtf8("UTF-8", "CP1251");
    ASSERT_TRUE(winToUtf8.available());
    for (int byte = 0; byte <= 255; ++byte) {
        SCOPED_TRACE(testing::Message() << "Windows byte 0x" << std::hex << byte);
        const std::string in(1, static_cast<char>(byte));
        const std::optional<std::string> theirs = winToUtf8(in);
        if (byte == 0x98) {
            EXPECT_FALSE(theirs.has_value()) << "listed as different, but iconv converts it";
            EXPECT_EQ(hex(WindowsToUtf8(in)), "C2 98");
        } else {
            ASSERT_TRUE(theirs.has_value());
            EXPECT_EQ(hex(WindowsToUtf8(in)), hex(*theirs));
            EXPECT_EQ(hex(Utf8ToWindows(*theirs)), hex(in));
        }
    }
}

// Every character of the Basic Multilingual Plane but the surrogates, plus
// some beyond it: our byte where the converter has one, '?' where it refuses
// (one '?' per character), except U+0098.
TEST(Utf8Oracle, EveryCharacterAgreesWithIconvBut0098)
{
    const Converter utf8ToWin("CP1251", "UTF-8");
    ASSERT_TRUE(utf8ToWin.available());
    std::vector<char32_t> characters;
    for (char32_t c = 0; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            characters.push_back(c);
    for (char32_t c : {0x10000, 0x1F600, 0x1F4A9, 0x20000, 0x100000, 0x10FFFF})
        characters.push_back(c);

    int questionMarks = 0;
    for (const char32_t c : characters) {
        const std::string in = utf8Of(c);
        const std::string ours = Utf8ToWindows(in);
        if (c == 0x98) {
            EXPECT_FALSE(utf8ToWin(in).has_value()) << "listed as different, but iconv converts it";
            EXPECT_EQ(hex(ours), "98");
            continue;
        }
        const std::optional<std::string> theirs = utf8ToWin(in);
        const std::string expected = theirs ? *theirs : "?";
        if (hex(ours) != hex(expected)) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << ": ours "
                          << hex(ours) << ", iconv " << hex(expected);
            if (++questionMarks > 20)
                break; // enough to see the fault
        }
    }
}

TEST(Utf8ToWindows, CharactersWindowsLacksBecomeOneQuestionMark)
{
    const struct {
        const char* what;
        std::string utf8;
    } cases[] = {
        {"U+4E2D", "\xE4\xB8\xAD"},
        {"an emoji", "\xF0\x9F\x98\x80"},
        {"U+0081, a C1 control", "\xC2\x81"},
        {"U+00E9", "\xC3\xA9"},
        {"U+FFFD", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToWindows(c.utf8), "?");
        EXPECT_EQ(Utf8ToWindows("a" + c.utf8 + "b"), "a?b");
    }
}

// Bytes that are not part of a well-formed sequence are kept as they are.
TEST(Utf8ToWindows, MalformedBytesAreKept)
{
    const struct {
        const char* what;
        std::string utf8;
        std::string windows;
    } cases[] = {
        {"lone continuation byte", bytes({0x41, 0x80, 0x42}), bytes({0x41, 0x80, 0x42})},
        {"two continuation bytes", bytes({0xBF, 0xB0}), bytes({0xBF, 0xB0})},
        {"truncated two-byte at the end", bytes({0x41, 0xD0}), bytes({0x41, 0xD0})},
        {"truncated three-byte at the end", bytes({0xE2, 0x84}), bytes({0xE2, 0x84})},
        {"truncated four-byte at the end", bytes({0xF0, 0x9F, 0x98}), bytes({0xF0, 0x9F, 0x98})},
        {"overlong C0 80", bytes({0xC0, 0x80}), bytes({0xC0, 0x80})},
        {"overlong C1 BF", bytes({0xC1, 0xBF}), bytes({0xC1, 0xBF})},
        {"overlong E0 80 80", bytes({0xE0, 0x80, 0x80}), bytes({0xE0, 0x80, 0x80})},
        {"overlong F0 80 80 80", bytes({0xF0, 0x80, 0x80, 0x80}), bytes({0xF0, 0x80, 0x80, 0x80})},
        {"surrogate ED A0 80", bytes({0xED, 0xA0, 0x80}), bytes({0xED, 0xA0, 0x80})},
        {"above U+10FFFF: F4 90 80 80", bytes({0xF4, 0x90, 0x80, 0x80}),
         bytes({0xF4, 0x90, 0x80, 0x80})},
        {"F5 lead", bytes({0xF5, 0x80, 0x80, 0x80}), bytes({0xF5, 0x80, 0x80, 0x80})},
        {"FF lead", bytes({0xFF, 0x41}), bytes({0xFF, 0x41})},
        {"bad lead then а", bytes({0xE0, 0xD0, 0xB0}), bytes({0xE0, 0xE0})},
        {"lead cut by ASCII then а", bytes({0xD0, 0x41, 0xD0, 0xB0}), bytes({0xD0, 0x41, 0xE0})},
        {"three-byte cut by а", bytes({0xE2, 0x84, 0xD0, 0xB0}), bytes({0xE2, 0x84, 0xE0})},
        {"CR LF inside a cut sequence", bytes({0xD0, 0x0D, 0x0A, 0xB0}),
         bytes({0xD0, 0x0D, 0x0A, 0xB0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hex(Utf8ToWindows(c.utf8)), hex(c.windows));
    }
}

// What UTF-8 To Windows makes '?' of, for the status bar: each character
// once in the list, every one counted; kept bytes and '?' itself are none.
TEST(LackedInUtf8, NamesWhatBecomesQuestionMarks)
{
    const struct {
        const char* what;
        std::string utf8;
        std::size_t count;
        std::vector<std::string> first;
    } cases[] = {
        {"nothing lacked", "Привет, мир? €", 0, {}},
        {"one of each kind, three named", "Café 😀 中文", 4, {"é", "😀", "中"}},
        {"repeats counted, named once", "éé😀é", 4, {"é", "😀"}},
        {"only the first three named", "abcé中文😀ü", 5, {"é", "中", "文"}},
        {"malformed bytes are kept, not lacked", bytes({0xFF, 0xC0, 0x80, 0xED, 0xA0, 0x80, 0xE2, 0x84}), 0, {}},
        {"U+0098 is Windows-1251's byte 98", bytes({0xC2, 0x98}), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lacked lacked = LackedInUtf8(c.utf8, 3);
        EXPECT_EQ(lacked.count, c.count);
        EXPECT_EQ(lacked.first, c.first);
        const std::string windows = Utf8ToWindows(c.utf8);
        EXPECT_EQ(std::size_t(std::count(windows.begin(), windows.end(), '?')),
                  std::size_t(std::count(c.utf8.begin(), c.utf8.end(), '?')) + c.count)
            << "each lacked character is one more '?' of UTF-8 To Windows";
    }
}

TEST(Utf8ToWindows, LongMixedTextAcrossTheAsciiFastPath)
{
    // ASCII runs of every length 0..17 between letters and signs, so that
    // each position of the 8-byte steps meets a sequence.
    std::string utf8;
    std::string windows;
    for (int run = 0; run < 18; ++run) {
        utf8 += std::string(run, 'x') + "\xD0\xAF" + std::string(run, '.') + "\xE2\x80\x94"
            + "\r\n" + "\xD1\x91";
        windows += std::string(run, 'x') + "\xDF" + std::string(run, '.') + "\x97" + "\r\n" + "\xB8";
    }
    EXPECT_EQ(hex(Utf8ToWindows(utf8)), hex(windows));
    EXPECT_EQ(hex(WindowsToUtf8(windows)), hex(utf8));
}

// Long texts go through the decoders that take sixteen or eight bytes at a
// time. Texts are made of pieces that each decode on their own (none starts
// with a continuation byte, so no two join into one sequence), and the
// pieces decoded one by one, each too short for those decoders, are the
// expected result. Both the decoder this processor uses and the one for
// processors without a bit gather must give it.
TEST(Utf8ToWindows, LongTextsDecodeAsTheirPiecesDo)
{
    const std::vector<std::string> pieces = {
        "a", " ", "Z", "\r\n", ".", "7",
        "\xD0\xB0", "\xD0\xBF", "\xD1\x80", "\xD1\x8F", "\xD0\x90", "\xD0\xAF", // а п р я А Я
        "\xD0\x81", "\xD1\x91",                                                   // Ё ё
        "\xD1\x94", "\xD0\x84", "\xD0\x80", "\xD1\x90", "\xD1\x81", "\xD0\x91", // є Є Ѐ ѐ с Б
        "\xE2\x80\x94", "\xE2\x84\x96", "\xF0\x9F\x98\x80", "\xC2\xA0",          // — № emoji nbsp
        "\xD0" "A", "\xD1", "A\x80", "\xC0\x80", "\xED\xA0\x80", "\xE2\x84",      // malformed
    };
    const std::uint32_t start = 20261216u;
    std::mt19937 random(start);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(testing::Message() << "start value " << start << ", round " << round);
        // Mostly letters, as in Russian text, so that long fast runs happen.
        const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 400)(random);
        const std::size_t variety = round % 2 == 0 ? 14 : pieces.size();
        std::string utf8;
        std::string expected;
        for (std::size_t k = 0; k < count; ++k) {
            const std::string& piece = pieces[random() % variety];
            utf8 += piece;
            expected += Utf8ToWindows(piece);
        }
        ASSERT_EQ(hex(Utf8ToWindows(utf8)), hex(expected));
        ASSERT_EQ(hex(detail::Utf8ToWindowsPortable(utf8)), hex(expected));
    }
}

// A converted whole text becomes the editor's text; spare capacity lets the
// editor take the next keys without copying it.
TEST(WholeTextResults, LeaveRoomForEdits)
{
    const std::string windows = "\xCF\xF0\xE8\xE2\xE5\xF2, world\r\n";
    const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, world\r\n";
    const struct {
        const char* what;
        std::string result;
    } cases[] = {
        {"Convert To Latin", Transliterate(windows)},
        {"UTF-8 To Windows", Utf8ToWindows(utf8)},
        {"Windows To UTF-8", WindowsToUtf8(windows)},
        {"a KOI8-R repair", ApplyRepair(Repair{1, Recoding::Koi8, Recoding::Koi8}, windows)},
        {"a DOS repair twice", ApplyRepair(Repair{2, Recoding::Dos, Recoding::Dos}, windows)},
        {"a UTF-8 repair", ApplyRepair(Repair{1, Recoding::Utf8, Recoding::Utf8}, utf8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GE(c.result.capacity() - c.result.size(), kRoomForEdits);
    }
}

TEST(WindowsToUtf8, AllBytesComeBack)
{
    const std::string all = byteRange(0x00, 0xFF);
    const std::string utf8 = WindowsToUtf8(all);
    EXPECT_EQ(utf8.size(), 128u + 2 * 128u + 18u); // 18 signs take three bytes
    EXPECT_EQ(hex(Utf8ToWindows(utf8)), hex(all));
    EXPECT_EQ(WindowsToUtf8(""), "");
    EXPECT_EQ(Utf8ToWindows(""), "");
}

TEST(WindowsToUtf8, RandomTextsComeBack)
{
    const std::uint32_t start = 20240611u;
    std::mt19937 random(start);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "start value " << start << ", round " << round);
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 300)(random);
        std::string text;
        for (std::size_t i = 0; i < size; ++i)
            text.push_back(static_cast<char>(random() & 0xFF));
        const std::string utf8 = WindowsToUtf8(text);
        ASSERT_EQ(hex(Utf8ToWindows(utf8)), hex(text));
    }
}

// ---------------------------------------------------------------------------
// Repair Russian Text

namespace {

// Our own sentences, written here in UTF-8 for readability.
const char* const kSentences[] = {
    "Съешь же ещё этих мягких французских булок, да выпей чаю.",
    "Привет, как дела?",
    "В 2024 году мы открыли 15 новых магазинов в Москве и Казани.\r\n"
    "Спасибо всем, кто пришёл!",
    "Файл README лежит в папке docs, а отчёт в формате PDF отправлен по e-mail.",
    "Жили-были дед да баба, и была у них курочка Ряба.",
    "Вечером мы долго гуляли по набережной, смотрели на реку и говорили о том, как "
    "быстро проходит лето. Утром снова начиналась работа, но никто не хотел об этом "
    "думать: впереди была целая неделя отпуска, и каждый строил свои планы.\r\n"
    "Сергей собирался на рыбалку, Ольга хотела наконец дочитать книгу.",
    "ВНИМАНИЕ! ЗАВТРА ВОДЫ НЕ БУДЕТ С 9 ДО 18 ЧАСОВ.",
    "Ёлка стояла в углу; на ней висели шары, звёзды и гирлянды (всего 120 штук).",
    "Щука, объявление и подъезд: 3 слова с буквами Щ и Ъ.",
};

std::string windowsText(const std::string& utf8)
{
    static const Converter toWindows("CP1251", "UTF-8");
    return toWindows(utf8).value();
}

const char* iconvName(Recoding r)
{
    switch (r) {
    case Recoding::Dos:
        return "CP866";
    case Recoding::Koi8:
        return "KOI8-R";
    case Recoding::Utf8:
        break;
    }
    return "UTF-8";
}

const char* nameOf(Recoding r)
{
    switch (r) {
    case Recoding::Dos:
        return "DOS";
    case Recoding::Koi8:
        return "KOI8-R";
    case Recoding::Utf8:
        break;
    }
    return "UTF-8";
}

// Windows text encoded by the converter as `target`. Byte 98 has no character
// in the converter's Windows-1251; for UTF-8 it is carried as U+0098, as
// WindowsToUtf8 does (the one listed difference), so that a text encoded once
// can be encoded again.
std::optional<std::string> encoded(const std::string& windows, Recoding target)
{
    const Converter convert(iconvName(target), "CP1251");
    if (target != Recoding::Utf8)
        return convert(windows);
    std::string out;
    std::size_t done = 0;
    while (done <= windows.size()) {
        const std::size_t stop = std::min(windows.find('\x98', done), windows.size());
        const std::optional<std::string> piece = convert(windows.substr(done, stop - done));
        if (!piece)
            return std::nullopt;
        out += *piece;
        if (stop < windows.size())
            out += "\xC2\x98";
        done = stop + 1;
    }
    return out;
}

// How a text was garbled: encoded as `first` and, for twice, the result taken
// for Windows text and encoded again as `second`. Repair undoes it in the
// reverse order.
struct Garbling {
    int times;
    Recoding first;
    Recoding second;
};

std::vector<Garbling> allGarblings()
{
    const Recoding all[] = {Recoding::Dos, Recoding::Koi8, Recoding::Utf8};
    std::vector<Garbling> ways;
    for (Recoding first : all)
        ways.push_back({1, first, first});
    for (Recoding first : all)
        for (Recoding second : all)
            ways.push_back({2, first, second});
    return ways;
}

std::string describe(const Garbling& g)
{
    std::string s = nameOf(g.first);
    if (g.times == 2)
        s += std::string(" then ") + nameOf(g.second);
    return s;
}

std::string describe(const Repair& r)
{
    if (r.steps == 0)
        return "leave alone";
    std::string s = nameOf(r.recoding);
    if (r.steps == 2)
        s += std::string(" then ") + nameOf(r.second);
    return s;
}

bool hasYo(const std::string& windows)
{
    return windows.find('\xA8') != std::string::npos || windows.find('\xB8') != std::string::npos;
}

// Which garblings the converter can produce at all: the bytes of the first
// encoding, taken for Windows text, must exist in the second code page.
// DOS 866 puts а..п at A0-AF and UTF-8 puts its continuation bytes at 80-BF,
// where Windows-1251 has signs that DOS 866 and KOI8-R lack; KOI8-R puts
// ё and Ё at A3 and B3 (Ј and і in Windows). UTF-8 has every character.
bool producible(const Garbling& g, const std::string& windows)
{
    if (g.times == 1 || g.second == Recoding::Utf8)
        return true;
    return g.first == Recoding::Koi8 && !hasYo(windows);
}

std::optional<std::string> garbled(const std::string& windows, const Garbling& g)
{
    std::optional<std::string> once = encoded(windows, g.first);
    if (!once || g.times == 1)
        return once;
    return encoded(*once, g.second);
}

std::string repaired(const std::string& text)
{
    return ApplyRepair(ChooseRepair(text), text);
}

} // namespace

TEST(RepairRussianText, EveryGarblingOfOurSentencesIsUndone)
{
    int undone = 0;
    for (const char* sentence : kSentences) {
        const std::string windows = windowsText(sentence);
        for (const Garbling& way : allGarblings()) {
            SCOPED_TRACE(testing::Message() << "sentence \"" << sentence << "\", garbled as "
                                            << describe(way));
            const std::optional<std::string> text = garbled(windows, way);
            ASSERT_EQ(text.has_value(), producible(way, windows))
                << "the converter's refusals differ from the expected ones";
            if (!text)
                continue;
            ASSERT_NE(*text, windows);
            const Repair repair = ChooseRepair(*text);
            EXPECT_EQ(hex(ApplyRepair(repair, *text)), hex(windows))
                << "chosen: " << describe(repair);
            ++undone;
        }
    }
    // 9 sentences: 3 single garblings and DOS, KOI8-R and UTF-8 then UTF-8
    // for each, KOI8-R then KOI8-R or DOS for the 5 without ё.
    EXPECT_EQ(undone, 9 * 6 + 5 * 2);
}

TEST(RepairRussianText, CorrectAndForeignTextsAreLeftAlone)
{
    std::vector<std::string> texts;
    for (const char* sentence : kSentences)
        texts.push_back(windowsText(sentence));
    const char* const more[] = {
        "«Ёжик в тумане» — мультфильм 1975 года, его знают все.",
        "Цена: 1 500 руб. (НДС 20%), № 17/03 от 01.02.2024.",
        "Это просто — это текст; в нём нет ничего особенного…",
        "да",
        "Я",
        "Ёж",
        "ООО «Рога и копыта»",
        "Мы запустили build на сервере CI, и все тесты прошли green.\r\n"
        "Next step: отправить release notes заказчику и обновить README.",
        "Кофе, чай, сок — 3 напитка на выбор.\r\n\r\n",
    };
    for (const char* text : more)
        texts.push_back(windowsText(text));
    texts.push_back("The quick brown fox jumps over the lazy dog.\r\n");
    texts.push_back("0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\r\n");
    texts.push_back("");
    texts.push_back(byteRange(0x00, 0x7F));

    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::Message() << "text " << hex(text));
        const Repair repair = ChooseRepair(text);
        EXPECT_EQ(repair.steps, 0) << "chosen: " << describe(repair);
        EXPECT_EQ(ApplyRepair(repair, text), text);
    }
}

// A text with no byte above 7F is never touched, however odd it looks.
TEST(RepairRussianText, AsciiTextsAreAlwaysLeftAlone)
{
    for (const std::string& text : {std::string("rTJ^EF mir"), std::string(5000, '-'),
                                    std::string("a\r\nb\r\n"), std::string(1, '\0')})
        EXPECT_EQ(ChooseRepair(text).steps, 0) << text;
}

// Random Cyrillic letters read as nothing in particular; every recoding
// makes them worse, and the DOS one would turn half of them into the pieces
// of frames. No repair may leave fewer letters than it found.
TEST(RepairRussianText, NoRepairLeavesFewerLetters)
{
    std::mt19937 random(21);
    const auto letters = [&random](std::size_t size, bool words) {
        std::uniform_int_distribution<int> letter(0xC0, 0xFF);
        std::uniform_int_distribution<int> wordLength(1, 9);
        std::string text;
        while (text.size() < size) {
            for (int i = wordLength(random); i > 0; --i)
                text += static_cast<char>(letter(random));
            if (words)
                text += ' ';
        }
        return text;
    };
    const auto share = [](const std::string& text) {
        long n = 0;
        for (const char c : text)
            n += static_cast<unsigned char>(c) >= 0xC0 || c == '\xA8' || c == '\xB8';
        return text.empty() ? 0.0 : double(n) / double(text.size());
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"letters without spaces", letters(200 * 1024, false)},
        {"random words", letters(200 * 1024, true)},
        {"short run of capitals", windowsText("ЖЁСТКИЙ ДИСК СЛОМАЛСЯ ЩЁЛКАЯ")},
        {"one small word", letters(12, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Repair repair = ChooseRepair(c.text);
        const std::string result = ApplyRepair(repair, c.text);
        EXPECT_GE(share(result), share(c.text)) << "chosen: " << describe(repair);
        EXPECT_EQ(result.find_first_of("-|#"), std::string::npos) << "chosen: " << describe(repair);
    }
}

// English with typographic signs has bytes above 7F but nothing to repair;
// the DOS and KOI8-R recodings would make frame pieces of the signs.
TEST(RepairRussianText, SignsAreNotMadeIntoFramePieces)
{
    const std::string texts[] = {
        std::string("\xAB--\xBB \x85 \xB9 1"),
        std::string("\xA9 2024 \xABTalvex\xBB \x97 \xB9" "5"),
        std::string("He said \x93hello\x94 \x96 and left\x85"),
    };
    for (const std::string& text : texts) {
        const Repair repair = ChooseRepair(text);
        EXPECT_EQ(repair.steps, 0) << hex(text) << " chosen: " << describe(repair);
    }
}

TEST(RepairRussianText, RussianLettersAreFoundInAnyCodePage)
{
    const std::string windows = windowsText("Привет, мир");
    const struct {
        const char* name;
        std::string text;
        bool russian;
    } cases[] = {
        {"empty", "", false},
        {"Latin", "The quick brown fox, 2024.", false},
        {"digits and signs", "0123456789 +-*/ (42)", false},
        {"Windows signs only", std::string("caf \xA9 \x85 \x96 \xAB\xBB"), false},
        {"Russian", windows, true},
        {"UTF-8 read as Windows", *encoded(windows, Recoding::Utf8), true},
        {"KOI8-R read as Windows", *encoded(windows, Recoding::Koi8), true},
        {"Russian after 100 KiB of Latin", std::string(100 * 1024, 'x') + ' ' + windows, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasRussianLetters(c.text), c.russian) << c.name;
}

TEST(RepairRussianText, ApplyRepairAppliesTheStepsInOrder)
{
    const std::string windows = windowsText("Привет");
    const std::string koiThenUtf8 = *garbled(windows, {2, Recoding::Koi8, Recoding::Utf8});
    // UTF-8 was encoded last, so it is undone first.
    EXPECT_EQ(ApplyRepair({2, Recoding::Utf8, Recoding::Koi8}, koiThenUtf8), windows);
    EXPECT_NE(ApplyRepair({2, Recoding::Koi8, Recoding::Utf8}, koiThenUtf8), windows);
    EXPECT_EQ(ApplyRepair({1, Recoding::Utf8, Recoding::Dos}, koiThenUtf8),
              *encoded(windows, Recoding::Koi8));
    EXPECT_EQ(ApplyRepair({0, Recoding::Utf8, Recoding::Utf8}, koiThenUtf8), koiThenUtf8);
}

// A long garbled text: the decision comes from the sample at its start, and
// the repair still covers all of it. One text starts with a long English
// part, so the sample must start where the letters do.
// Repairs without a UTF-8 step keep the length and give in place, piece by
// piece, what ApplyRepair gives; the others do not claim to.
TEST(RepairRussianText, InPlaceRepairsMatchTheWholeText)
{
    std::string text;
    for (int b = 0; b < 256; ++b)
        text.push_back(static_cast<char>(b));
    const Recoding all[] = {Recoding::Dos, Recoding::Koi8, Recoding::Utf8};
    for (const Recoding first : all) {
        for (const Recoding second : all) {
            for (const int steps : {1, 2}) {
                const Repair repair{steps, first, second};
                SCOPED_TRACE(testing::Message() << "steps " << steps << ", " << int(first) << " then " << int(second));
                const bool utf8 = first == Recoding::Utf8 || (steps == 2 && second == Recoding::Utf8);
                EXPECT_EQ(KeepsLength(repair), !utf8);
                if (utf8)
                    continue;
                std::string inPlace = text;
                ApplyRepairInPlace(repair, inPlace.data(), 100);
                ApplyRepairInPlace(repair, inPlace.data() + 100, inPlace.size() - 100);
                EXPECT_EQ(hex(inPlace), hex(ApplyRepair(repair, text)));
            }
        }
    }
    EXPECT_TRUE(KeepsLength(Repair{}));
}

TEST(RepairRussianText, LargeTextsAreDecidedFromASampleAndFullyRepaired)
{
    std::string windows;
    for (int round = 0; windows.size() < 200 * 1024; ++round)
        for (const char* sentence : kSentences)
            windows += windowsText(sentence) + (round % 3 == 0 ? "\r\n" : " ");
    const std::string englishFirst =
        [] {
            std::string s;
            while (s.size() < 100 * 1024)
                s += "Plain English words before the Russian part begins.\r\n";
            return s;
        }()
        + windows;

    for (const std::string& original : {windows, englishFirst}) {
        for (const Garbling& way : {Garbling{1, Recoding::Dos, Recoding::Dos},
                                    Garbling{1, Recoding::Koi8, Recoding::Koi8},
                                    Garbling{1, Recoding::Utf8, Recoding::Utf8},
                                    Garbling{2, Recoding::Utf8, Recoding::Utf8}}) {
            SCOPED_TRACE(testing::Message() << "garbled as " << describe(way) << ", "
                                            << original.size() << " bytes");
            const std::string text = garbled(original, way).value();
            ASSERT_GT(text.size(), 200u * 1024);
            const Repair repair = ChooseRepair(text);
            const std::string result = ApplyRepair(repair, text);
            ASSERT_EQ(result.size(), original.size()) << "chosen: " << describe(repair);
            EXPECT_TRUE(result == original) << "chosen: " << describe(repair);
        }
        EXPECT_EQ(ChooseRepair(original).steps, 0);
    }
}

// Writing UTF-8 fast (eight letters at a time) gives what the table gives
// byte by byte, with CRs kept or left out, on every byte in every place.
TEST(Recoding, Utf8WrittenFastIsTheTablesUtf8)
{
    std::string text;
    for (int b = 0; b < 256; ++b) {
        text += char(b);
        text += "\xCF\xF0\xE8\xE2\xE5\xF2, \xFF\xF0\xEE\xF1\xF2\xFC!\r\n"; // Привет, ярость!
        text.append(std::size_t(b % 11), char(0xC0 + b % 64));
    }
    for (const bool dropCr : {false, true})
        for (std::size_t from = 0; from < 9; ++from) {
            SCOPED_TRACE(testing::Message() << "dropCr " << dropCr << " from " << from);
            const std::string_view piece = std::string_view(text).substr(from);
            std::string expected = WindowsToUtf8(piece);
            if (dropCr)
                expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
            std::string fast = "kept";
            AppendUtf8(piece, dropCr, fast);
            EXPECT_EQ(fast, "kept" + expected);
            EXPECT_EQ(Utf8Size(piece, dropCr), expected.size());
            std::string portable;
            detail::AppendUtf8Portable(piece, dropCr, portable);
            EXPECT_EQ(portable, expected);
        }
}
