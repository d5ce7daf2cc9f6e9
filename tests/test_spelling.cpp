// Spell checking against the dictionaries Debian installs (hunspell-ru,
// hunspell-en-us), and the words of a row as spelling cuts them.
#include "spelling/SpellChecker.h"
#include "spelling/Slips.h"
#include "spelling/Words.h"
#include "text/recoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Windows-1251 bytes of a UTF-8 literal.
std::string W(std::string_view utf8) { return cyrillic::Utf8ToWindows(utf8); }

// Built on the first call and then shared by the table tests. Tests that ignore or add words build
// a checker of their own, because a change to this one would carry over into whichever tests run
// later in the process.
spelling::SpellChecker& Checker() {
    static spelling::SpellChecker checker;
    return checker;
}

// A missing dictionary is reported here with the package to install; otherwise it would show only
// as scattered wrong rows in the tables below.
TEST(SpellingDictionaries, BothLanguagesAreInstalled) {
    ASSERT_TRUE(Checker().HasRussian()) << "install hunspell-ru";
    ASSERT_TRUE(Checker().HasEnglish()) << "install hunspell-en-us";
}

// The pointers refer to string literals, so the cases can be copied freely. The reason is used
// only in the failure message.
struct MarkCase {
    const char* word; // UTF-8
    bool marked;
    const char* why;
};

class SpellingMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(SpellingMarks, MarksExactlyTheMisspeltWords) {
    const MarkCase& c = GetParam();
    // The checker takes Windows-1251 bytes, hence the conversion. Comparing with the expected flag
    // tests both directions: a slip left unmarked and a good word marked both fail.
    EXPECT_EQ(Checker().IsMisspelt(W(c.word)), c.marked) << c.word << ": " << c.why;
}

// The first о of "мoлоко" is Latin, though it looks the same; retyped in Cyrillic, the row would
// be a correct word and fail. ЙЦУКЕН and QWERTZ are keyboard rows rather than words, so they pass
// only if capitals throughout are skipped before any lookup.
INSTANTIATE_TEST_SUITE_P(
    Table, SpellingMarks,
    testing::Values(
        MarkCase{"молоко", false, "a Russian word"},
        MarkCase{"Москва", false, "a capitalised name"},
        MarkCase{"Привет", false, "a capitalised word"},
        MarkCase{"ещё", false, "a word with ё"},
        MarkCase{"объявление", false, "a word with ъ"},
        MarkCase{"house", false, "an English word"},
        MarkCase{"don't", false, "an English word with an apostrophe"},
        MarkCase{"малако", true, "a vowel slip"},
        MarkCase{"шетка", true, "ш typed for щ"},
        MarkCase{"мишь", true, "и typed for ы"},
        MarkCase{"етот", true, "е typed for э"},
        MarkCase{"обявление", true, "a missing ъ"},
        MarkCase{"houze", true, "an English slip"},
        MarkCase{"мoлоко", true, "a Latin o among Cyrillic letters"},
        MarkCase{"СССР", false, "an abbreviation in capitals"},
        MarkCase{"ЙЦУКЕН", false, "capitals throughout are not checked"},
        MarkCase{"QWERTZ", false, "Latin capitals throughout"},
        MarkCase{"x86", false, "a word with a digit"},
        MarkCase{"2е", false, "a digit and a letter"},
        MarkCase{"ы", false, "a single letter"},
        MarkCase{"q", false, "a single Latin letter"}));

struct SuggestionCase {
    const char* word;     // UTF-8
    const char* expected; // UTF-8, among the first five suggestions
};

class SpellingSuggestions : public testing::TestWithParam<SuggestionCase> {};

TEST_P(SpellingSuggestions, OffersTheCorrectionAmongFive) {
    const SuggestionCase& c = GetParam();
    const std::vector<std::string> suggestions = Checker().Suggestions(W(c.word));
    // The limit is on the whole list, so the search below covers everything offered. The place in
    // the list is not tested here; SpellingSlips tests the first place.
    EXPECT_LE(suggestions.size(), 5u);
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), W(c.expected)), suggestions.end())
        << c.word << " should offer " << c.expected;
}

// "Шетка" and "шетка" are both listed because the search is case-sensitive: the suggestion has to
// take over the capital of the typed word.
INSTANTIATE_TEST_SUITE_P(Table, SpellingSuggestions,
                         testing::Values(SuggestionCase{"малоко", "молоко"},
                                         SuggestionCase{"малако", "молоко"},
                                         SuggestionCase{"карова", "корова"},
                                         SuggestionCase{"етот", "этот"},
                                         SuggestionCase{"Шетка", "Щетка"},
                                         SuggestionCase{"шетка", "щетка"},
                                         SuggestionCase{"мишь", "мышь"},
                                         SuggestionCase{"обявление", "объявление"},
                                         SuggestionCase{"houze", "house"}));

// The digraphs of other transliterations, typed in Russian mode ("sh" as
// сх, "ya" as яа): the word meant is the first suggestion.
struct SlipCase {
    const char* typed; // UTF-8
    const char* meant; // UTF-8
    const char* why;
};

class SpellingSlips : public testing::TestWithParam<SlipCase> {};

TEST_P(SpellingSlips, TheWordMeantComesFirst) {
    const SlipCase& c = GetParam();
    // Suggestions matter only for a marked word, so a typed form that the dictionary accepts would
    // make the row meaningless.
    ASSERT_TRUE(Checker().IsMisspelt(W(c.typed))) << c.typed << " is marked";
    const std::vector<std::string> suggestions = Checker().Suggestions(W(c.typed));
    // This has to stop the test, since front() on an empty vector is undefined.
    ASSERT_FALSE(suggestions.empty()) << c.typed;
    // Converted back to UTF-8 so that a failure prints readable words.
    EXPECT_EQ(cyrillic::WindowsToUtf8(suggestions.front()), c.meant) << c.typed << ": " << c.why;
}

// The slips combine reading digraphs with checking the result. In "пйатнитса", йа becomes я and тс
// becomes ц, giving "пятница". In "сцхастье" the likelier reading of сцх is щ, but "щастье" is no
// word, so the reading сч has to win and give "счастье".
INSTANTIATE_TEST_SUITE_P(
    Table, SpellingSlips,
    testing::Values(SlipCase{"схколу", "школу", "sh"},
                    SlipCase{"Яа", "Я", "Ya, a capital"},
                    SlipCase{"цхто", "что", "ch"},
                    SlipCase{"зхурнал", "журнал", "zh"},
                    SlipCase{"сцхука", "щука", "sch"},
                    SlipCase{"схцхука", "щука", "shch"},
                    SlipCase{"сцхастье", "счастье", "sch read as с and ch, where щ makes no word"},
                    SlipCase{"йаблоко", "яблоко", "ja"},
                    SlipCase{"ляубовь", "любовь", "yu"},
                    SlipCase{"лйубовь", "любовь", "ju"},
                    SlipCase{"яолка", "ёлка", "yo"},
                    SlipCase{"йолка", "ёлка", "jo"},
                    SlipCase{"кхорошо", "хорошо", "kh"},
                    SlipCase{"улитса", "улица", "ts"},
                    SlipCase{"Схкола", "Школа", "Sh, a capital"},
                    SlipCase{"пйатнитса", "пятница", "two digraphs in one word"},
                    SlipCase{"цхасы", "часы", "not the sound-alike цасы"}));

// Readings are listed whether or not they are words, and the typed text itself is not among them,
// so a word without digraphs has an empty list.
struct ReadingsCase {
    const char* typed;                  // UTF-8
    std::vector<std::string> readings;  // UTF-8, in order
};

class SpellingDigraphReadings : public testing::TestWithParam<ReadingsCase> {};

TEST_P(SpellingDigraphReadings, ReadsEveryDigraphLikeliestFirst) {
    const ReadingsCase& c = GetParam();
    std::vector<std::string> readings;
    for (const std::string& reading : spelling::DigraphReadings(W(c.typed)))
        readings.push_back(cyrillic::WindowsToUtf8(reading));
    // Comparing whole vectors tests order and number too: an extra, repeated or misplaced reading
    // fails.
    EXPECT_EQ(readings, c.readings) << c.typed;
}

// Each digraph may be read or left alone. "отстс" has two, which makes four combinations; without
// the untouched one, three remain: both read, then only the first, then only the second. A reading
// takes the case of its digraph's first letter, so яА gives я, while "СХЦХ" gives "ШЧ" and "Схцх"
// gives "Шч".
INSTANTIATE_TEST_SUITE_P(
    Table, SpellingDigraphReadings,
    testing::Values(ReadingsCase{"молоко", {}},
                    ReadingsCase{"сх", {"ш"}},
                    ReadingsCase{"сцх", {"щ", "сч"}},
                    ReadingsCase{"Схцх", {"Щ", "Шч", "Шцх", "Схч"}},
                    ReadingsCase{"СХЦХ", {"Щ", "ШЧ", "ШЦХ", "СХЧ"}},
                    ReadingsCase{"яАйу", {"яю", "яйу", "яАю"}},
                    ReadingsCase{"ЙО", {"Ё"}},
                    ReadingsCase{"отстс", {"оцц", "оцтс", "отсц"}}));

// Thirty digraphs, each read or left, would make 2^30 combinations, over a billion strings, so the
// list has to be cut off while it is being built.
TEST(SpellingDigraphReadings, ManyDigraphsStayBounded) {
    std::string typed;
    for (int k = 0; k < 30; ++k)
        typed += W("тс");
    const std::vector<std::string> readings = spelling::DigraphReadings(typed);
    ASSERT_EQ(readings.size(), spelling::kMostReadings);
    // F6 is ц in Windows-1251, where each letter is one byte: the 60 bytes typed shrink to 30.
    EXPECT_EQ(readings.front(), std::string(30, '\xF6')) << "every тс read as ц comes first";
}

TEST(SpellingIgnore, AnIgnoredWordIsNoLongerMarked) {
    // A checker of its own, since Ignore changes its state.
    spelling::SpellChecker checker;
    const std::string word = W("Талвекс");
    ASSERT_TRUE(checker.IsMisspelt(word));
    checker.Ignore(word);
    EXPECT_FALSE(checker.IsMisspelt(word));
    EXPECT_TRUE(checker.IsMisspelt(W("Талвексы"))) << "only the word itself is ignored";
}

// ---- the personal dictionary ----

// A fresh folder under the temporary one, removed at the end.
class PersonalWordsTest : public testing::Test {
protected:
    // The process id and the test name keep parallel runs apart, and leftovers under the same name
    // are cleared first. The "talvex" subfolder is deliberately not made, so a test that does not
    // call Write starts without it.
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("talvex-words-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    // The owner's rights are given back first, because a folder lacking them cannot be emptied.
    void TearDown() override {
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(m_folder);
    }
    std::string File() const { return (m_folder / "talvex" / "words.txt").string(); }
    // Replaces the whole file. The stream is a temporary, so it is closed, and the bytes are
    // written out, by the end of the statement.
    void Write(const std::string& bytes) const {
        std::filesystem::create_directories(m_folder / "talvex");
        std::ofstream(File(), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, not as an error.
    std::string Read() const {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::filesystem::path m_folder;
};

TEST_F(PersonalWordsTest, AnAddedWordIsKeptInUtf8AndKnownByTheNextChecker) {
    {
        // The inner scope destroys this checker before the next one is built, so the second can
        // know the words only from the file.
        spelling::SpellChecker checker;
        checker.LoadPersonalWords(File());
        EXPECT_FALSE(checker.PersonalWordsProblem()) << "a missing file is no problem";
        ASSERT_TRUE(checker.IsMisspelt(W("Талвекс")));
        // Add returns a problem that converts to false when the word was saved.
        EXPECT_FALSE(checker.Add(W("Талвекс")));
        EXPECT_FALSE(checker.IsMisspelt(W("Талвекс")));
        EXPECT_FALSE(checker.Add(W("talvexish")));
    }
    // Words are handed over in Windows-1251 but stored in UTF-8, one to a line in the order added,
    // with a newline after the last.
    EXPECT_EQ(Read(), "Талвекс\ntalvexish\n");
    struct stat folder {};
    ASSERT_EQ(::stat((m_folder / "talvex").c_str(), &folder), 0);
    // The mask drops the file type and keeps the permission bits: the folder that Add made is open
    // to its owner alone.
    EXPECT_EQ(folder.st_mode & 07777, 0700u);

    spelling::SpellChecker next;
    next.LoadPersonalWords(File());
    EXPECT_FALSE(next.PersonalWordsProblem());
    EXPECT_FALSE(next.IsMisspelt(W("Талвекс")));
    EXPECT_FALSE(next.IsMisspelt(W("ТАЛВЕКСОМ"))) << "capitals throughout are not checked anyway";
    EXPECT_FALSE(next.IsMisspelt("talvexish"));
    EXPECT_TRUE(next.IsMisspelt(W("Талвексом"))) << "only the word itself";
    EXPECT_TRUE(next.IsMisspelt(W("малако")));
}

TEST_F(PersonalWordsTest, AWordGoesOnItsOwnLineAfterAListEditedByHand) {
    // There is no newline at the end, so a plain append would join the two words into
    // "словоТалвекс".
    Write("слово");
    spelling::SpellChecker checker;
    checker.LoadPersonalWords(File());
    EXPECT_FALSE(checker.Add(W("Талвекс")));
    EXPECT_EQ(Read(), "слово\nТалвекс\n");
}

TEST_F(PersonalWordsTest, DamagedLinesAreLeftOutAndTheOthersCount) {
    Write("Талвекс\r\n\xFF\xFE\xD0\nc\x01t\n\ncafé\nталвексить\n");
    const spelling::PersonalWords read = spelling::ReadPersonalWords(File());
    EXPECT_EQ(read.problem.kind, spelling::WordsProblem::Damaged);
    EXPECT_EQ(read.problem.line, 2u);
    EXPECT_EQ(read.problem.damaged, 2u);
    EXPECT_EQ(read.words, (std::vector<std::string>{W("Талвекс"), W("талвексить")}))
        << "café cannot be written in Windows-1251 and is left out silently";

    spelling::SpellChecker checker;
    checker.LoadPersonalWords(File());
    EXPECT_EQ(checker.PersonalWordsProblem().kind, spelling::WordsProblem::Damaged);
    EXPECT_FALSE(checker.IsMisspelt(W("талвексить")));
    EXPECT_TRUE(checker.IsMisspelt(W("малако"))) << "checking goes on";
}

TEST_F(PersonalWordsTest, AnUnreadableFileIsToldAndCheckingGoesOn) {
    // A folder in the file's place fails to read and write even for root, whom permission bits
    // would not stop.
    std::filesystem::create_directories(File()); // a folder where the file should be
    spelling::SpellChecker checker;
    checker.LoadPersonalWords(File());
    EXPECT_EQ(checker.PersonalWordsProblem().kind, spelling::WordsProblem::Unreadable);
    EXPECT_EQ(checker.PersonalWordsProblem().error, EISDIR);
    EXPECT_TRUE(checker.IsMisspelt(W("малако")));
    // The word is taken into memory although saving fails, so the problem returned does not mean
    // the word was refused.
    const spelling::WordsProblem added = checker.Add(W("Талвекс"));
    EXPECT_EQ(added.kind, spelling::WordsProblem::Unwritable);
    EXPECT_FALSE(checker.IsMisspelt(W("Талвекс"))) << "known for the run all the same";
}

// The environment belongs to the whole process, so both variables are put back at the end. The
// checks are EXPECT because a failed ASSERT would return before the restoring.
TEST(PersonalWordsPath, FollowsXdgDataHome) {
    // Remembers whether the variable was set at all, since unset and empty are different states to
    // restore.
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return std::make_pair(value != nullptr, std::string(value ? value : ""));
    };
    const auto restore = [](const char* name, const std::pair<bool, std::string>& kept) {
        if (kept.first)
            ::setenv(name, kept.second.c_str(), 1);
        else
            ::unsetenv(name);
    };
    const auto data = keep("XDG_DATA_HOME");
    const auto home = keep("HOME");
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(spelling::PersonalWordsPath(), "/data/talvex/words.txt");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/someone", 1);
    // A relative XDG_DATA_HOME is passed over, and the path falls back to the one under HOME.
    EXPECT_EQ(spelling::PersonalWordsPath(), "/home/someone/.local/share/talvex/words.txt");
    restore("XDG_DATA_HOME", data);
    restore("HOME", home);
}

TEST(SpellingWithoutDictionaries, NothingIsMarkedAndNothingOffered) {
    const auto empty = std::filesystem::temp_directory_path() / "talvex-no-dictionaries";
    std::filesystem::create_directories(empty);
    // The constructor can be given the folders to search; this one holds no dictionaries. Without
    // a dictionary no word can be judged, and marking them all would be useless.
    spelling::SpellChecker checker({empty.string()});
    EXPECT_FALSE(checker.HasRussian());
    EXPECT_FALSE(checker.HasEnglish());
    EXPECT_FALSE(checker.IsMisspelt(W("малако")));
    EXPECT_TRUE(checker.Suggestions(W("малако")).empty());
}

TEST(SpellingFolders, TheEnvironmentNamesTheFolders) {
    ::setenv("TALVEX_DICTIONARIES", "/one::/two", 1);
    // The empty entry between the two colons is dropped, not taken as a folder.
    EXPECT_EQ(spelling::DictionaryFolders(), (std::vector<std::string>{"/one", "/two"}));
    ::unsetenv("TALVEX_DICTIONARIES");
    // With the variable unset the built-in list applies; only its first folder is fixed here.
    EXPECT_EQ(spelling::DictionaryFolders().front(), "/usr/share/hunspell");
}

struct WordsCase {
    const char* row; // UTF-8
    std::vector<std::string> words; // UTF-8
};

class SpellingWords : public testing::TestWithParam<WordsCase> {};

TEST_P(SpellingWords, CutsTheRowIntoWords) {
    const WordsCase& c = GetParam();
    const std::string row = W(c.row);
    std::vector<std::string> words;
    // Spans count bytes of the Windows-1251 row, so they have to cut that row and not the UTF-8
    // literal, where a Cyrillic letter takes two bytes.
    for (const spelling::WordSpan& span : spelling::WordsOf(row))
        words.push_back(cyrillic::WindowsToUtf8(row.substr(span.start, span.length)));
    EXPECT_EQ(words, c.words) << c.row;
}

// An apostrophe belongs to a word only between letters: "don't" stays whole, while the quotes
// around "quoted" and after "end" fall away. A hyphen separates, digits do not. Ё and ё lie
// outside the run from А to я in Windows-1251, so a plain range test would cut "Ёлка" to "лка".
INSTANTIATE_TEST_SUITE_P(
    Table, SpellingWords,
    testing::Values(WordsCase{"", {}},
                    WordsCase{"  ,.!  ", {}},
                    WordsCase{"Ёлка, ёж и ЁЖ.", {"Ёлка", "ёж", "и", "ЁЖ"}},
                    WordsCase{"кто-то don't 'quoted'", {"кто", "то", "don't", "quoted"}},
                    WordsCase{"x86 и 2е", {"x86", "и", "2е"}},
                    WordsCase{"«слово»—слово", {"слово", "слово"}},
                    WordsCase{"end'", {"end"}}));

} // namespace
