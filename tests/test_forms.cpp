// Tests of the document forms below the window: each code page's bytes
// against the C library's converter, the exact round trip, the guess of a
// file's encoding and line breaks, and the stored form.

#include "BreakTally.h"
#include "DocumentRule.h"
#include "FormOracle.h"
#include "text/forms.h"
#include "text/recoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace cyrillic;
using testsupport::converterUtf8;
using testsupport::converterWindows;

namespace {

constexpr Encoding kAll[] = {Encoding::Windows1251, Encoding::Utf8,     Encoding::Utf8Bom,    Encoding::Koi8R,
                             Encoding::Dos866,      Encoding::Iso88595, Encoding::MacCyrillic};
constexpr Encoding kSingleBytes[] = {Encoding::Koi8R, Encoding::Dos866, Encoding::Iso88595, Encoding::MacCyrillic};

// Russian prose in Windows-1251 (our own sentences).
const std::string kProse = std::string(
    "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
    "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA, \xE4\xE0 \xE2\xFB\xEF\xE5\xE9 "
    "\xF7\xE0\xFE. \xC2 \xF7\xE0\xF9\xE0\xF5 \xFE\xE3\xE0 \xE6\xE8\xEB \xE1\xFB \xF6\xE8\xF2\xF0\xF3\xF1? "
    "\xC4\xE0, \xED\xEE \xF4\xE0\xEB\xFC\xF8\xE8\xE2\xFB\xE9 \xFD\xEA\xE7\xE5\xEC\xEF\xEB\xFF\xF0!");

// The Windows-1251 text in an encoding, by the converter.
std::string encodedByConverter(Encoding encoding, const std::string& windows)
{
    if (encoding == Encoding::Windows1251)
        return windows;
    const testsupport::Converter toUtf8("UTF-8", "CP1251");
    const auto utf8 = toUtf8(windows);
    EXPECT_TRUE(utf8);
    if (encoding == Encoding::Utf8)
        return *utf8;
    if (encoding == Encoding::Utf8Bom)
        return "\xEF\xBB\xBF" + *utf8;
    const testsupport::Converter toEncoding(testsupport::converterName(encoding), "UTF-8");
    const auto bytes = toEncoding(*utf8);
    EXPECT_TRUE(bytes);
    return bytes.value_or("");
}

} // namespace

// Every byte of each single-byte code page decodes exactly when, and into
// what, the converter reads it as a Windows-1251 character; every
// Windows-1251 character encodes when the converter writes it in the page.
TEST(Forms, SingleByteCodePagesAgreeWithTheConverter)
{
    for (const Encoding encoding : kSingleBytes) {
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(testing::Message() << "encoding " << int(encoding) << " byte " << b);
            const std::string byte(1, char(b));
            const auto utf8 = converterUtf8(encoding, byte);
            ASSERT_TRUE(utf8);
            const auto windows = converterWindows(*utf8);
            std::string text;
            const Decoding decoded = DecodeBytes(encoding, byte, text);
            EXPECT_EQ(decoded == Decoding::Exact, windows.has_value());
            if (windows && decoded == Decoding::Exact)
                EXPECT_EQ(text, *windows);
        }
        for (int w = 0; w < 256; ++w) {
            SCOPED_TRACE(testing::Message() << "encoding " << int(encoding) << " Windows byte " << w);
            const std::string utf8 = WindowsToUtf8(std::string(1, char(w)));
            const testsupport::Converter toEncoding(testsupport::converterName(encoding), "UTF-8");
            const auto expected = toEncoding(utf8);
            EXPECT_EQ(EncodingHas(encoding, static_cast<unsigned char>(w)), expected.has_value());
            std::string out;
            if (expected && AppendEncoded({encoding, LineBreaks::CrLf}, std::string(1, char(w)), out))
                EXPECT_EQ(out, *expected);
        }
    }
}

TEST(Forms, Utf8DecodesExactlyOnlyWhatWindows1251Has)
{
    struct Case {
        const char* name;
        std::string bytes;
        Decoding expected;
    } cases[] = {
        {"ASCII", "plain", Decoding::Exact},
        {"Russian and signs", encodedByConverter(Encoding::Utf8, kProse + "\xAB\x97\xB9\x85\xBB"), Decoding::Exact},
        {"byte 98's character", "\xC2\x98", Decoding::Exact},
        {"a character Windows-1251 lacks", "\xE4\xB8\x96", Decoding::Lacking},
        {"beyond the first plane", "\xF0\x9F\x98\x80", Decoding::Lacking},
        {"a byte-order mark inside", "a\xEF\xBB\xBF", Decoding::Lacking},
        {"a lone continuation", "a\x80", Decoding::Invalid},
        {"cut off", "\xD0", Decoding::Invalid},
        {"overlong", "\xC0\xAF", Decoding::Invalid},
        {"surrogate", "\xED\xA0\x80", Decoding::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        EXPECT_EQ(DecodeBytes(Encoding::Utf8, c.bytes, text), c.expected);
        if (c.expected == Decoding::Exact) {
            std::string back;
            ASSERT_TRUE(AppendEncoded({Encoding::Utf8, LineBreaks::CrLf}, text, back));
            EXPECT_EQ(back, c.bytes);
        }
    }
    std::string text;
    EXPECT_EQ(DecodeBytes(Encoding::Utf8Bom, "abc", text), Decoding::Invalid) << "no mark";
    ASSERT_EQ(DecodeBytes(Encoding::Utf8Bom, "\xEF\xBB\xBF" "abc", text), Decoding::Exact);
    EXPECT_EQ(text, "abc");
}

// Writing LF drops the CR of each CR LF; saving refuses what the encoding
// lacks.
TEST(Forms, EncodingWritesTheFormsLineBreaksAndRefusesMissingCharacters)
{
    std::string out;
    ASSERT_TRUE(AppendEncoded({Encoding::Windows1251, LineBreaks::Lf}, "a\r\nb\r\n", out));
    EXPECT_EQ(out, "a\nb\n");
    out.clear();
    ASSERT_TRUE(AppendEncoded({Encoding::Utf8, LineBreaks::Lf}, "\xFF\r\n", out));
    EXPECT_EQ(out, "\xD1\x8F\n");
    EXPECT_EQ(EncodedSize({Encoding::Utf8, LineBreaks::Lf}, "\xFF\r\n"), 3u);
    out.clear();
    EXPECT_FALSE(AppendEncoded({Encoding::Koi8R, LineBreaks::CrLf}, "\x80", out)) << "KOI8-R has no Ђ";
    EXPECT_FALSE(AppendEncoded({Encoding::Dos866, LineBreaks::CrLf}, "\xAB", out)) << "DOS 866 has no «";
    EXPECT_TRUE(AppendEncoded({Encoding::Utf8, LineBreaks::CrLf}, "\x80\x98", out));
    EXPECT_EQ(ByteOrderMark(Encoding::Utf8Bom), "\xEF\xBB\xBF");
    EXPECT_EQ(ByteOrderMark(Encoding::Utf8), "");
}

// Encoding into one buffer, slice after slice, as saving does: every
// character the encoding has, in either kind of line breaks, gives what the
// converter gives, and nothing is written past the room asked for.
TEST(Forms, EncodingIntoABufferMatchesTheConverter)
{
    for (const Encoding encoding : kAll)
        for (const LineBreaks breaks : {LineBreaks::CrLf, LineBreaks::Lf}) {
            SCOPED_TRACE(testing::Message() << "encoding " << int(encoding) << " breaks " << int(breaks));
            std::string text;
            for (int b = 1; b < 256; ++b)
                if (b != '\r' && b != 0x98 && EncodingHas(encoding, static_cast<unsigned char>(b)))
                    text += static_cast<char>(b);
            text += "\r\n" + kProse + "\r\n\r\n";
            std::string expected = encodedByConverter(encoding == Encoding::Utf8Bom ? Encoding::Utf8 : encoding, text);
            if (breaks == LineBreaks::Lf)
                expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
            const DocumentForm form{encoding, breaks};
            for (const std::size_t slice : {std::size_t(1), std::size_t(7), std::size_t(64), text.size()}) {
                SCOPED_TRACE(testing::Message() << "slices of " << slice);
                const std::string guard(32, '\x5A');
                std::string buffer(EncodedRoom(form, slice), '\0');
                buffer += guard;
                std::string made;
                for (std::size_t at = 0; at < text.size(); at += slice) {
                    const std::size_t size = EncodeInto(form, std::string_view(text).substr(at, slice), buffer.data());
                    made.append(buffer, 0, size);
                    ASSERT_EQ(buffer.substr(buffer.size() - guard.size()), guard);
                }
                EXPECT_EQ(made, expected);
            }
        }
}

// The prose in every encoding, whole and cut to forty characters, is found
// in its encoding, or in one that shows it the same.
TEST(Forms, DetectionFindsEachEncodingOfProse)
{
    for (const std::size_t length : {std::size_t(40), kProse.size()}) {
        const std::string windows = kProse.substr(0, length);
        for (const Encoding encoding : kAll) {
            SCOPED_TRACE(testing::Message() << "encoding " << int(encoding) << " length " << length);
            const std::string bytes = encodedByConverter(encoding, windows);
            const Encoding found = DetectEncoding(bytes);
            std::string text;
            ASSERT_EQ(DecodeBytes(found, bytes, text), Decoding::Exact);
            EXPECT_EQ(text, windows);
            if (length == kProse.size())
                EXPECT_EQ(found, encoding);
        }
    }
}

// Readings that are close: KOI8-R in small letters reads in Windows-1251 as
// a shout in capitals, whose small letters the scorer finds nearly as
// Russian, and a word stressed in capitals reads as one in mixed case; Ukrainian in ISO-8859-5 has letters Russian lacks. A shout in
// Windows-1251 stays Windows-1251.
TEST(Forms, DetectionTellsCloseReadingsApart)
{
    struct Case {
        const char* name;
        const char* utf8;
        const char* converter;
        Encoding expected;
    } cases[] = {
        {"KOI8-R in small letters", "вечером объявление чащах экземпляр южных", "KOI8-R", Encoding::Koi8R},
        {"Windows-1251 in capitals", "ВЕЧЕРОМ ОБЪЯВЛЕНИЕ ЧАЩАХ ЭКЗЕМПЛЯР ЮЖНЫХ", "CP1251", Encoding::Windows1251},
        // As alike as the two readings are scored: small letters win a tie.
        {"KOI8-R in small letters, a short line", "рение, в ней человек перерастает себя.", "KOI8-R", Encoding::Koi8R},
        // A word's beginning stressed in capitals is still a Russian word;
        // KOI8-R read as Windows-1251 makes small letters then capitals.
        {"KOI8-R with a stressed beginning", "Да, здравствует ИНТЕРНЕТционал!!!", "KOI8-R", Encoding::Koi8R},
        {"KOI8-R with stressed beginnings", "Женщина - БЕСподобна, ЗАДумался", "KOI8-R", Encoding::Koi8R},
        {"Windows-1251 with a stressed beginning", "Да, здравствует ИНТЕРНЕТционал!!!", "CP1251",
         Encoding::Windows1251},
        {"Ukrainian in ISO-8859-5",
         "Син прийшов зі школи і каже батькові: тату, нам у школі задали розповісти, що таке "
         "багатозадачність. Чи не міг би ти мені показати? Батько відповів, що зараз він зайнятий, але "
         "ввечері все пояснить.",
         "ISO-8859-5", Encoding::Iso88595},
        {"Ukrainian in Windows-1251",
         "Син прийшов зі школи і каже батькові: тату, нам у школі задали розповісти, що таке "
         "багатозадачність.",
         "CP1251", Encoding::Windows1251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::Converter convert(c.converter, "UTF-8");
        const auto bytes = convert(c.utf8);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(DetectEncoding(*bytes), c.expected);
    }
}

TEST(Forms, DetectionLeavesWhatIsNotClearAsWindows1251)
{
    EXPECT_EQ(DetectEncoding(""), Encoding::Windows1251);
    EXPECT_EQ(DetectEncoding("plain ASCII\n"), Encoding::Windows1251);
    // UTF-8 in the sample but broken further on: asked again, not UTF-8.
    EXPECT_EQ(DetectEncoding(encodedByConverter(Encoding::Utf8, kProse) + "\xFF", true), Encoding::Windows1251);
    // Letters of no language at all stay as they are.
    EXPECT_EQ(DetectEncoding(std::string(300, '\xFC')), Encoding::Windows1251);
}

TEST(Forms, LineBreakStyle)
{
    EXPECT_EQ(BreakStyleOf(0, 0, false), BreakStyle::None);
    EXPECT_EQ(BreakStyleOf(3, 0, true), BreakStyle::CrLf);
    EXPECT_EQ(BreakStyleOf(3, 3, false), BreakStyle::Lf);
    EXPECT_EQ(BreakStyleOf(3, 3, true), BreakStyle::Mixed) << "lone CRs";
    EXPECT_EQ(BreakStyleOf(3, 1, true), BreakStyle::Mixed);
    EXPECT_EQ(BreaksFor(BreakStyle::Lf, Encoding::Windows1251), LineBreaks::Lf);
    EXPECT_EQ(BreaksFor(BreakStyle::None, Encoding::Windows1251), LineBreaks::CrLf);
    EXPECT_EQ(BreaksFor(BreakStyle::None, Encoding::Utf8), LineBreaks::Lf);
    EXPECT_EQ(BreaksFor(BreakStyle::None, Encoding::Utf8Bom), LineBreaks::Lf);
    EXPECT_EQ(BreaksFor(BreakStyle::Mixed, Encoding::Utf8), LineBreaks::CrLf);
}

TEST(Forms, StoredFormsAreTwoStableBytes)
{
    EXPECT_EQ(StoreForm({Encoding::MacCyrillic, LineBreaks::Lf}).encoding, 6);
    EXPECT_EQ(StoreForm({Encoding::MacCyrillic, LineBreaks::Lf}).breaks, 1);
    for (const Encoding encoding : kAll)
        for (const LineBreaks breaks : {LineBreaks::CrLf, LineBreaks::Lf}) {
            const DocumentForm form{encoding, breaks};
            EXPECT_EQ(LoadForm(StoreForm(form)), form);
        }
    EXPECT_FALSE(LoadForm({7, 0}));
    EXPECT_FALSE(LoadForm({0, 2}));
}

namespace {

// What the decoder made of UTF-8 given in pieces.
struct Decoded {
    std::string text;
    unsigned loss = 0;
    BreakTally breaks;
};

// The bytes fed as a file reader feeds them: what a piece leaves undecoded
// comes again before the next one. Pieces end at `cuts`.
Decoded decodeInPieces(const std::string& bytes, const std::vector<std::size_t>& cuts, bool portable)
{
    Utf8Decoder decoder;
    if (portable)
        decoder.UsePortable();
    Decoded decoded;
    std::string pending;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t to = k < cuts.size() ? cuts[k] : bytes.size();
        pending += bytes.substr(from, to - from);
        from = to;
        const bool last = k == cuts.size();
        const std::size_t used = decoder.Decode(pending, last, decoded.text);
        EXPECT_LE(pending.size() - used, last ? 0u : 3u) << "a piece leaves at most a cut character";
        pending.erase(0, used);
    }
    decoded.loss = decoder.Loss();
    decoded.breaks = decoder.Breaks();
    return decoded;
}

std::string longProse(const char* breaks)
{
    std::string windows;
    for (int n = 0; windows.size() < 200 * 1024; ++n)
        windows += kProse.substr(0, 20 + std::size_t(n * 37) % (kProse.size() - 20)) + (n % 9 == 0 ? "\xAB\x97\xB9" : "")
            + breaks + (n % 13 == 0 ? breaks : "");
    return windows;
}

// Russian prose in UTF-8 (two-byte letters, blanks and LFs) of exactly
// `offset` bytes, then `inside`, then more prose: puts a break or a cut
// character where the decoder divides its work (the 64 KiB slices, their
// middles, the sixteen bytes of a step).
std::string utf8With(std::size_t offset, const std::string& inside)
{
    std::string utf8;
    for (std::size_t n = 0; utf8.size() + 2 <= offset; ++n)
        utf8 += n % 61 == 60 ? "\n" : n % 7 == 6 ? " " : "\xD0\xB6";
    utf8.append(offset - utf8.size(), ' ');
    utf8 += inside;
    for (std::size_t n = 0; n < 300; ++n)
        utf8 += n % 7 == 6 ? "\xD1\x8F " : "\xD0\x81";
    return utf8;
}

} // namespace

// UTF-8 decoded piece by piece, its line breaks made CR LF in the same pass,
// gives what the converter and the editor's break rule give, wherever the
// pieces are cut (inside a character, between CR and LF), with the fast
// decoder and the portable one; what does not decode exactly is told.
TEST(Forms, Utf8DecodedInPiecesIsTheWholeDecodedWithBreaksMade)
{
    struct Case {
        const char* name;
        std::string utf8;
        unsigned loss;
    };
    const Case cases[] = {
        {"prose, LF", encodedByConverter(Encoding::Utf8, longProse("\n")), 0},
        {"prose, CR LF", encodedByConverter(Encoding::Utf8, longProse("\r\n")), 0},
        {"prose, lone CRs", encodedByConverter(Encoding::Utf8, longProse("\r")), 0},
        {"breaks of every kind side by side", "\r\n\n\r\r\n\r\r\xD0\x96\n\r\xE2\x80\x94\r", 0},
        {"short signs", "\xD0\x81\xD1\x91\xE2\x84\x96\xE2\x82\xAC\xC2\x98\xC2\xA0\xD2\x90", 0},
        {"a character Windows-1251 lacks", "ab\xE4\xB8\x96\ncd", kLacking},
        {"beyond the first plane", "\xF0\x9F\x98\x80\r\n", kLacking},
        {"overlong", "a\xC0\xAF\n", kMalformed},
        {"overlong of three", "\xE0\x80\xAF", kMalformed},
        {"surrogate", "\xED\xA0\x80", kMalformed},
        {"a lone continuation", "\n\x80", kMalformed},
        {"five continuations", "\xD0\x96\x80\x80\x80\x80\x80", kMalformed},
        {"cut off at the end", "abc\xE2\x80", kMalformed},
        {"overlong of two, high", "\xD0\xB6\xC1\xBF", kMalformed},
        {"the last surrogate", "\xD0\xB6\xED\xBF\xBF\n", kMalformed},
        {"a surrogate amid prose", utf8With(40, "\xED\xA0\x80"), kMalformed},
        {"a lone CR amid prose", utf8With(100, "\r"), 0},
        {"a lone CR last of sixteen", utf8With(15, "\r"), 0},
        {"CR LF across sixteen", utf8With(15, "\r\n"), 0},
        {"LF last of sixteen", utf8With(15, "\n"), 0},
        {"a letter across sixteen", utf8With(15, "\xD1\x91"), 0},
        {"a sign of three bytes across a slice", utf8With(64 * 1024 - 1, "\xE2\x80\x94"), 0},
        {"a sign of three bytes cut after two at a slice", utf8With(64 * 1024 - 2, "\xE2\x80\x94"), 0},
        {"CR ends a slice, LF begins the next", utf8With(64 * 1024 - 1, "\r\n"), 0},
        {"a lone CR ends a slice", utf8With(64 * 1024 - 1, "\r\xD0\xB6"), 0},
        {"a lone LF begins a slice", utf8With(64 * 1024, "\n\n"), 0},
        {"CR LF across the middle of a slice", utf8With(32 * 1024 - 1, "\r\n"), 0},
        {"CRs across the middle of a slice", utf8With(32 * 1024 - 2, "\r\r\r\n"), 0},
        {"a sign across the middle of a slice", utf8With(32 * 1024 - 1, "\xE2\x84\x96"), 0},
        {"overlong at a slice", utf8With(64 * 1024 - 1, "\xC0\x8A"), kMalformed},
        {"a surrogate at a slice", utf8With(64 * 1024 - 1, "\xED\xB0\x80"), kMalformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::size_t>> cutsTried = {{}};
        if (c.utf8.size() < 64) {
            for (std::size_t at = 0; at <= c.utf8.size(); ++at)
                cutsTried.push_back({at});
            std::vector<std::size_t> everyByte;
            for (std::size_t at = 1; at < c.utf8.size(); ++at)
                everyByte.push_back(at);
            cutsTried.push_back(everyByte);
        } else {
            std::vector<std::size_t> odd; // pieces of odd sizes cut anywhere
            for (std::size_t at = 1; at < c.utf8.size(); at += 4093 + at % 7)
                odd.push_back(at);
            cutsTried.push_back(odd);
        }
        const auto windows = converterWindows(c.utf8);
        for (const bool portable : {false, true})
            for (const auto& cuts : cutsTried) {
                SCOPED_TRACE(testing::Message() << (portable ? "portable, " : "") << cuts.size() << " cuts, first "
                                                << (cuts.empty() ? 0 : cuts[0]));
                const Decoded decoded = decodeInPieces(c.utf8, cuts, portable);
                EXPECT_EQ(decoded.loss, c.loss);
                const BreakTally expected = testsupport::breakTallyOf(c.utf8);
                EXPECT_EQ(decoded.breaks.pairs, expected.pairs);
                EXPECT_EQ(decoded.breaks.loneLf, expected.loneLf);
                EXPECT_EQ(decoded.breaks.loneCr, expected.loneCr);
                if (c.loss == 0) {
                    ASSERT_TRUE(windows);
                    ASSERT_EQ(decoded.text, testsupport::documentText(*windows));
                }
            }
    }
}
