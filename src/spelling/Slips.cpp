#include "spelling/Slips.h"

#include "text/cyrillic.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace spelling {

namespace {

// A Latin digraph of the common transliterations and the Windows-1251
// letter it stands for. What Russian mode types for it comes from the key
// table, so the slips follow the keys the typist really has.
struct Digraph {
    const char* latin;
    unsigned char letter;
};

constexpr Digraph kDigraphs[] = {
    {"shch", 0xF9}, // щ
    {"sch", 0xF9},  // щ
    {"sh", 0xF8},   // ш
    {"ch", 0xF7},   // ч
    {"zh", 0xE6},   // ж
    {"ya", 0xFF},   // я
    {"ja", 0xFF},   // я
    {"yu", 0xFE},   // ю
    {"ju", 0xFE},   // ю
    {"yo", 0xB8},   // ё
    {"jo", 0xB8},   // ё
    {"kh", 0xF5},   // х
    {"ts", 0xF6},   // ц
};

struct Slip {
    std::string typed; // lower case, as Russian mode types the digraph
    unsigned char letter;
};

std::vector<Slip> MakeSlips() {
    std::vector<Slip> slips;
    for (const Digraph& digraph : kDigraphs) {
        Slip slip{{}, digraph.letter};
        for (const char* key = digraph.latin; *key != '\0'; ++key)
            slip.typed.push_back(static_cast<char>(cyrillic::MapKey(static_cast<unsigned char>(*key))));
        slips.push_back(std::move(slip));
    }
    return slips;
}

const std::vector<Slip>& Slips() {
    static const std::vector<Slip> slips = MakeSlips();
    return slips;
}

bool IsCapital(unsigned char b) { return (b >= 0xC0 && b <= 0xDF) || b == 0xA8; }

unsigned char Lower(unsigned char b) {
    if (b >= 0xC0 && b <= 0xDF)
        return static_cast<unsigned char>(b + 0x20);
    return b == 0xA8 ? 0xB8 : b;
}

unsigned char Upper(unsigned char b) {
    if (b >= 0xE0)
        return static_cast<unsigned char>(b - 0x20);
    return b == 0xB8 ? 0xA8 : b;
}

bool TypedAt(std::string_view word, std::size_t at, const std::string& typed) {
    if (word.size() - at < typed.size())
        return false;
    for (std::size_t k = 0; k < typed.size(); ++k) {
        if (Lower(static_cast<unsigned char>(word[at + k])) != static_cast<unsigned char>(typed[k]))
            return false;
    }
    return true;
}

// Every way to read the word from `at` on, digraphs before the letters
// they are typed with, so that the first readings found read the most.
class Reader {
public:
    explicit Reader(std::string_view word) : m_word(word) {}

    std::vector<std::string> Read() {
        std::string reading;
        Walk(0, reading, false);
        return std::move(m_readings);
    }

private:
    void Walk(std::size_t at, std::string& reading, bool changed) {
        if (m_readings.size() >= kMostReadings)
            return;
        if (at == m_word.size()) {
            if (changed)
                m_readings.push_back(reading);
            return;
        }
        for (const Slip& slip : Slips()) {
            if (!TypedAt(m_word, at, slip.typed))
                continue;
            const bool capital = IsCapital(static_cast<unsigned char>(m_word[at]));
            reading.push_back(static_cast<char>(capital ? Upper(slip.letter) : slip.letter));
            Walk(at + slip.typed.size(), reading, true);
            reading.pop_back();
        }
        reading.push_back(m_word[at]);
        Walk(at + 1, reading, changed);
        reading.pop_back();
    }

    std::string_view m_word;
    std::vector<std::string> m_readings;
};

} // namespace

std::vector<std::string> DigraphReadings(std::string_view word) {
    std::vector<std::string> readings = Reader(word).Read();
    // Shorter readings put back more letters.
    std::stable_sort(readings.begin(), readings.end(),
                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    return readings;
}

} // namespace spelling
