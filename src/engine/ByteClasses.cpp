/*
 * Sorts bytes into classes through a word table computed at compile time, so a word test is a
 * single array read.
 */
#include "ByteClasses.h"

#include <array>

namespace engine {

namespace {

constexpr std::array<bool, 256> makeWordByteTable()
{
    std::array<bool, 256> table{};
    for (int b = '0'; b <= '9'; ++b)
        table[b] = true;
    for (int b = 'A'; b <= 'Z'; ++b)
        table[b] = table[b - 'A' + 'a'] = true;
    for (int b = 0xC0; b <= 0xFF; ++b) // А..Я, а..я
        table[b] = true;
    // These letters lie below 0xC0, outside the range above: Ё is 0xA8 and ё 0xB8, for example.
    for (const CasePair& pair : kOtherCyrillicPairs)
        table[pair.capital] = table[pair.small] = true;
    table['_'] = true; // joins words in names such as file_name
    return table;
}

constexpr std::array<bool, 256> kWordByte = makeWordByteTable();

} // namespace

bool IsWordByte(unsigned char b)
{
    // An unsigned char cannot exceed 255, so no bounds check is needed.
    return kWordByte[b];
}

ByteClass ClassOf(unsigned char b)
{
    if (IsBreakByte(b))
        return ByteClass::Break;
    if (IsBlank(b))
        return ByteClass::Blank;
    return IsWordByte(b) ? ByteClass::Word : ByteClass::Other;
}

} // namespace engine
