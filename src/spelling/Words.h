#pragma once
// The words of a row of Windows-1251 text as spelling sees them, and which of
// them are worth checking at all.

#include <cstddef>
#include <string_view>
#include <vector>

namespace spelling {

// A word's place in its row: bytes [start, start + length).
struct WordSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    friend bool operator==(const WordSpan& a, const WordSpan& b) {
        return a.start == b.start && a.length == b.length;
    }
};

// Letters of either alphabet and digits; Windows-1251's Cyrillic letters
// include Ё and ё.
bool IsLatinLetter(unsigned char b);
bool IsCyrillicLetter(unsigned char b);

// The words of a row: runs of letters and digits. An apostrophe joins two
// letters ("don't"); a hyphen separates, so each part of "кто-то" is checked
// on its own.
std::vector<WordSpan> WordsOf(std::string_view row);

// A word is checked unless it holds a digit, is a single letter, or is
// written in capitals throughout (an abbreviation).
bool WorthChecking(std::string_view word);

} // namespace spelling
