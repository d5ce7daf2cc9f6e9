#include "spelling/SpellChecker.h"

#include "spelling/Slips.h"
#include "spelling/Words.h"
#include "text/recoding.h"

#include <hunspell.hxx>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <sys/stat.h>

namespace spelling {

namespace {

// Enough for the words of many screens; past it the verdicts start over.
constexpr std::size_t kMostVerdicts = 200000;

bool IsFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<std::string> SplitFolders(std::string_view list) {
    std::vector<std::string> folders;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view folder = list.substr(0, colon);
        if (!folder.empty())
            folders.emplace_back(folder);
        if (colon == std::string_view::npos)
            break;
        list.remove_prefix(colon + 1);
    }
    return folders;
}

// Where the first of the named dictionaries lies in the folders (its path
// without .aff and .dic), or nothing.
std::string FindDictionary(const std::vector<std::string>& folders, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        for (const std::string& folder : folders) {
            const std::string base = folder + "/" + name;
            if (IsFile(base + ".aff") && IsFile(base + ".dic"))
                return base;
        }
    }
    return {};
}

std::unique_ptr<Hunspell> LoadDictionary(const std::string& base) {
    if (base.empty())
        return nullptr;
    return std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
}

enum class Script { None, Latin, Cyrillic, Mixed };

Script ScriptOf(std::string_view word) {
    bool latin = false;
    bool cyrillic = false;
    for (const char c : word) {
        latin = latin || IsLatinLetter(static_cast<unsigned char>(c));
        cyrillic = cyrillic || IsCyrillicLetter(static_cast<unsigned char>(c));
    }
    if (latin && cyrillic)
        return Script::Mixed;
    return latin ? Script::Latin : cyrillic ? Script::Cyrillic : Script::None;
}

// Hunspell's dictionaries here are UTF-8; a suggestion with a character
// Windows-1251 lacks would come back with '?' in it and is dropped.
bool FitsWindows1251(const std::string& utf8, std::string& windows) {
    windows = cyrillic::Utf8ToWindows(utf8);
    return cyrillic::WindowsToUtf8(windows) == utf8;
}

// The slips of typing Russian by ear, in Windows-1251: a letter typed for
// the one it sounds like. Each pair is tried both ways.
constexpr unsigned char kSoundAlike[][2] = {
    {0xE5, 0xFD}, // е э
    {0xE5, 0xB8}, // е ё
    {0xF8, 0xF9}, // ш щ
    {0xE8, 0xFB}, // и ы
    {0xE8, 0xE9}, // и й
    {0xE0, 0xEE}, // а о
    {0xE5, 0xE8}, // е и
    {0xC5, 0xDD}, // Е Э
    {0xD8, 0xD9}, // Ш Щ
};
constexpr unsigned char kSigns[] = {0xFC, 0xFA}; // ь ъ

// Calls found(at, variant) for each word that has one letter from `from` on
// swapped for its sound-alike.
template <typename Found>
void ForEachSwap(std::string_view word, std::size_t from, Found found) {
    for (std::size_t i = from; i < word.size(); ++i) {
        const auto letter = static_cast<unsigned char>(word[i]);
        for (const auto& pair : kSoundAlike) {
            for (int side = 0; side < 2; ++side) {
                if (letter != pair[side])
                    continue;
                std::string variant(word);
                variant[i] = static_cast<char>(pair[1 - side]);
                found(i, std::move(variant));
            }
        }
    }
}

// The words one sound-alike slip away: a letter swapped for its
// sound-alike, a soft or hard sign added after a letter or taken out.
std::vector<std::string> SoundAlikeVariants(std::string_view word) {
    std::vector<std::string> variants;
    ForEachSwap(word, 0, [&](std::size_t, std::string variant) { variants.push_back(std::move(variant)); });
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto letter = static_cast<unsigned char>(word[i]);
        for (const unsigned char sign : kSigns) {
            if (letter == sign) {
                variants.push_back(std::string(word.substr(0, i)).append(word.substr(i + 1)));
            } else {
                std::string variant(word);
                variant.insert(i + 1, 1, static_cast<char>(sign));
                variants.push_back(std::move(variant));
            }
        }
    }
    return variants;
}

// Words longer than this are not tried with two swaps: the tries grow with
// the square of the length.
constexpr std::size_t kLongestForTwoSlips = 16;

// The words two swaps away: unstressed vowels are often both written as
// heard (малако for молоко).
std::vector<std::string> TwoSwapVariants(std::string_view word) {
    std::vector<std::string> variants;
    if (word.size() > kLongestForTwoSlips)
        return variants;
    ForEachSwap(word, 0, [&](std::size_t at, const std::string& once) {
        ForEachSwap(once, at + 1, [&](std::size_t, std::string twice) { variants.push_back(std::move(twice)); });
    });
    return variants;
}

void AddOnce(std::vector<std::string>& list, std::string word) {
    if (std::find(list.begin(), list.end(), word) == list.end())
        list.push_back(std::move(word));
}

} // namespace

std::vector<std::string> DictionaryFolders() {
    if (const char* named = std::getenv("TALVEX_DICTIONARIES"))
        return SplitFolders(named);
    return {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"};
}

bool RussianDictionaryFound(const std::vector<std::string>& folders) {
    return !FindDictionary(folders, {"ru_RU"}).empty();
}

SpellChecker::SpellChecker(const std::vector<std::string>& folders)
    : m_russian(LoadDictionary(FindDictionary(folders, {"ru_RU"}))),
      m_englishBase(FindDictionary(folders, {"en_US", "en_GB", "en_CA", "en_AU"})) {}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::Knows(Hunspell* dictionary, std::string_view word) const {
    if (dictionary == nullptr)
        return false;
    const std::string utf8 = cyrillic::WindowsToUtf8(word);
    const std::lock_guard<std::mutex> lock(m_dictionaries);
    return dictionary->spell(utf8);
}

bool SpellChecker::KnowsRussian(std::string_view word) const { return Knows(m_russian.get(), word); }

// Read on first use: a Russian text may never need it, and reading it
// takes a twentieth of a second.
Hunspell* SpellChecker::English() const {
    const std::lock_guard<std::mutex> lock(m_dictionaries);
    if (!m_english && HasEnglish())
        m_english = LoadDictionary(m_englishBase);
    return m_english.get();
}

bool SpellChecker::KnowsEnglish(std::string_view word) const { return Knows(English(), word); }

bool SpellChecker::IsMisspelt(std::string_view word) const {
    if (!WorthChecking(word))
        return false;
    const std::string key(word);
    if (m_ignored.count(key) != 0 || m_personal.count(key) != 0)
        return false;
    if (const auto found = m_known.find(key); found != m_known.end())
        return !found->second;
    bool known = true;
    switch (ScriptOf(word)) {
    case Script::Mixed: known = false; break;
    case Script::Latin: known = !HasEnglish() || KnowsEnglish(word); break;
    case Script::Cyrillic: known = !HasRussian() || KnowsRussian(word); break;
    case Script::None: break;
    }
    if (m_known.size() >= kMostVerdicts)
        m_known.clear();
    m_known.emplace(key, known);
    return !known;
}

std::vector<std::string> SpellChecker::Suggestions(std::string_view word, std::size_t most) const {
    Hunspell* dictionary = nullptr;
    switch (ScriptOf(word)) {
    case Script::Latin: dictionary = English(); break;
    case Script::Cyrillic:
    case Script::Mixed: dictionary = m_russian.get(); break;
    case Script::None: break;
    }
    std::vector<std::string> suggestions;
    if (dictionary == nullptr || most == 0)
        return suggestions;
    // Hunspell ranks by spelling distance, which often misses the one letter
    // a phonetic typist confuses, so the digraphs of another transliteration
    // read back come first, then the sound-alike words.
    if (dictionary == m_russian.get()) {
        for (std::string& reading : DigraphReadings(word)) {
            if (Knows(dictionary, reading))
                AddOnce(suggestions, std::move(reading));
        }
        for (std::string& variant : SoundAlikeVariants(word)) {
            if (Knows(dictionary, variant))
                AddOnce(suggestions, std::move(variant));
        }
        for (std::string& variant : TwoSwapVariants(word)) {
            if (suggestions.size() >= most)
                break;
            if (Knows(dictionary, variant))
                AddOnce(suggestions, std::move(variant));
        }
    }
    std::vector<std::string> found;
    {
        const std::lock_guard<std::mutex> lock(m_dictionaries);
        found = dictionary->suggest(cyrillic::WindowsToUtf8(word));
    }
    std::string windows;
    for (const std::string& utf8 : found) {
        if (FitsWindows1251(utf8, windows))
            AddOnce(suggestions, windows);
    }
    if (suggestions.size() > most)
        suggestions.resize(most);
    return suggestions;
}

void SpellChecker::Ignore(std::string_view word) {
    m_ignored.emplace(word);
}

// The dictionary learns the word too, so that it allows the word's other
// capitalisations and offers it among suggestions.
void SpellChecker::Accept(const std::string& word) {
    m_personal.insert(word);
    switch (ScriptOf(word)) {
    case Script::Latin:
        if (Hunspell* english = English())
            english->add(cyrillic::WindowsToUtf8(word));
        break;
    case Script::Cyrillic:
        if (m_russian)
            m_russian->add(cyrillic::WindowsToUtf8(word));
        break;
    case Script::Mixed:
    case Script::None: break;
    }
    m_known.clear();
}

void SpellChecker::LoadPersonalWords(const std::string& path) {
    m_personalFile = path;
    PersonalWords read = ReadPersonalWords(path);
    m_personalProblem = read.problem;
    for (const std::string& word : read.words)
        Accept(word);
}

WordsProblem SpellChecker::Add(std::string_view word) {
    Accept(std::string(word));
    return AppendPersonalWord(m_personalFile, word);
}

} // namespace spelling
