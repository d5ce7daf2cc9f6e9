#include "cyrillic.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace cyrillic {

// The tables are constexpr so that the 256-entry working tables below can be
// derived from them at compile time; the header declares them extern, which
// keeps their linkage external.

// Rows of 16 codes, starting at 20 hex. Latin letters give the Russian letter
// that sounds alike, the double quote and the apostrophe give ъ and ь, and the
// Windows-1252 letters Ä Ö Ü ß ä ö ü give Э Ы Ю щ э ы ю.
constexpr unsigned char KeyMap[224] = {
    // 20-2F: space and punctuation; " -> ъ, ' -> ь
    0x20, 0x21, 0xFA, 0x23, 0x24, 0x25, 0x26, 0xFC,
    0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    // 30-3F: digits and punctuation
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    // 40-4F: @ A..O
    0x40, 0xC0, 0xC1, 0xD6, 0xC4, 0xC5, 0xD4, 0xC3,
    0xD5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,
    // 50-5F: P..Z [ \ ] ^ _
    0xCF, 0xD7, 0xD0, 0xD1, 0xD2, 0xD3, 0xC2, 0xD8,
    0xC6, 0xDF, 0xC7, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    // 60-6F: grave accent -> space, a..o
    0x20, 0xE0, 0xE1, 0xF6, 0xE4, 0xE5, 0xF4, 0xE3,
    0xF5, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,
    // 70-7F: p..z { | } ~, DEL -> space
    0xEF, 0xF7, 0xF0, 0xF1, 0xF2, 0xF3, 0xE2, 0xF8,
    0xE6, 0xFF, 0xE7, 0x7B, 0x7C, 0x7D, 0x7E, 0x20,
    // 80-BF: nothing to type
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    // C0-CF: Ä -> Э
    0x20, 0x20, 0x20, 0x20, 0xDD, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    // D0-DF: Ö -> Ы, Ü -> Ю, ß -> щ
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xDB, 0x20,
    0x20, 0x20, 0x20, 0x20, 0xDE, 0x20, 0x20, 0xF9,
    // E0-EF: ä -> э
    0x20, 0x20, 0x20, 0x20, 0xFD, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    // F0-FF: ö -> ы, ü -> ю
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xFB, 0x20,
    0x20, 0x20, 0x20, 0x20, 0xFE, 0x20, 0x20, 0x20,
};

// The keys of а..я: "abvgdexzijklmnoprstufhcqw", then ß " ö ' ä ü y.
constexpr char HintKeys[33] = "abvgdexzijklmnoprstufhcqw\xDF\"\xF6'\xE4\xFCy";

// Letters go to their Windows codes; pseudo-graphics become # | or -,
// which is why a framed DOS text cannot be restored.
constexpr unsigned char DosToWin[128] = {
    // 80-8F
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7,
    0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    // 90-9F
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
    0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    // A0-AF
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
    0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    // B0-BF
    0x23, 0x23, 0x23, 0x7C, 0x7C, 0x7C, 0x7C, 0x2D,
    0x2D, 0x7C, 0x7C, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D,
    // C0-CF
    0x2D, 0x2D, 0x2D, 0x7C, 0x2D, 0x7C, 0x7C, 0x7C,
    0x2D, 0x2D, 0x2D, 0x2D, 0x7C, 0x2D, 0x7C, 0x2D,
    // D0-DF
    0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x7C,
    0x7C, 0x2D, 0x2D, 0x23, 0x23, 0x23, 0x23, 0x23,
    // E0-EF
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7,
    0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
    // F0-FF
    0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2,
    0xB0, 0xB7, 0xB7, 0xAC, 0xB9, 0xA4, 0x23, 0x20,
};

// Characters missing from DOS 866 become an ASCII look-alike or a space.
constexpr unsigned char WinToDos[128] = {
    // 80-8F
    0x20, 0x20, 0x2C, 0x20, 0x22, 0x2E, 0x20, 0x20,
    0x7C, 0x25, 0x20, 0x3C, 0x20, 0x20, 0x20, 0x20,
    // 90-9F
    0x20, 0x27, 0x27, 0x22, 0x22, 0xF9, 0x2D, 0x2D,
    0x7C, 0x74, 0x20, 0x3E, 0x20, 0x20, 0x20, 0x20,
    // A0-AF
    0x20, 0xF6, 0xF7, 0x4A, 0xFD, 0x83, 0x7C, 0x24,
    0xF0, 0x63, 0xF2, 0x22, 0x5E, 0x2D, 0x52, 0xF4,
    // B0-BF
    0xF8, 0x2B, 0x49, 0x69, 0xA3, 0x6D, 0x20, 0xFA,
    0xF1, 0xFC, 0xF3, 0x3E, 0x6A, 0x53, 0x73, 0xF5,
    // C0-CF
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    // D0-DF
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    // E0-EF
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    // F0-FF
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
    0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
};

// А..Я then а..я. The same scheme as the key table, with two letters for
// ж ч ш щ ю; Щ/Ш, Ы/И and Э/Е share a spelling, so this cannot be undone.
constexpr const char* const Translit[64] = {
    "A",  "B", "V",  "G",  "D",  "E",  "Zh", "Z",
    "I",  "J", "K",  "L",  "M",  "N",  "O",  "P",
    "R",  "S", "T",  "U",  "F",  "H",  "C",  "Ch",
    "Sh", "Sh", "\"", "I", "'",  "E",  "Ju", "Y",
    "a",  "b", "v",  "g",  "d",  "e",  "zh", "z",
    "i",  "j", "k",  "l",  "m",  "n",  "o",  "p",
    "r",  "s", "t",  "u",  "f",  "h",  "c",  "ch",
    "sh", "sh", "\"", "i", "'",  "e",  "ju", "y",
};

namespace {

using ByteTable = std::array<unsigned char, 256>;

// A full byte table, so the recoding loop needs no branch for ASCII.
constexpr ByteTable fullTable(const unsigned char (&upper)[128])
{
    ByteTable table{};
    for (int b = 0; b < 128; ++b) {
        table[b] = static_cast<unsigned char>(b);
        table[b + 128] = upper[b];
    }
    return table;
}

constexpr ByteTable kWinToDos = fullTable(WinToDos);
constexpr ByteTable kDosToWin = fullTable(DosToWin);

void applyTable(unsigned char* bytes, std::size_t size, const ByteTable& table)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = table[bytes[i]];
}

// What one input byte becomes in the Latin text: one or two bytes. Four
// bytes wide so that the fill loop does one load and one 2-byte store.
struct alignas(4) Spelling {
    unsigned char text[2];
    unsigned char length;
};

using SpellingTable = std::array<Spelling, 256>;

constexpr SpellingTable spellingTable()
{
    SpellingTable table{};
    for (int b = 0; b < 256; ++b) {
        if (b < 0xC0) {
            table[b] = Spelling{{static_cast<unsigned char>(b), 0}, 1};
        } else {
            const char* latin = Translit[b - 0xC0];
            const bool two = latin[1] != '\0';
            table[b] = Spelling{{static_cast<unsigned char>(latin[0]),
                                 static_cast<unsigned char>(two ? latin[1] : 0)},
                                static_cast<unsigned char>(two ? 2 : 1)};
        }
    }
    return table;
}

constexpr SpellingTable kSpelling = spellingTable();

// The bytes spelled with two letters (Ж Ч Ш Щ Ю in either case), as plain
// comparisons so that the sizing pass vectorizes; checked against the table.
constexpr bool isTwoLetter(unsigned char byte)
{
    const unsigned char small = byte | 0x20;
    return small == 0xE6 || small == 0xF7 || small == 0xF8 || small == 0xF9 || small == 0xFE;
}

constexpr bool twoLetterTestMatchesTable()
{
    for (int b = 0; b < 256; ++b)
        if (isTwoLetter(static_cast<unsigned char>(b)) != (kSpelling[b].length == 2))
            return false;
    return true;
}

static_assert(twoLetterTestMatchesTable(), "isTwoLetter must follow the Latin spellings");

// Counts in 16 byte-wide lanes, emptied before they can overflow, which
// compilers turn into vector compares.
std::size_t latinSize(const unsigned char* bytes, std::size_t size)
{
    constexpr std::size_t kLanes = 16;
    constexpr std::size_t kStretch = 255 * kLanes;
    std::size_t total = size;
    for (std::size_t done = 0; done < size; done += kStretch) {
        const std::size_t end = std::min(size, done + kStretch);
        unsigned char lanes[kLanes] = {};
        std::size_t i = done;
        for (; i + kLanes <= end; i += kLanes)
            for (std::size_t k = 0; k < kLanes; ++k)
                lanes[k] += isTwoLetter(bytes[i + k]);
        for (; i < end; ++i)
            total += isTwoLetter(bytes[i]);
        for (unsigned char lane : lanes)
            total += lane;
    }
    return total;
}

// Input bytes spelled per step: the Latin text is built in a small buffer
// that stays in cache and appended to the result, so the result's memory is
// written once, with no zero-filling pass before it.
constexpr std::size_t kBlock = 8192;

// Writes both spelling bytes every time and advances by the real length, so
// out needs one spare byte past the result; returns the result's length.
std::size_t writeLatin(const unsigned char* bytes, std::size_t size, char* out)
{
    char* const start = out;
    for (std::size_t i = 0; i < size; ++i) {
        const Spelling s = kSpelling[bytes[i]];
        std::memcpy(out, s.text, 2);
        out += s.length;
    }
    return static_cast<std::size_t>(out - start);
}

} // namespace

unsigned char MapKey(unsigned char code)
{
    return code < 32 ? code : KeyMap[code - 32];
}

void Recode(std::string& text, bool toDos)
{
    Recode(text.data(), text.size(), toDos);
}

void Recode(char* text, std::size_t length, bool toDos)
{
    applyTable(reinterpret_cast<unsigned char*>(text), length, toDos ? kWinToDos : kDosToWin);
}

void Transliterate(std::string_view text, std::string& latin)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    latin.clear();
    latin.reserve(latinSize(bytes, text.size()) + kRoomForEdits);

    char block[2 * kBlock + 1];
    for (std::size_t done = 0; done < text.size(); done += kBlock) {
        const std::size_t step = std::min(kBlock, text.size() - done);
        latin.append(block, writeLatin(bytes + done, step, block));
    }
}

std::string Transliterate(std::string_view text)
{
    std::string latin;
    Transliterate(text, latin);
    return latin;
}

} // namespace cyrillic
