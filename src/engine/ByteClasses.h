#pragma once
// What each byte of a Windows-1251 text is to the editor: a letter or digit
// of a word, a blank, half of a line break, or something else (punctuation,
// signs, control bytes). The one definition that word steps, whole-word
// search, accessibility and the wrapping of rows share.

namespace engine {

enum class ByteClass { Word, Blank, Break, Other };

// The Cyrillic capitals outside А..Я, each with its small letter.
struct CasePair {
    unsigned char capital;
    unsigned char small;
};
inline constexpr CasePair kOtherCyrillicPairs[] = {
    {0x80, 0x90}, // Ђ ђ
    {0x81, 0x83}, // Ѓ ѓ
    {0x8A, 0x9A}, // Љ љ
    {0x8C, 0x9C}, // Њ њ
    {0x8D, 0x9D}, // Ќ ќ
    {0x8E, 0x9E}, // Ћ ћ
    {0x8F, 0x9F}, // Џ џ
    {0xA1, 0xA2}, // Ў ў
    {0xA3, 0xBC}, // Ј ј
    {0xA5, 0xB4}, // Ґ ґ
    {0xA8, 0xB8}, // Ё ё
    {0xAA, 0xBA}, // Є є
    {0xAF, 0xBF}, // Ї ї
    {0xB2, 0xB3}, // І і
    {0xBD, 0xBE}, // Ѕ ѕ
};

// CR and LF, the bytes of a line break.
constexpr bool IsBreakByte(unsigned char b)
{
    return b == '\r' || b == '\n';
}

// Space, tab and no-break space: the blanks between words, after which a
// wrapped row may end.
constexpr bool IsBlank(unsigned char b)
{
    return b == ' ' || b == '\t' || b == 0xA0;
}

// A letter (Latin, or any Cyrillic letter of the code page), a digit or the
// underscore. Quotes, guillemets, dashes, signs such as µ, the no-break
// space and control bytes are not.
bool IsWordByte(unsigned char b);

ByteClass ClassOf(unsigned char b);

} // namespace engine
