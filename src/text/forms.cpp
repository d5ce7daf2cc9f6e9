// Document forms: the single-byte code pages by their characters, the
// exact decoding and encoding of each, and the guess of a file's form.

#include "forms.h"

#include "recoding.h"
#include "repair.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace cyrillic {

namespace {

// Bytes 80-FF of each single-byte code page as Unicode code points, as the
// C library's converter of this system reads them (KOI8-R, CP866,
// ISO-8859-5, MAC-CYRILLIC). Bytes 00-7F are ASCII in all of them.
constexpr char16_t kKoi8RCodePoints[128] = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

constexpr char16_t kDos866CodePoints[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// 80-9F are the C1 control codes, which Windows-1251 lacks (but for 98).
constexpr char16_t kIso88595CodePoints[128] = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087,
    0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x008D, 0x008E, 0x008F,
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F,
    0x00A0, 0x0401, 0x0402, 0x0403, 0x0404, 0x0405, 0x0406, 0x0407,
    0x0408, 0x0409, 0x040A, 0x040B, 0x040C, 0x00AD, 0x040E, 0x040F,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x2116, 0x0451, 0x0452, 0x0453, 0x0454, 0x0455, 0x0456, 0x0457,
    0x0458, 0x0459, 0x045A, 0x045B, 0x045C, 0x00A7, 0x045E, 0x045F,
};

// The older Apple table, as this system's converter has it: FF is the
// currency sign, not the euro.
constexpr char16_t kMacCyrillicCodePoints[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x2020, 0x00B0, 0x0490, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x0406,
    0x00AE, 0x00A9, 0x2122, 0x0402, 0x0452, 0x2260, 0x0403, 0x0453,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x0456, 0x00B5, 0x0491, 0x0408,
    0x0404, 0x0454, 0x0407, 0x0457, 0x0409, 0x0459, 0x040A, 0x045A,
    0x0458, 0x0405, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x040B, 0x045B, 0x040C, 0x045C, 0x0455,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x201E,
    0x040E, 0x045E, 0x040F, 0x045F, 0x2116, 0x0401, 0x0451, 0x044F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x00A4,
};

// A single-byte code page against Windows-1251, both ways: bytes and whether
// the other side has the character.
struct SingleByte {
    std::array<unsigned char, 256> toWindows{};
    std::array<unsigned char, 256> decodes{};
    std::array<unsigned char, 256> fromWindows{};
    std::array<unsigned char, 256> encodes{};
};

const char16_t* codePointsOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Koi8R: return kKoi8RCodePoints;
    case Encoding::Dos866: return kDos866CodePoints;
    case Encoding::Iso88595: return kIso88595CodePoints;
    case Encoding::MacCyrillic: return kMacCyrillicCodePoints;
    default: return WindowsCodePoints;
    }
}

SingleByte makeSingleByte(Encoding encoding)
{
    SingleByte table;
    for (int b = 0; b < 128; ++b) {
        table.toWindows[b] = table.fromWindows[b] = static_cast<unsigned char>(b);
        table.decodes[b] = table.encodes[b] = 1;
    }
    const char16_t* points = codePointsOf(encoding);
    for (int e = 128; e < 256; ++e)
        for (int w = 128; w < 256; ++w)
            if (points[e - 128] == WindowsCodePoints[w - 128]) {
                table.toWindows[e] = static_cast<unsigned char>(w);
                table.decodes[e] = 1;
                table.fromWindows[w] = static_cast<unsigned char>(e);
                table.encodes[w] = 1;
            }
    return table;
}

const SingleByte& singleByte(Encoding encoding)
{
    static const std::array<SingleByte, kEncodingCount> tables = [] {
        std::array<SingleByte, kEncodingCount> all;
        for (int e = 0; e < kEncodingCount; ++e)
            all[e] = makeSingleByte(static_cast<Encoding>(e));
        return all;
    }();
    return tables[static_cast<int>(encoding)];
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isUtf8(Encoding encoding) { return encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom; }

// What one Windows-1251 byte of the text becomes in a form: up to three
// bytes, 0 of them for the CR of a CR LF written as LF, kLacks when the
// encoding has no such character.
struct alignas(4) Glyph {
    unsigned char text[3];
    unsigned char length;
};
constexpr unsigned char kLacks = 0x80;

using GlyphTable = std::array<Glyph, 256>;

GlyphTable makeGlyphs(DocumentForm form)
{
    GlyphTable table{};
    for (int b = 0; b < 256; ++b) {
        Glyph& g = table[b];
        if (isUtf8(form.encoding)) {
            const std::string utf8 = WindowsToUtf8(std::string(1, static_cast<char>(b)));
            std::memcpy(g.text, utf8.data(), utf8.size());
            g.length = static_cast<unsigned char>(utf8.size());
        } else {
            const SingleByte& table1 = singleByte(form.encoding);
            g.text[0] = table1.fromWindows[b];
            g.length = table1.encodes[b] ? 1 : kLacks;
        }
    }
    // The text's every CR is the first half of a CR LF.
    if (form.breaks == LineBreaks::Lf)
        table['\r'].length = 0;
    return table;
}

const GlyphTable& glyphs(DocumentForm form)
{
    static const std::array<GlyphTable, 2 * kEncodingCount> tables = [] {
        std::array<GlyphTable, 2 * kEncodingCount> all;
        for (int e = 0; e < kEncodingCount; ++e)
            for (int b = 0; b < 2; ++b)
                all[2 * e + b] = makeGlyphs(DocumentForm{static_cast<Encoding>(e), static_cast<LineBreaks>(b)});
        return all;
    }();
    return tables[2 * static_cast<int>(form.encoding) + static_cast<int>(form.breaks)];
}

Decoding decodeUtf8(std::string_view bytes, std::string& text)
{
    const unsigned loss = Utf8ToWindowsTelling(bytes, text);
    return (loss & kMalformed) ? Decoding::Invalid : (loss & kLacking) ? Decoding::Lacking : Decoding::Exact;
}

// Whether the bytes are well-formed UTF-8, a sequence cut off by the end
// allowed when `cut` (a sample ending inside the text).
bool wellFormedUtf8(std::string_view bytes, bool cut)
{
    std::string scratch;
    std::size_t end = bytes.size();
    if (cut) {
        // Back to the lead of the last sequence, which may be incomplete.
        std::size_t back = 0;
        while (back < 3 && end > 0 && (static_cast<unsigned char>(bytes[end - 1]) & 0xC0) == 0x80) {
            --end;
            ++back;
        }
        if (end > 0 && static_cast<unsigned char>(bytes[end - 1]) >= 0xC0)
            --end;
    }
    return !(Utf8ToWindowsTelling(bytes.substr(0, end), scratch) & kMalformed);
}

constexpr Encoding kOtherSingleBytes[] = {Encoding::Koi8R, Encoding::Dos866, Encoding::Iso88595,
                                          Encoding::MacCyrillic};

// The sample read in a single-byte code page; false when the code page has
// no Windows-1251 character for one of its bytes.
bool readSample(Encoding encoding, std::string_view sample, std::string& text)
{
    const SingleByte& table = singleByte(encoding);
    text.resize(sample.size());
    unsigned char all = 1;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const auto b = static_cast<unsigned char>(sample[i]);
        text[i] = static_cast<char>(table.toWindows[b]);
        all &= table.decodes[b];
    }
    return all != 0;
}

// The Cyrillic letters of a Windows-1251 text: the Russian ones and those
// of Ukrainian and Belarusian (Ґ І Ї Є Ў and their small letters). Another
// code page's reading that finds the latter has as many letters as the
// Russian ones of the Windows-1251 reading (ISO-8859-5 of Ukrainian),
// though the scorer, which knows Russian, still has to prefer it.
constexpr std::array<unsigned char, 256> kOtherCyrillicLetters = [] {
    std::array<unsigned char, 256> table{};
    for (const int b : {0xA5, 0xB4, 0xB2, 0xB3, 0xAF, 0xBF, 0xAA, 0xBA, 0xA1, 0xA2})
        table[b] = 1;
    return table;
}();

std::size_t cyrillicLetters(std::string_view text)
{
    std::size_t others = 0;
    for (const char c : text)
        others += kOtherCyrillicLetters[static_cast<unsigned char>(c)];
    return RussianLetters(text) + others;
}

// How the Windows-1251 reading of a sample scores, and whether as a text in
// capitals only (a heading, a shout) scored as its small letters: the
// scorer expects mostly small ones, and a KOI8-R reading of capitals is all
// small.
struct WindowsScore {
    long score;
    bool asSmall;
};

WindowsScore windowsScore(std::string_view sample)
{
    std::string small(sample);
    bool capitals = false;
    for (char& c : small) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xE0 || b == 0xB8)
            return {RussianScore(sample), false}; // a small letter: the case tells
        if (b >= 0xC0 || b == 0xA8) {
            c = static_cast<char>(b == 0xA8 ? 0xB8 : b + 0x20);
            capitals = true;
        }
    }
    const long asIs = RussianScore(sample);
    if (!capitals)
        return {asIs, false};
    // Only when the small letters read as clean Russian (about two points a
    // letter): KOI8-R read as Windows-1251 is capitals too, of garbled words.
    const long asSmall = RussianScore(small);
    if (asSmall >= 3 * long(RussianLetters(small)) / 2 && asSmall > asIs)
        return {asSmall, true};
    return {asIs, false};
}

} // namespace

StoredForm StoreForm(DocumentForm form)
{
    return StoredForm{static_cast<unsigned char>(form.encoding), static_cast<unsigned char>(form.breaks)};
}

std::optional<DocumentForm> LoadForm(StoredForm stored)
{
    if (stored.encoding >= kEncodingCount || stored.breaks > 1)
        return std::nullopt;
    return DocumentForm{static_cast<Encoding>(stored.encoding), static_cast<LineBreaks>(stored.breaks)};
}

bool IsSingleByte(Encoding encoding)
{
    return !isUtf8(encoding);
}

Decoding DecodeInPlace(Encoding encoding, std::string& bytes)
{
    if (encoding == Encoding::Windows1251)
        return Decoding::Exact;
    const SingleByte& table = singleByte(encoding);
    unsigned char all = 1;
    for (const char c : bytes)
        all &= table.decodes[static_cast<unsigned char>(c)];
    if (!all)
        return Decoding::Lacking;
    for (char& c : bytes)
        c = static_cast<char>(table.toWindows[static_cast<unsigned char>(c)]);
    return Decoding::Exact;
}

Decoding DecodeBytes(Encoding encoding, std::string_view bytes, std::string& text)
{
    if (encoding == Encoding::Utf8Bom) {
        if (bytes.substr(0, kUtf8Mark.size()) != kUtf8Mark)
            return Decoding::Invalid;
        bytes.remove_prefix(kUtf8Mark.size());
    }
    if (isUtf8(encoding))
        return decodeUtf8(bytes, text);
    text.assign(bytes);
    return DecodeInPlace(encoding, text);
}

std::string_view ByteOrderMark(Encoding encoding)
{
    return encoding == Encoding::Utf8Bom ? kUtf8Mark : std::string_view();
}

bool EncodingHas(Encoding encoding, unsigned char byte)
{
    return isUtf8(encoding) || singleByte(encoding).encodes[byte];
}

std::size_t EncodedSize(DocumentForm form, std::string_view piece)
{
    if (isUtf8(form.encoding))
        return Utf8Size(piece, form.breaks == LineBreaks::Lf);
    const GlyphTable& table = glyphs(form);
    std::size_t size = 0;
    for (const char c : piece)
        size += table[static_cast<unsigned char>(c)].length & ~kLacks;
    return size;
}

bool AppendEncoded(DocumentForm form, std::string_view piece, std::string& out)
{
    if (isUtf8(form.encoding)) { // it has every character
        AppendUtf8(piece, form.breaks == LineBreaks::Lf, out);
        return true;
    }
    const GlyphTable& table = glyphs(form);
    std::size_t size = 0;
    unsigned char lacks = 0;
    for (const char c : piece) {
        const unsigned char length = table[static_cast<unsigned char>(c)].length;
        size += length & ~kLacks;
        lacks |= length;
    }
    if (lacks & kLacks)
        return false;
    // Every glyph is stored four bytes wide: three spare bytes at the end.
    const std::size_t start = out.size();
    out.resize(start + size + 3);
    auto* at = reinterpret_cast<unsigned char*>(out.data() + start);
    for (const char c : piece) {
        const Glyph& g = table[static_cast<unsigned char>(c)];
        std::memcpy(at, &g, 4);
        at += g.length;
    }
    out.resize(start + size);
    return true;
}

std::size_t EncodedRoom(DocumentForm form, std::size_t size)
{
    return isUtf8(form.encoding) ? Utf8Room(size) : size + 3;
}

std::size_t EncodeInto(DocumentForm form, std::string_view piece, char* out)
{
    if (isUtf8(form.encoding))
        return EncodeUtf8(piece, form.breaks == LineBreaks::Lf, out);
    // Every glyph is stored four bytes wide: three spare bytes at the end.
    const GlyphTable& table = glyphs(form);
    auto* at = reinterpret_cast<unsigned char*>(out);
    for (const char c : piece) {
        const Glyph& g = table[static_cast<unsigned char>(c)];
        std::memcpy(at, &g, 4);
        at += g.length & ~kLacks;
    }
    return static_cast<std::size_t>(at - reinterpret_cast<unsigned char*>(out));
}

namespace {

// The part of the Russian sample detection scores: a few thousand words
// tell the code page as well as more, and its cost is part of every opening.
constexpr std::size_t kDetectionSample = 16 * 1024;

// The sample cut to kDetectionSample after an ASCII byte, so that it cuts no
// word and no UTF-8 sequence, as RussianSample cuts its own.
std::string_view detectionSample(std::string_view sample)
{
    if (sample.size() <= kDetectionSample)
        return sample;
    std::size_t cut = kDetectionSample;
    while (cut > kDetectionSample - 256 && static_cast<unsigned char>(sample[cut - 1]) >= 0x80)
        --cut;
    return sample.substr(0, cut > kDetectionSample - 256 ? cut : kDetectionSample);
}

} // namespace

bool DetectsFromHead(std::string_view head)
{
    const std::string_view sample = RussianSample(head);
    if (sample.empty())
        return false;
    const auto begin = static_cast<std::size_t>(sample.data() - head.data());
    return head.size() > begin + kRussianSampleSize;
}

Encoding DetectEncoding(std::string_view bytes, bool notUtf8)
{
    const std::string_view sample = detectionSample(RussianSample(bytes));
    if (sample.empty())
        return Encoding::Windows1251; // ASCII: any of them reads it the same
    const bool cut = sample.data() + sample.size() < bytes.data() + bytes.size();
    if (!notUtf8 && wellFormedUtf8(sample, cut))
        return bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark ? Encoding::Utf8Bom : Encoding::Utf8;

    // Windows-1251 stands unless another reading is clearly better and has
    // as many Russian letters: reading fewer is no evidence. Better means by
    // more than the noise of the bytes the two readings differ in: Mac
    // Cyrillic differs from Windows-1251 in its capitals and a few more.
    const WindowsScore asWindows = windowsScore(sample);
    const std::size_t windowsLetters = RussianLetters(sample);
    Encoding best = Encoding::Windows1251;
    long bestExcess = 0;
    std::string text;
    for (const Encoding candidate : kOtherSingleBytes) {
        if (!readSample(candidate, sample, text) || cyrillicLetters(text) < windowsLetters)
            continue;
        const long score = RussianScore(text);
        long differing = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            differing += text[i] != sample[i];
        // A shout read as its small letters and a reading in small letters
        // are scored alike: the better one wins, and on a tie the reading
        // in small letters, since texts are written in them far more often
        // than in capitals. Measured on Debian's Russian prose, no
        // Windows-1251 shout came within nine points of its KOI8-R reading.
        const long margin = asWindows.asSmall ? 0 : std::min(ClearMarginOver(differing), 2 + differing);
        const long excess = score - (asWindows.score + margin);
        // Evidence is a reading that is Russian, not merely less garbled.
        if (score > 0 && excess >= bestExcess) {
            best = candidate;
            bestExcess = excess;
        }
    }
    return best;
}

BreakStyle BreakStyleOf(std::size_t breaks, std::size_t lone, bool anyCr)
{
    if (breaks == 0)
        return BreakStyle::None;
    if (lone == 0)
        return BreakStyle::CrLf;
    if (lone == breaks && !anyCr)
        return BreakStyle::Lf;
    return BreakStyle::Mixed;
}

LineBreaks BreaksFor(BreakStyle style, Encoding encoding)
{
    if (style == BreakStyle::Lf || (style == BreakStyle::None && isUtf8(encoding)))
        return LineBreaks::Lf;
    return LineBreaks::CrLf;
}

} // namespace cyrillic
