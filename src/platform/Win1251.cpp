/*
 * Converts between Windows-1251 bytes and UTF-16 text, and gives typed characters the 8-bit code a
 * key mapper expects. Bytes become characters straight from a 128-entry table; the other direction
 * uses reverse tables filled from the same data on first use, so the two cannot drift apart. A
 * character with no byte becomes '?' in converted text, while toByte reports it as -1.
 */
#include "Win1251.h"

#include <array>

namespace platform::Win1251 {
namespace {

// Unicode of bytes 80..FF.
constexpr char16_t kHigh1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Unicode of Windows-1252 bytes 80..9F (0 where the code page has none);
// A0..FF are Latin-1 and equal their Unicode values.
constexpr char16_t kLow1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Reverse lookups over the whole BMP; 0 means "no byte" (U+0000 is handled
// before the lookup).
struct ReverseTables {
    std::array<unsigned char, 0x10000> cp1251{};
    std::array<unsigned char, 0x10000> cp1252{};
    ReverseTables()
    {
        // Starts at 1 so that entry 0 stays 0, the "no byte" mark.
        for (int b = 1; b < 0x80; ++b)
            cp1251[b] = cp1252[b] = static_cast<unsigned char>(b);
        for (int b = 0x80; b < 0x100; ++b)
            cp1251[kHigh1251[b - 0x80]] = static_cast<unsigned char>(b);
        // Bytes the code page leaves undefined are skipped; they would otherwise all write to
        // entry 0.
        for (int b = 0x80; b < 0xA0; ++b)
            if (kLow1252[b - 0x80])
                cp1252[kLow1252[b - 0x80]] = static_cast<unsigned char>(b);
        for (int b = 0xA0; b < 0x100; ++b)
            cp1252[b] = static_cast<unsigned char>(b);
    }
};

// Built once, at the first call, and shared from then on; C++ makes this initialisation of a local
// static thread-safe.
const ReverseTables& reverse()
{
    static const ReverseTables tables;
    return tables;
}

} // namespace

QChar toChar(unsigned char b)
{
    // Byte C0 is entry 0x40 of the table, U+0410.
    return QChar(b < 0x80 ? char16_t(b) : kHigh1251[b - 0x80]);
}

int toByte(QChar c)
{
    // U+0000 has a byte of its own, 0, which the table could not tell from "no byte".
    if (c.unicode() == 0)
        return 0;
    const unsigned char b = reverse().cp1251[c.unicode()];
    return b ? b : -1;
}

QString toUnicode(std::string_view bytes)
{
    // The buffer starts uninitialised, which holds only because each byte gives exactly one QChar
    // and the loop fills it all.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char ch : bytes)
        *dst++ = toChar(static_cast<unsigned char>(ch));
    // The cast in the loop matters where char is signed: byte C0 would otherwise be negative.
    return out;
}

// Appends to what `out` already holds. A paragraph separator becomes two bytes, CR LF, so the
// result can be longer than the text; each half of a surrogate pair gives its own '?'.
void appendFromUnicode(std::string& out, QStringView text)
{
    const auto& table = reverse().cp1251;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u == QChar::ParagraphSeparator) {
            out.append("\r\n", 2);
        } else {
            const unsigned char b = table[u];
            out.push_back(b ? static_cast<char>(b) : '?');
        }
    }
}

std::string fromUnicode(QStringView text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    appendFromUnicode(out, text);
    return out;
}

// The result is still UTF-16 but holds only characters toByte accepts. Positions may shift: "a", a
// surrogate pair and "b" are four units going in and come out as "a?b", three.
QString representable(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            out.append(QLatin1Char('\n'));
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(QLatin1Char('?')); // one character beyond the BMP, one '?'
            ++i;
        } else {
            out.append(toByte(c) >= 0 ? c : QLatin1Char('?'));
        }
    }
    return out;
}

// Windows-1252 is tried first, so the euro sign gives 80, its code there, and not 88 as in
// Windows-1251. Codes from the two pages overlap: U+00E9 and U+0439 both give E9, so the code
// alone does not tell which character was typed.
unsigned char inputCode(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return static_cast<unsigned char>(u);
    if (const unsigned char b = reverse().cp1252[u])
        return b;
    if (const unsigned char b = reverse().cp1251[u])
        return b;
    return '?';
}

} // namespace platform::Win1251
