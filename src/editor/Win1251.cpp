/*
 * Converts between the editor's Windows-1251 bytes and UTF-16. Going to Unicode is a direct table
 * lookup; coming back goes through reverse tables built once from the forward ones, so the two
 * directions agree. The filters for outside text ask the same byte lookup what can be held, and
 * typed characters try Windows-1252 before Windows-1251.
 */
#include "Win1251.h"

#include "text/recoding.h"

#include <array>

namespace editor::Win1251 {
namespace {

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
        // Starts at 1 because a stored 0 means "no byte".
        for (int b = 1; b < 0x80; ++b)
            cp1251[b] = cp1252[b] = static_cast<unsigned char>(b);
        for (int b = 0x80; b < 0x100; ++b)
            cp1251[cyrillic::WindowsCodePoints[b - 0x80]] = static_cast<unsigned char>(b);
        for (int b = 0x80; b < 0xA0; ++b)
            if (kLow1252[b - 0x80])
                cp1252[kLow1252[b - 0x80]] = static_cast<unsigned char>(b);
        for (int b = 0xA0; b < 0x100; ++b)
            cp1252[b] = static_cast<unsigned char>(b);
    }
};

const ReverseTables& reverse()
{
    // Built on the first call and shared afterwards; the two tables take 128 KiB, so they stay off
    // the stack.
    static const ReverseTables tables;
    return tables;
}

} // namespace

QChar toChar(unsigned char b)
{
    return QChar(b < 0x80 ? char16_t(b) : cyrillic::WindowsCodePoints[b - 0x80]);
}

int toByte(QChar c)
{
    if (c.unicode() == 0)
        return 0;
    // A UTF-16 unit is at most 0xFFFF, so the index always fits the table.
    const unsigned char b = reverse().cp1251[c.unicode()];
    return b ? b : -1;
}

QString toUnicode(std::string_view bytes)
{
    // The contents may start uninitialized because the loop writes exactly one QChar per byte.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char ch : bytes)
        *dst++ = toChar(static_cast<unsigned char>(ch));
    return out;
}

void appendFromUnicode(std::string& out, QStringView text)
{
    const auto& table = reverse().cp1251;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u == QChar::ParagraphSeparator) {
            // One character becomes two bytes here, so the result can outgrow the room
            // fromUnicode() reserved.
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
            // Compares with >= 0 because byte 0 is a valid result for U+0000.
            out.append(toByte(c) >= 0 ? c : QLatin1Char('?'));
        }
    }
    return out;
}

QString lacking(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Skipped since representable() makes these line breaks, not '?'.
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(text.mid(i, 2));
            ++i;
        } else if (toByte(c) < 0) {
            // An unpaired surrogate also ends up here, as a single unit.
            out.append(c);
        }
    }
    return out;
}

unsigned char inputCode(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return static_cast<unsigned char>(u);
    // The order matters where both pages have the character at different bytes. For é (U+00E9)
    // this gives 0xE9; й (U+0439) is not in Windows-1252 and gets its 0xE9 from the lookup below.
    if (const unsigned char b = reverse().cp1252[u])
        return b;
    if (const unsigned char b = reverse().cp1251[u])
        return b;
    return '?';
}

} // namespace editor::Win1251
