#pragma once
// Spell checking of Windows-1251 words against the Hunspell dictionaries
// Debian installs: words in Cyrillic against Russian, words in Latin letters
// against English. Words cross into the dictionaries' own encoding only here.

#include "spelling/PersonalWords.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Hunspell;

namespace spelling {

// The folders searched for dictionaries: those named in the environment
// variable TALVEX_DICTIONARIES (separated by ':'), when it is set, otherwise
// where Debian's hunspell-* packages put them.
std::vector<std::string> DictionaryFolders();

// Whether the folders hold the Russian dictionary; looks, reads nothing.
bool RussianDictionaryFound(const std::vector<std::string>& folders);

// The Debian package that provides the Russian dictionary, for messages.
inline constexpr const char* kRussianDictionaryPackage = "hunspell-ru";

class SpellChecker {
public:
    // Loads ru_RU and finds an English dictionary, from the first folder
    // that has each; the English one is read when first needed. Either may
    // be missing; the checker then leaves those words alone.
    explicit SpellChecker(const std::vector<std::string>& folders = DictionaryFolders());
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool HasRussian() const { return m_russian != nullptr; }
    bool HasEnglish() const { return !m_englishBase.empty(); }

    // The word (Windows-1251 bytes, as WordsOf cuts it) is to be marked:
    // worth checking, not ignored, and unknown to its language's dictionary
    // or mixing the two alphabets.
    bool IsMisspelt(std::string_view word) const;

    // The dictionary of that language knows the word as written (any
    // capitalisation the dictionary allows). False without the dictionary.
    bool KnowsRussian(std::string_view word) const;
    bool KnowsEnglish(std::string_view word) const;

    // Up to `most` corrections, best first, each one Windows-1251 can write.
    std::vector<std::string> Suggestions(std::string_view word, std::size_t most = 5) const;

    // The word is not marked again for the rest of the run.
    void Ignore(std::string_view word);

    // Reads the personal dictionary at `path` (see PersonalWords.h) and
    // knows its words from then on; Add keeps new ones there. What went
    // wrong reading stays in PersonalWordsProblem; checking goes on anyway.
    void LoadPersonalWords(const std::string& path);
    const std::string& PersonalWordsFile() const { return m_personalFile; }
    const WordsProblem& PersonalWordsProblem() const { return m_personalProblem; }

    // The word is correct from now on, in this run even when it cannot be
    // kept in the file.
    WordsProblem Add(std::string_view word);

private:
    bool Knows(Hunspell* dictionary, std::string_view word) const;
    Hunspell* English() const;
    void Accept(const std::string& word);

    // Hunspell keeps state while it checks a word: a conversion on a worker
    // thread and the window's painting take turns at the dictionaries.
    mutable std::mutex m_dictionaries;
    std::unique_ptr<Hunspell> m_russian;
    std::string m_englishBase;                   // where it lies; empty: none
    mutable std::unique_ptr<Hunspell> m_english; // read when first needed
    std::unordered_set<std::string> m_ignored;
    std::unordered_set<std::string> m_personal;
    std::string m_personalFile;
    WordsProblem m_personalProblem;
    // Verdicts already reached: a screen repaints the same words again and
    // again, and a dictionary lookup costs microseconds.
    mutable std::unordered_map<std::string, bool> m_known;
};

} // namespace spelling
