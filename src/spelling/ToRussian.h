#pragma once
// Latin text back to Cyrillic. Windows-1251 bytes in and out; each word in
// Latin letters is read by three spellings at once: the keys of Russian mode
// (text typed in the wrong mode), Convert To Latin's own spelling, and the
// common informal transliterations. Where a word can be read several ways,
// the Russian dictionary decides, then the spelling the rest of the text
// follows, then how common the word is.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace spelling {

class SpellChecker;
class Lattice;

// What the converter asks of the dictionaries; words are Windows-1251.
class WordJudge {
public:
    virtual ~WordJudge() = default;
    virtual bool KnowsRussian(std::string_view word) const = 0;
    virtual bool KnowsEnglish(std::string_view word) const = 0;
};

// The judge of a spell checker's dictionaries.
class CheckerJudge final : public WordJudge {
public:
    explicit CheckerJudge(const SpellChecker& checker) : m_checker(checker) {}
    bool KnowsRussian(std::string_view word) const override;
    bool KnowsEnglish(std::string_view word) const override;

private:
    const SpellChecker& m_checker;
};

// No dictionaries: every reading is the likeliest spelling's guess.
class NoDictionaries final : public WordJudge {
public:
    bool KnowsRussian(std::string_view) const override { return false; }
    bool KnowsEnglish(std::string_view) const override { return false; }
};

// The spellings a Latin word may follow, as bits of a reading's mask.
enum Spelling : unsigned {
    KeysSpelling = 1,      // the keys of Russian mode
    OwnSpelling = 2,       // Convert To Latin
    InformalSpelling = 4,  // ya/ja, kh, ts, shch, y for й or ы...
    AnySpelling = 7,
};

class ToRussian {
public:
    // The judge must outlive the converter.
    explicit ToRussian(const WordJudge& judge);

    // The text with every Latin word read back into Cyrillic. Words the
    // English dictionary knows and the Russian does not, words with digits,
    // e-mail addresses and URLs stay as they are; so does everything that is
    // not a word. On a line of English words, every word English knows
    // stays; on a line of Russian ones, names and single letters English
    // knows are read as Russian too.
    std::string Convert(std::string_view text);

private:
    // One way to read a word.
    struct Reading {
        std::string text;       // Windows-1251, in the word's case
        double cost = 0;        // lower is likelier
        unsigned spellings = 0; // the spellings it follows
        std::size_t rank = 0;   // in the list of common words; past it when unlisted
    };
    // What a word can become: the readings the dictionary knows, and the
    // likeliest guess for each spelling when it knows none.
    struct Analysis {
        bool english = false;               // English knows it
        bool russianAmongRussian = false;   // ...but among Russian words it is Russian
        std::vector<Reading> readings;      // those the dictionary knows
        std::array<Reading, 4> guesses;     // best of any spelling, then per spelling
        std::array<bool, 4> guessed{};
    };

    const Analysis& Analyse(std::string_view word);
    Analysis Read(std::string_view word) const;
    std::vector<Reading> ReadingsOf(const Lattice& lattice, std::vector<std::size_t>& known) const;
    static void KeepGuesses(Analysis& analysis, const std::vector<Reading>& readings);
    std::string Choose(const Analysis& analysis, unsigned preferred) const;
    static bool Keeps(const Analysis& analysis, bool russianLine);
    static std::vector<bool> AmongRussian(std::string_view text, const std::vector<std::size_t>& starts,
                                          const std::vector<const Analysis*>& words);
    unsigned PreferredSpelling(const std::vector<const Analysis*>& words) const;

    const WordJudge& m_judge;
    std::unordered_map<std::string, Analysis> m_analyses;
};

} // namespace spelling
