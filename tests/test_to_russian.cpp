// Convert To Russian: Latin words read back into Cyrillic by the keys of
// Russian mode, by Convert To Latin's spelling and by the informal ones,
// against the dictionaries Debian installs (hunspell-ru, hunspell-en-us),
// and measured on Russian prose from fortunes-ru.
#include "spelling/SpellChecker.h"
#include "spelling/ToRussian.h"
#include "text/cyrillic.h"
#include "text/recoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Windows-1251 bytes of a UTF-8 literal, and back.
std::string W(std::string_view utf8) { return cyrillic::Utf8ToWindows(utf8); }
std::string U(std::string_view windows) { return cyrillic::WindowsToUtf8(windows); }

spelling::SpellChecker& Checker() {
    static spelling::SpellChecker checker;
    return checker;
}

// A converter over the installed dictionaries, with no words read yet.
struct Converter {
    spelling::CheckerJudge judge{Checker()};
    spelling::ToRussian toRussian{judge};
    std::string operator()(std::string_view latin) { return U(toRussian.Convert(W(latin))); }
};

// ---- The informal transliteration of the measurement ----
//
// Written apart from the converter, as people write Russian in Latin
// letters: ya yu yo, kh, ts, shch, y for й and ы, e for э. The second table
// is the other common habit: ja ju jo, h, c, sch, j for й.

const std::map<std::string, std::string>& InformalYa() {
    static const std::map<std::string, std::string> table{
        {"а", "a"},  {"б", "b"},  {"в", "v"},  {"г", "g"},    {"д", "d"},  {"е", "e"},  {"ё", "yo"},
        {"ж", "zh"}, {"з", "z"},  {"и", "i"},  {"й", "y"},    {"к", "k"},  {"л", "l"},  {"м", "m"},
        {"н", "n"},  {"о", "o"},  {"п", "p"},  {"р", "r"},    {"с", "s"},  {"т", "t"},  {"у", "u"},
        {"ф", "f"},  {"х", "kh"}, {"ц", "ts"}, {"ч", "ch"},   {"ш", "sh"}, {"щ", "shch"}, {"ъ", "\""},
        {"ы", "y"},  {"ь", "'"},  {"э", "e"},  {"ю", "yu"},   {"я", "ya"}};
    return table;
}

const std::map<std::string, std::string>& InformalJa() {
    static const std::map<std::string, std::string> table{
        {"а", "a"},  {"б", "b"},  {"в", "v"},  {"г", "g"},   {"д", "d"},  {"е", "e"},  {"ё", "jo"},
        {"ж", "zh"}, {"з", "z"},  {"и", "i"},  {"й", "j"},   {"к", "k"},  {"л", "l"},  {"м", "m"},
        {"н", "n"},  {"о", "o"},  {"п", "p"},  {"р", "r"},   {"с", "s"},  {"т", "t"},  {"у", "u"},
        {"ф", "f"},  {"х", "h"},  {"ц", "c"},  {"ч", "ch"},  {"ш", "sh"}, {"щ", "sch"}, {"ъ", "'"},
        {"ы", "y"},  {"ь", "'"},  {"э", "e"},  {"ю", "ju"},  {"я", "ja"}};
    return table;
}

std::string Lowercase1251(std::string text) {
    for (char& c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0xC0 && b <= 0xDF)
            c = static_cast<char>(b + 0x20);
        else if (b == 0xA8)
            c = static_cast<char>(0xB8);
    }
    return text;
}

// The UTF-8 characters of a word.
std::vector<std::string> Characters(std::string_view utf8) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.emplace_back(utf8.substr(i, length));
        i += length;
    }
    return characters;
}

// A Russian word (UTF-8) in a table's Latin letters: a capital stays a
// capital at the start of its spelling, and a word in capitals throughout
// stays in capitals.
std::string Informal(std::string_view word, const std::map<std::string, std::string>& table) {
    const std::string lower = U(Lowercase1251(W(word)));
    const std::vector<std::string> original = Characters(word);
    const std::vector<std::string> small = Characters(lower);
    std::size_t capitals = 0;
    for (std::size_t k = 0; k < original.size(); ++k)
        capitals += original[k] != small[k];
    const bool allCapitals = capitals == original.size() && capitals > 1;
    std::string latin;
    for (std::size_t k = 0; k < small.size(); ++k) {
        std::string piece = table.at(small[k]);
        if (allCapitals) {
            for (char& c : piece)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (original[k] != small[k]) {
            piece[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
        }
        latin += piece;
    }
    return latin;
}

// ---- The three spellings, word by word ----

struct ReadCase {
    const char* latin;   // as typed or received
    const char* russian; // UTF-8, what it must read as
    const char* why;
};

class ToRussianReads : public testing::TestWithParam<ReadCase> {};

TEST_P(ToRussianReads, ReadsTheWordBack) {
    const ReadCase& c = GetParam();
    Converter convert;
    EXPECT_EQ(convert(c.latin), c.russian) << c.latin << ": " << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    KeysOfRussianMode, ToRussianReads,
    testing::Values(ReadCase{"privet", "привет", "one key a letter"},
                    ReadCase{"qto", "что", "q types ч"},
                    ReadCase{"xorowo", "хорошо", "w types ш; x read as х where ж makes no word"},
                    ReadCase{"xizn'", "жизнь", "x types ж, ' types ь"},
                    ReadCase{"ob\"ysnit'", "объяснить", "\" types ъ, y types я"},
                    ReadCase{"pod\"ezd", "подъезд", "\" types ъ"},
                    ReadCase{"moy", "мой", "y after a vowel"},
                    ReadCase{"wkola", "школа", "w types ш"},
                    ReadCase{"cvetok", "цветок", "c types ц"},
                    ReadCase{"jod", "йод", "j types й"}));

INSTANTIATE_TEST_SUITE_P(
    ConvertToLatinsOwn, ToRussianReads,
    testing::Values(ReadCase{"Shuka", "Щука", "Sh is Щ as well as Ш"},
                    ReadCase{"Zhizn'", "Жизнь", "zh, and ' for ь"},
                    ReadCase{"chelovek", "человек", "ch"},
                    ReadCase{"jubka", "юбка", "ju"},
                    ReadCase{"zemly", "земля", "y for я"},
                    ReadCase{"bil", "был", "i for ы, the more common word"},
                    ReadCase{"eto", "это", "e for э"},
                    ReadCase{"ob\"yavlenie", "объявление", "\" for ъ"},
                    ReadCase{"pojavljaetsy", "появляется", "many ambiguous letters in one word"},
                    ReadCase{"ёlka", "ёлка", "ё is kept as it is"}));

INSTANTIATE_TEST_SUITE_P(
    Informal, ToRussianReads,
    testing::Values(ReadCase{"yabloko", "яблоко", "ya"},
                    ReadCase{"jabloko", "яблоко", "ja"},
                    ReadCase{"yubka", "юбка", "yu"},
                    ReadCase{"yolka", "ёлка", "yo"},
                    ReadCase{"jolka", "ёлка", "jo"},
                    ReadCase{"khorosho", "хорошо", "kh"},
                    ReadCase{"tsvetok", "цветок", "ts"},
                    ReadCase{"shchuka", "щука", "shch"},
                    ReadCase{"schuka", "щука", "sch"},
                    ReadCase{"novyy", "новый", "y for ы and for й"},
                    ReadCase{"geroy", "герой", "y for й"},
                    ReadCase{"ekran", "экран", "e for э"},
                    ReadCase{"poyezd", "поезд", "ye for е"},
                    ReadCase{"sem'ya", "семья", "' for ь"}));

INSTANTIATE_TEST_SUITE_P(
    Ambiguous, ToRussianReads,
    testing::Values(ReadCase{"shema", "схема", "сх, not ш, makes the word"},
                    ReadCase{"otsyuda", "отсюда", "тс, not ц"},
                    ReadCase{"tsel'", "цель", "ц, not тс"},
                    ReadCase{"schet", "счет", "сч, not щ"},
                    ReadCase{"eshe", "еще", "щ, not ш"},
                    ReadCase{"mi", "мы", "ы, not и"},
                    ReadCase{"poet", "поэт", "both words: the more common"},
                    ReadCase{"chasha", "чаша", "both words: the more common"},
                    ReadCase{"krasnyy", "красный", "ы then й"},
                    ReadCase{"stroy", "строй", "й, not я or ы"},
                    ReadCase{"Ezop", "Эзоп", "a name the dictionary lacks: э at the start"},
                    ReadCase{"Shopengauer", "Шопенгауэр", "a name the dictionary lacks: э after у"},
                    ReadCase{"Alekseev", "Алексеев", "but е after е"}));

INSTANTIATE_TEST_SUITE_P(
    Case, ToRussianReads,
    testing::Values(ReadCase{"Privet", "Привет", "a capital stays"},
                    ReadCase{"PRIVET", "ПРИВЕТ", "capitals throughout stay"},
                    ReadCase{"ZhENJA", "ЖЕНЯ", "Convert To Latin's capitals"},
                    ReadCase{"Moskva", "Москва", "a name the dictionary knows with its capital"},
                    ReadCase{"Yablonya", "Яблоня", "a capital on a two-letter piece"}));

// Latin that is not Russian stays as it is.
INSTANTIATE_TEST_SUITE_P(
    LeftAlone, ToRussianReads,
    testing::Values(ReadCase{"the house", "the house", "English words"},
                    ReadCase{"don't", "don't", "English with an apostrophe"},
                    ReadCase{"x86 mp3 2kh", "x86 mp3 2kh", "words with digits"},
                    ReadCase{"pochta: ivan@example.com.", "почта: ivan@example.com.", "an e-mail address"},
                    ReadCase{"sm. https://example.org/privet?x=1", "см. https://example.org/privet?x=1", "a URL"},
                    ReadCase{"sm. www.privet.ru", "см. www.privet.ru", "an address without a scheme"},
                    ReadCase{"Привет, мир!", "Привет, мир!", "Cyrillic already"},
                    ReadCase{"I love you", "I love you", "English words Russian may read (и) stay among English"},
                    ReadCase{"I see a park", "I see a park", "so do those Russian knows too (парк)"},
                    ReadCase{"1, 2; (3) - ...", "1, 2; (3) - ...", "no words at all"}));

// Everything around the words stays: punctuation, line breaks, quotes.
INSTANTIATE_TEST_SUITE_P(
    AroundWords, ToRussianReads,
    testing::Values(ReadCase{"kto-to, gde-to.\r\nNu?", "кто-то, где-то.\r\nНу?", "hyphens and breaks"},
                    ReadCase{"on skazal: \"privet\"", "он сказал: \"привет\"", "double quotes around"},
                    ReadCase{"'privet'", "'привет'", "single quotes around"},
                    ReadCase{"v dom", "в дом", "a single letter is Russian"},
                    ReadCase{"A. S. Pushkin", "А. С. Пушкин", "initials"},
                    ReadCase{"ya videl park", "я видел парк", "among Russian words a word English knows too"},
                    ReadCase{"Bernard skazal: ty prav", "Бернард сказал: ты прав", "a name English knows"},
                    ReadCase{"dobryy den'\nI love you", "добрый день\nI love you", "each line goes by its own words"},
                    ReadCase{"", "", "nothing"}));

// Convert To Latin's own output reads back: every word of a list of real
// words, in lower case, capitalised and in capitals.
TEST(ToRussianRoundTrip, ConvertToLatinReadsBack) {
    const char* const words[] = {
        "человек", "жизнь", "щука", "объявление", "семья", "вещь", "счастье", "подъезд", "юность",
        "язык", "хорошо", "цветок", "чужой", "шёпот", "ещё", "большой", "маленький", "здравствуйте",
        "объяснить", "новый", "красная", "синее", "пятью", "журнал", "площадь", "мысль", "дождь",
        "вьюга", "съезд", "учительница", "программа", "изюм", "движение", "сегодня", "вечером",
        "пожалуйста", "спасибо", "университет", "государство", "правительство", "общество"};
    Converter convert;
    for (const char* word : words) {
        const std::string small = W(word);
        std::string capitalised = small;
        capitalised[0] = static_cast<char>(static_cast<unsigned char>(capitalised[0]) - 0x20);
        std::string capitals = small;
        for (char& c : capitals)
            c = static_cast<char>(c == '\xB8' ? '\xA8' : static_cast<unsigned char>(c) - 0x20);
        for (const std::string& form : {small, capitalised, capitals}) {
            const std::string latin = cyrillic::Transliterate(form);
            EXPECT_EQ(W(convert(latin)), form) << latin;
        }
    }
}

// Without dictionaries the likeliest spelling is guessed: the keys of
// Russian mode and the common words still come back.
TEST(ToRussianWithoutDictionaries, GuessesTheLikeliestReading) {
    const spelling::NoDictionaries none;
    spelling::ToRussian toRussian(none);
    const auto convert = [&toRussian](std::string_view latin) { return U(toRussian.Convert(W(latin))); };
    EXPECT_EQ(convert("privet, kak dela?"), "привет, как дела?");
    EXPECT_EQ(convert("Zhizn' i chelovek"), "Жизнь и человек");
    EXPECT_EQ(convert("eto bil moy dom"), "это был мой дом");
    EXPECT_EQ(convert("the"), "тхе") << "with no English dictionary nothing is known to be English";
}

// The installed dictionaries, counting what the converter asks of them.
class CountingJudge final : public spelling::WordJudge {
public:
    bool KnowsRussian(std::string_view word) const override {
        ++russian;
        return m_judge.KnowsRussian(word);
    }
    bool KnowsEnglish(std::string_view word) const override {
        ++english;
        return m_judge.KnowsEnglish(word);
    }
    mutable std::size_t russian = 0;
    mutable std::size_t english = 0;

private:
    spelling::CheckerJudge m_judge{Checker()};
};

// Every way to read a word is not tried: a word of many ambiguous pieces
// takes a few dozen look-ups at most, and a run of letters too long for a
// word is read without any.
TEST(ToRussianBounds, ManyAmbiguousPiecesStayCheap) {
    struct Case {
        std::string latin;
        std::size_t letters; // of the Cyrillic reading
        std::size_t mostRussianLookUps;
        std::size_t mostEnglishLookUps;
    };
    const Case cases[] = {
        {"shchshchshch", 3, 50, 2},                   // hundreds of readings
        {"shshshshshshshshshshshshshshsh", 15, 50, 2}, // tens of thousands
        {std::string(200, 'y'), 200, 0, 2},           // too long for a word: read unchecked
        {std::string(1 << 20, 'a'), 1 << 20, 0, 0},   // nor looked up in English
    };
    for (const Case& c : cases) {
        const CountingJudge judge;
        spelling::ToRussian toRussian(judge);
        const std::string russian = toRussian.Convert(c.latin);
        EXPECT_EQ(russian.size(), c.letters) << c.latin.substr(0, 40);
        EXPECT_LE(judge.russian, c.mostRussianLookUps) << c.latin.substr(0, 40);
        EXPECT_LE(judge.english, c.mostEnglishLookUps) << c.latin.substr(0, 40);
    }
    Converter convert;
    EXPECT_EQ(convert("shchshchshch"), "щщщ");
    EXPECT_EQ(W(convert(std::string(1 << 20, 'a'))), std::string(1 << 20, '\xE0'));
}

// A text of distinct words: `count` of them made of syllables, in lines of
// a dozen, each word met once.
std::string DistinctWords(std::size_t count) {
    const char* const syllables[] = {"ba", "ko", "shu", "zhi", "ya", "tse", "chu", "ve", "ni", "lo", "pra", "sky",
                                     "tel", "y", "e", "kh", "mo", "gu", "di", "ra"};
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t n = k + 1; n > 0; n /= std::size(syllables))
            text += syllables[n % std::size(syllables)];
        text += k % 12 == 11 ? "\r\n" : " ";
    }
    return text;
}

// The words remembered stay bounded during a conversion, not only between
// two, however many distinct words the text has; a word forgotten reads as
// it did before.
TEST(ToRussianBounds, RememberedWordsStayBoundedDuringAConversion) {
    const spelling::NoDictionaries none;
    // A bound of 8192 words, progress told every 4 KiB, take the roads
    // that the bound and the steps in use do, on a sixteenth of the text.
    constexpr std::size_t kMost = 8192;
    spelling::ToRussian toRussian(none, kMost, 4 * 1024);
    const std::size_t words = kMost * 5 / 4;
    const std::string latin = DistinctWords(words) + "\r\nprivet xorowo";
    std::size_t most = 0;
    std::size_t reports = 0;
    const auto russian = toRussian.Convert(latin, [&](std::size_t done, std::size_t total) {
        EXPECT_LE(done, total);
        ++reports;
        most = std::max(most, toRussian.RememberedWords());
        return true;
    });
    ASSERT_TRUE(russian.has_value());
    EXPECT_GT(reports, 10u);
    EXPECT_GT(most, kMost / 2) << "the words were remembered as they came";
    EXPECT_LE(most, kMost);
    EXPECT_LE(toRussian.RememberedWords(), kMost);
    // The first line, long forgotten, reads as it does alone.
    const std::size_t firstBreak = latin.find("\r\n");
    spelling::ToRussian fresh(none);
    EXPECT_EQ(russian->substr(0, russian->find("\r\n")), fresh.Convert(latin.substr(0, firstBreak)));
    EXPECT_EQ(U(russian->substr(russian->rfind('\n') + 1)), U(fresh.Convert(W("privet xorowo"))));
    // A conversion told to stop gives nothing.
    std::size_t asked = 0;
    EXPECT_FALSE(toRussian.Convert(latin, [&asked](std::size_t, std::size_t) { return ++asked < 3; }).has_value());
    EXPECT_EQ(asked, 3u);
}

// A line too long to judge twice goes by its own words all the same: a
// long line of English stays, a long line of Russian is read, and each
// line around them by its own words.
TEST(ToRussianBounds, LongLinesGoByTheirOwnWords) {
    std::string english;
    std::string russian;
    while (english.size() < 200 * 1024)
        english += "I see a park and I love you ";
    while (russian.size() < 200 * 1024)
        russian += "ya videl park ";
    Converter convert;
    const std::string got = convert(english + "\r\nya videl park\r\n" + russian + "\r\nI see a park");
    std::string wanted = english + "\r\nя видел парк\r\n";
    for (std::size_t k = 0; k < russian.size() / 14; ++k)
        wanted += "я видел парк ";
    wanted += "\r\nI see a park";
    EXPECT_TRUE(got == wanted) << "the result differs at byte " << std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end()).first - got.begin();
}

// The spelling the rest of the text follows decides a word read both ways
// (поэт, поет), also where the word comes before the words that show it:
// the keys of Russian mode write е, Convert To Latin э as well.
TEST(ToRussianWholeText, TheTextsSpellingDecidesWordsBeforeIt) {
    struct Case {
        const char* rest; // the lines after "poet", again and again
        const char* poet; // UTF-8
    };
    const Case cases[] = {
        {"xorowo, qto wkola\r\n", "поет"},    // keys of Russian mode
        {"shchuka, chasha, yabloko\r\n", "поэт"}, // informal
    };
    for (const Case& c : cases) {
        std::string latin = "poet\r\n";
        for (int k = 0; k < 2000; ++k)
            latin += c.rest;
        Converter convert;
        const std::string russian = convert(latin);
        EXPECT_EQ(russian.substr(0, russian.find('\r')), c.poet) << c.rest;
    }
}

// ---- Russian prose nobody wrote for this test ----

// TALVEX_PROSE_FOLDER names another folder of UTF-8 texts to measure on.
const char* const kProseFolder =
    std::getenv("TALVEX_PROSE_FOLDER") ? std::getenv("TALVEX_PROSE_FOLDER") : "/usr/share/games/fortunes/ru";

// The Cyrillic words (Windows-1251) of the fortunes-ru collection, in order.
std::vector<std::string> ProseWords() {
    std::vector<std::string> words;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kProseFolder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && !entry.is_symlink() && extension != ".dat" && extension != ".u8")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream utf8;
        utf8 << in.rdbuf();
        const std::string text = W(utf8.str());
        std::string word;
        for (const char c : text) {
            const unsigned char b = static_cast<unsigned char>(c);
            if (b >= 0xC0 || b == 0xA8 || b == 0xB8) {
                word.push_back(c);
            } else if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        }
        if (!word.empty())
            words.push_back(word);
    }
    return words;
}

struct Accuracy {
    std::size_t words = 0;
    std::size_t exact = 0;
    double seconds = 0;
    std::map<std::string, int> misses; // "latin -> got (wanted)"
    double Percent() const { return words ? 100.0 * double(exact) / double(words) : 0.0; }
};

// Writes the words in Latin by `latin`, as one text of lines of a dozen
// words, converts it back and counts the words that come back exactly.
template <typename ToLatin>
Accuracy Measure(const std::vector<std::string>& words, ToLatin latin) {
    std::string text;
    for (std::size_t k = 0; k < words.size(); ++k)
        text += latin(words[k]) + (k % 12 == 11 ? "\r\n" : " ");
    spelling::CheckerJudge judge(Checker());
    spelling::ToRussian toRussian(judge);
    const auto start = std::chrono::steady_clock::now();
    const std::string back = toRussian.Convert(text);
    Accuracy accuracy;
    accuracy.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::istringstream got(back);
    std::istringstream sent(text);
    std::string word;
    std::string source;
    for (const std::string& wanted : words) {
        got >> word;
        sent >> source;
        ++accuracy.words;
        if (word == wanted)
            ++accuracy.exact;
        else
            ++accuracy.misses[source + " -> " + U(word) + " (" + U(wanted) + ")"];
    }
    return accuracy;
}

void Report(const char* scheme, const Accuracy& accuracy) {
    std::printf("%s: %zu of %zu words back exactly, %.2f%%, in %.2f s\n", scheme, accuracy.exact, accuracy.words,
                accuracy.Percent(), accuracy.seconds);
    std::vector<std::pair<int, std::string>> misses;
    for (const auto& [miss, count] : accuracy.misses)
        misses.emplace_back(count, miss);
    std::sort(misses.rbegin(), misses.rend());
    for (std::size_t k = 0; k < misses.size() && k < 40; ++k)
        std::printf("  %5d  %s\n", misses[k].first, misses[k].second.c_str());
}

const std::vector<std::string>& Prose() {
    static const std::vector<std::string> words = ProseWords();
    return words;
}

TEST(ToRussianOnProse, MostWordsComeBackFromConvertToLatin) {
    ASSERT_TRUE(Checker().HasRussian()) << "install hunspell-ru";
    ASSERT_TRUE(std::filesystem::is_directory(kProseFolder)) << "install fortunes-ru";
    ASSERT_GT(Prose().size(), std::getenv("TALVEX_PROSE_FOLDER") ? 1000u : 100000u);
    const Accuracy accuracy = Measure(Prose(), [](const std::string& word) { return cyrillic::Transliterate(word); });
    Report("Convert To Latin", accuracy);
    EXPECT_GE(accuracy.Percent(), 97.0);
}

TEST(ToRussianOnProse, MostWordsComeBackFromInformalYa) {
    ASSERT_TRUE(Checker().HasRussian()) << "install hunspell-ru";
    ASSERT_TRUE(std::filesystem::is_directory(kProseFolder)) << "install fortunes-ru";
    const Accuracy ya = Measure(Prose(), [](const std::string& word) { return Informal(U(word), InformalYa()); });
    Report("informal ya/kh/ts/shch", ya);
    EXPECT_GE(ya.Percent(), 97.0);
}

TEST(ToRussianOnProse, MostWordsComeBackFromInformalJa) {
    ASSERT_TRUE(Checker().HasRussian()) << "install hunspell-ru";
    ASSERT_TRUE(std::filesystem::is_directory(kProseFolder)) << "install fortunes-ru";
    const Accuracy ja = Measure(Prose(), [](const std::string& word) { return Informal(U(word), InformalJa()); });
    Report("informal ja/h/c/sch", ja);
    EXPECT_GE(ja.Percent(), 97.0);
}

} // namespace
