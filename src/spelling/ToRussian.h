#pragma once
// Latin text back to Cyrillic. Windows-1251 bytes in and out; each word in
// Latin letters is read by three spellings at once: the keys of Russian mode
// (text typed in the wrong mode), Convert To Latin's own spelling, and the
// common informal transliterations. Where a word can be read several ways,
// the Russian dictionary decides, then the spelling the rest of the text
// follows, then how common the word is.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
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
    // The judge must outlive the converter. It remembers at most
    // `mostRemembered` words, and tells its progress every `progressStep`
    // bytes (tests make both small).
    explicit ToRussian(const WordJudge& judge, std::size_t mostRemembered = kMostRememberedWords,
                       std::size_t progressStep = kProgressStep);

    // The text with every Latin word read back into Cyrillic. Words the
    // English dictionary knows and the Russian does not, words with digits,
    // e-mail addresses and URLs stay as they are; so does everything that is
    // not a word. On a line of English words, every word English knows
    // stays; on a line of Russian ones, names and single letters English
    // knows are read as Russian too.
    std::string Convert(std::string_view text);
    // Told how many of `total` steps are done, now and then; returns false
    // to stop the conversion.
    using Progress = std::function<bool(std::size_t done, std::size_t total)>;
    // The same, telling `progress` how far it has come; nothing when it
    // asked to stop.
    std::optional<std::string> Convert(std::string_view text, const Progress& progress);

    // The words remembered between and during conversions: bounded, so
    // that a text of ever new words costs time, not memory.
    std::size_t RememberedWords() const { return m_recent.size() + m_older.size(); }
    static constexpr std::size_t kMostRememberedWords = 2 * 65536;
    // How often a conversion tells how far it has come, and so how soon it
    // stops once told to: a few hundredths of a second's work.
    static constexpr std::size_t kProgressStep = 16 * 1024;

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
    // What the conversion keeps of a word's analysis: how it votes, whether
    // it stays, and what it becomes for each spelling the text may prefer.
    struct Verdict {
        unsigned char spellings = 0;          // those of the readings the dictionary knows
        bool known = false;                   // the dictionary knows a reading
        bool english = false;
        bool russianAmongRussian = false;
        std::array<unsigned char, 7> choice{}; // per preferred spelling 1..7: which of the texts
        std::array<unsigned short, 8> ends{};  // where each text ends in `texts`
        std::string texts;                     // the distinct readings chosen, one after another
        std::string_view Text(unsigned preferred) const;
    };
    // How the words of one line vote: Russian, English.
    using LineVotes = std::array<std::size_t, 2>;
    struct Votes;
    struct Resume;

    const Verdict& Judge(std::string_view word);
    Verdict JudgeLongWord(std::string_view word) const;
    Analysis Read(std::string_view word) const;
    std::vector<Reading> ReadingsOf(const Lattice& lattice, std::vector<std::size_t>& known) const;
    static void KeepGuesses(Analysis& analysis, const std::vector<Reading>& readings);
    static std::string Choose(const Analysis& analysis, unsigned preferred);
    static Verdict VerdictOf(const Analysis& analysis);
    static bool Keeps(const Verdict& verdict, bool russianLine);
    static void Count(const Verdict& verdict, LineVotes& line);
    static unsigned PreferredSpelling(const std::array<double, 3>& votes);
    static bool SameWriting(const Verdict& verdict, std::size_t length, unsigned preferred, bool russianLine,
                            unsigned written, bool writtenLine);
    bool FirstPass(std::string_view text, Votes& votes, std::string& russian, const Progress& progress);
    bool SecondPass(std::string_view text, const Votes& votes, const Resume& from, std::string& russian,
                    const Progress& progress);
    static void AppendWord(std::string_view word, const Verdict& verdict, bool russianLine, unsigned preferred,
                           std::string& russian);

    const WordJudge& m_judge;
    // The words met lately, in two generations: a word met again moves to
    // the recent one, and when that is full the older one is forgotten.
    std::size_t m_mostRemembered;
    std::size_t m_progressStep;
    std::unordered_map<std::string, Verdict> m_recent;
    std::unordered_map<std::string, Verdict> m_older;
};

} // namespace spelling
