// Repair Russian Text: which recoding, or two in a row, makes a garbled text
// read as Russian in Windows-1251.
//
// Each candidate recoding is applied to a sample of the text and the result
// is scored by how much it reads like Russian in Windows-1251; the text as it
// stands is scored the same way. The score uses only facts of Russian
// writing, no word lists or frequency tables. In half points:
//  - a letter of a word that reads as Russian counts +2 (+1 past the first
//    letter of a word in capitals: texts are mostly small letters); a word
//    reads as Russian when it is cased so (no capital after a small letter:
//    all small, all capitals, a capital or a stressed run of them first),
//    has a vowel (short capital abbreviations aside), and if it is one
//    letter, is а в и к о с у я standing alone. Letters of any other
//    word cost 4: KOI8-R read as Windows swaps cases ("пРИВЕТ"), DOS and
//    UTF-8 read wrongly leave single letters between signs;
//  - letter pairs Russian does not write (й after a consonant, ь ъ ы after a
//    vowel, ...) and ъ ь ы at a word's start cost 6 each;
//  - about 42% of the letters are vowels and two thirds are among the ten
//    commonest; beyond one standard deviation each share costs 4 a letter,
//    which catches the letter shuffles of KOI8-R;
//  - a byte 80-BF that is not a Russian letter costs 2 if it is punctuation
//    Russian texts use (« » — … № and the like) and 6 otherwise: UTF-8 read
//    as Windows is Р and С between such signs, DOS 866 is full of them too.
// A clean text scores about twice its number of letters and no recoding can
// score much more, so a clean text is left alone.

#include "repair.h"

#include "cyrillic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cyrillic {

namespace {

using ByteTable = std::array<unsigned char, 256>;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

enum : unsigned char {
    kLetter = 1,  // а..я, А..Я, ё, Ё
    kCapital = 2,
    kVowel = 4,
    kCommon = 8,
    kSymbol = 16, // 80-BF: punctuation of Russian texts
    kForeign = 32 // 80-BF: anything else
};

template <std::size_t N>
constexpr bool isAmong(int b, const unsigned char (&set)[N])
{
    for (const unsigned char member : set)
        if (member == b)
            return true;
    return false;
}

// а е и о у ы э ю я ё
constexpr unsigned char kVowels[] = {0xE0, 0xE5, 0xE8, 0xEE, 0xF3, 0xFB, 0xFD, 0xFE, 0xFF, 0xB8};
// The ten commonest Russian letters, о е а и н т с р в л, make about two
// thirds of the letters of any text.
constexpr unsigned char kCommonLetters[] = {0xEE, 0xE5, 0xE0, 0xE8, 0xED, 0xF2, 0xF1, 0xF0, 0xE2, 0xEB};
// „ … ‘ ’ “ ” • – — no-break space § © « ® ° ± · № »
constexpr unsigned char kRussianPunctuation[] = {0x84, 0x85, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0xA0,
                                                 0xA7, 0xA9, 0xAB, 0xAE, 0xB0, 0xB1, 0xB7, 0xB9, 0xBB};
// Russian words of one letter: the prepositions, conjunctions and я.
constexpr unsigned char kOneLetterWords[] = {0xE0, 0xE2, 0xE8, 0xEA, 0xEE, 0xF1, 0xF3, 0xFF};

constexpr bool isVowel(int small) { return isAmong(small, kVowels); }

constexpr bool isLetter(int b) { return b >= 0xC0 || b == 0xA8 || b == 0xB8; }

// The small letter of a letter byte.
constexpr int smallOf(int b) { return b == 0xA8 ? 0xB8 : (b >= 0xC0 && b < 0xE0 ? b + 0x20 : b); }

constexpr ByteTable scorerFlags()
{
    ByteTable flags{};
    for (int b = 0x80; b < 0x100; ++b) {
        if (!isLetter(b)) {
            flags[b] = isAmong(b, kRussianPunctuation) ? kSymbol : kForeign;
            continue;
        }
        unsigned char f = kLetter;
        if (smallOf(b) != b)
            f |= kCapital;
        if (isVowel(smallOf(b)))
            f |= kVowel;
        if (isAmong(smallOf(b), kCommonLetters))
            f |= kCommon;
        flags[b] = f;
    }
    return flags;
}

// Letter pairs Russian spelling does not write, by small letters:
//  - ь ъ ы after a vowel, and ь ъ after ь or ъ;
//  - й after anything but a vowel;
//  - after ъ anything but е ё ю я;
//  - ы я ю after ж ш ч щ.
// KOI8-R read as Windows turns every и into Й, so the second alone tells
// most garbled texts apart.
constexpr bool spellingForbids(int first, int second)
{
    constexpr int hard = 0xFA, soft = 0xFC, yery = 0xFB, shortI = 0xE9;
    const bool sign = second == hard || second == soft;
    if (isVowel(first) && (sign || second == yery))
        return true;
    if ((first == hard || first == soft) && sign)
        return true;
    if (second == shortI && !isVowel(first))
        return true;
    if (first == hard && second != 0xE5 && second != 0xB8 && second != 0xFE && second != 0xFF)
        return true;
    const bool hushing = first == 0xE6 || first == 0xF8 || first == 0xF7 || first == 0xF9;
    return hushing && (second == yery || second == 0xFF || second == 0xFE);
}

// Pairs of letter bytes, 128 x 128 (index byte - 128), 1 where forbidden.
using PairTable = std::array<unsigned char, 128 * 128>;

constexpr PairTable forbiddenPairs()
{
    PairTable table{};
    for (int a = 0x80; a < 0x100; ++a)
        for (int b = 0x80; b < 0x100; ++b)
            if (isLetter(a) && isLetter(b))
                table[(a - 128) * 128 + (b - 128)] = spellingForbids(smallOf(a), smallOf(b));
    return table;
}

// ь ъ ы do not begin a word.
constexpr bool cannotBegin(int small) { return small == 0xFA || small == 0xFC || small == 0xFB; }

constexpr ByteTable kFlags = scorerFlags();
constexpr PairTable kForbidden = forbiddenPairs();

struct Word {
    long letters = 0;
    long capitals = 0;
    long vowels = 0;
    bool smallSeen = false;
    bool capitalAfterSmall = false;
    unsigned char single = 0; // the letter of a one-letter word, small
};

// All small, a capital first, all capitals, or capitals stressing the
// word's beginning ("СОВЕРШЕННОулетная"): no capital after a small letter.
// That is what KOI8-R read as Windows makes of a word with a capital first
// ("пРИВЕТ"), and of such a stress ("интернетЦИОНАЛ").
bool casedAsRussian(const Word& w)
{
    return !w.capitalAfterSmall;
}


// Bytes that may follow a one-letter word: it stands on its own.
bool endsOneLetterWord(int next)
{
    return next < 0 || next == ' ' || next == '\r' || next == '\n' || next == ',' || next == '.'
        || next == '!' || next == '?' || next == ':' || next == ';' || next == ')';
}

bool readsAsRussian(const Word& w, int next)
{
    if (!casedAsRussian(w))
        return false;
    if (w.letters == 1)
        return isAmong(w.single, kOneLetterWords) && endsOneLetterWord(next);
    // Words without a vowel are abbreviations, written in capitals and short.
    const bool capitals = w.capitals == w.letters;
    return w.vowels > 0 || (capitals && w.letters <= 4);
}

// Cost of a share of letters far from what Russian has: beyond one standard
// deviation of the share in a text of this many letters, two points a
// letter. The letter shuffles of KOI8-R move both shares far.
long shareCost(long letters, long count, double share)
{
    const double off = std::fabs(count - share * letters);
    const double allowed = std::sqrt(share * (1 - share) * letters);
    return off > allowed ? static_cast<long>(4 * (off - allowed)) : 0;
}

long score(std::string_view sample)
{
    long total = 0;
    long letters = 0;
    long vowels = 0;
    long common = 0;
    Word word;
    unsigned char previous = 0; // the byte before
    auto endWord = [&](int next) {
        if (word.letters > 0)
            total += !readsAsRussian(word, next) ? -4 * word.letters
                : word.capitals > 1                  ? word.letters + 1 // capitals past the first
                                                     : 2 * word.letters;
        word = Word{};
    };
    for (const char c : sample) {
        const auto b = static_cast<unsigned char>(c);
        const unsigned char f = kFlags[b];
        if (f & kLetter) {
            if (word.letters == 0) {
                word.single = static_cast<unsigned char>(smallOf(b));
                if (cannotBegin(word.single))
                    total -= 6;
            } else if (kForbidden[(previous - 128) * 128 + (b - 128)]) {
                total -= 6;
            }
            ++word.letters;
            word.capitals += (f & kCapital) != 0;
            word.capitalAfterSmall |= word.smallSeen && (f & kCapital) != 0;
            word.smallSeen |= !(f & kCapital);
            word.vowels += (f & kVowel) != 0;
            common += (f & kCommon) != 0;
        } else {
            letters += word.letters;
            vowels += word.vowels;
            endWord(b);
            if (f & kSymbol)
                total -= 2;
            else if (f & kForeign)
                total -= 6;
        }
        previous = b;
    }
    letters += word.letters;
    vowels += word.vowels;
    endWord(-1);
    return total - shareCost(letters, vowels, 0.42) - shareCost(letters, common, 0.67);
}

// Bytes of the sample: enough for reliable statistics, small enough that
// trying every candidate on it is instant.

// Where the first byte above 7F is, or size if there is none.
std::size_t firstHighByte(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    for (; text.size() - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word & kHighBits)
            break;
    }
    while (i < text.size() && bytes[i] < 0x80)
        ++i;
    return i;
}

bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The sample begins at the start of the word holding the first byte above 7F
// and ends after an ASCII byte, so that it cuts no word and no UTF-8
// sequence (which never holds an ASCII byte) when the text is long.
std::string_view sampleOf(std::string_view text, std::size_t firstHigh)
{
    std::size_t begin = firstHigh;
    while (begin > 0 && firstHigh - begin < 64 && !isHigh(text[begin - 1])
           && text[begin - 1] != ' ' && text[begin - 1] != '\n')
        --begin;
    std::size_t end = std::min(text.size(), begin + kRussianSampleSize);
    if (end < text.size()) {
        std::size_t cut = end;
        while (cut > end - 256 && isHigh(text[cut - 1]))
            --cut;
        if (cut > end - 256)
            end = cut;
    }
    return text.substr(begin, end - begin);
}

struct Candidate {
    Repair repair;
    long score = 0;
};

// How many bytes of the text are Russian letters.
std::size_t lettersIn(std::string_view text)
{
    std::size_t letters = 0;
    for (const char c : text)
        letters += (kFlags[static_cast<unsigned char>(c)] & kLetter) != 0;
    return letters;
}

// How many bytes are the ASCII stand-ins DOS 866 and KOI8-R recodings give
// for the pieces of frames.
std::size_t framePiecesIn(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(),
                                                  [](char c) { return c == '-' || c == '|' || c == '#'; }));
}

// A repair may shorten the text (two UTF-8 bytes become one letter) but
// never leaves a smaller share of it Russian letters: that is letters lost,
// as when DOS 866 turns half of them into the pieces of its frames. Nor does
// it make frame pieces out of anything: garbled prose has no frames, and
// signs like « » — must not become them.
bool staysRussian(std::string_view sample, std::string_view result)
{
    return lettersIn(result) * sample.size() >= lettersIn(sample) * result.size()
        && framePiecesIn(result) <= framePiecesIn(sample);
}

constexpr Recoding kRecodings[] = {Recoding::Dos, Recoding::Koi8, Recoding::Utf8};

} // namespace

Repair ChooseRepair(std::string_view text)
{
    const std::size_t firstHigh = firstHighByte(text);
    if (firstHigh == text.size())
        return Repair{};
    const std::string_view sample = sampleOf(text, firstHigh);

    const long asItIs = score(sample);
    Candidate best;
    best.score = asItIs;
    auto consider = [&best, sample](const Repair& repair, std::string_view result) {
        if (!staysRussian(sample, result))
            return;
        const long s = score(result);
        if (s > best.score)
            best = Candidate{repair, s};
    };
    for (const Recoding first : kRecodings) {
        const std::string once = ApplyRecoding(first, sample);
        consider(Repair{1, first, first}, once);
        for (const Recoding second : kRecodings)
            consider(Repair{2, first, second}, ApplyRecoding(second, once));
    }

    if (best.repair.steps == 0 || best.score < asItIs + ClearMargin(sample))
        return Repair{};
    return best.repair;
}

std::string_view RussianSample(std::string_view text)
{
    const std::size_t firstHigh = firstHighByte(text);
    return firstHigh == text.size() ? std::string_view() : sampleOf(text, firstHigh);
}

long RussianScore(std::string_view text)
{
    return score(text);
}

std::size_t RussianLetters(std::string_view text)
{
    return lettersIn(text);
}

long ClearMargin(std::string_view sample)
{
    long highBytes = 0;
    for (const char c : sample)
        highBytes += isHigh(c);
    return ClearMarginOver(highBytes);
}

long ClearMarginOver(long differingBytes)
{
    return 6 + differingBytes / 10;
}

bool HasRussianLetters(std::string_view text)
{
    const std::size_t firstHigh = firstHighByte(text);
    return firstHigh < text.size() && lettersIn(sampleOf(text, firstHigh)) > 0;
}

std::string ApplyRepair(const Repair& repair, std::string_view text)
{
    if (repair.steps <= 0)
        return std::string(text);
    std::string once = ApplyRecoding(repair.recoding, text);
    if (repair.steps == 1)
        return once;
    return ApplyRecoding(repair.second, once);
}

bool KeepsLength(const Repair& repair)
{
    return repair.steps == 0
        || (repair.recoding != Recoding::Utf8 && (repair.steps == 1 || repair.second != Recoding::Utf8));
}

void ApplyRepairInPlace(const Repair& repair, char* text, std::size_t length)
{
    const auto recode = [text, length](Recoding recoding) {
        if (recoding == Recoding::Koi8)
            RecodeKoi8(text, length);
        else
            Recode(text, length, false);
    };
    if (repair.steps >= 1)
        recode(repair.recoding);
    if (repair.steps == 2)
        recode(repair.second);
}

} // namespace cyrillic
