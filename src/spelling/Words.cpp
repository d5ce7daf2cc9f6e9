#include "spelling/Words.h"

namespace spelling {

bool IsLatinLetter(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

bool IsCyrillicLetter(unsigned char b) {
    return b >= 0xC0 || b == 0xA8 || b == 0xB8;
}

namespace {

bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }

bool IsWordByte(unsigned char b) { return IsLatinLetter(b) || IsCyrillicLetter(b) || IsDigit(b); }

bool IsLetter(unsigned char b) { return IsLatinLetter(b) || IsCyrillicLetter(b); }

bool IsCapital(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF) || b == 0xA8;
}

// An apostrophe between two letters belongs to the word.
bool JoinsLetters(std::string_view row, std::size_t i) {
    return row[i] == '\'' && i > 0 && i + 1 < row.size() &&
           IsLetter(static_cast<unsigned char>(row[i - 1])) &&
           IsLetter(static_cast<unsigned char>(row[i + 1]));
}

} // namespace

std::vector<WordSpan> WordsOf(std::string_view row) {
    std::vector<WordSpan> words;
    std::size_t i = 0;
    while (i < row.size()) {
        if (!IsWordByte(static_cast<unsigned char>(row[i]))) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < row.size() &&
               (IsWordByte(static_cast<unsigned char>(row[i])) || JoinsLetters(row, i)))
            ++i;
        words.push_back({start, i - start});
    }
    return words;
}

bool WorthChecking(std::string_view word) {
    std::size_t letters = 0;
    bool allCapitals = true;
    for (const char c : word) {
        const auto b = static_cast<unsigned char>(c);
        if (IsDigit(b))
            return false;
        if (IsLetter(b)) {
            ++letters;
            allCapitals = allCapitals && IsCapital(b);
        }
    }
    return letters > 1 && !allCapitals;
}

} // namespace spelling
