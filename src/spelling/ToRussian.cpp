#include "spelling/ToRussian.h"

#include "spelling/SpellChecker.h"
#include "spelling/Words.h"
#include "text/recoding.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <utility>

namespace spelling {

bool CheckerJudge::KnowsRussian(std::string_view word) const { return m_checker.KnowsRussian(word); }
bool CheckerJudge::KnowsEnglish(std::string_view word) const { return m_checker.KnowsEnglish(word); }

namespace {

using Byte = unsigned char;

// A longer run of letters is no word: it is read piece by piece, unchecked.
constexpr std::size_t kLongestWord = 40;
// ...and one longer than this, in stretches of this length, so that a
// megabyte of letters needs no lattice the size of it.
constexpr std::size_t kLongestStretch = 64 * 1024;
// No dictionary holds a word this long (Hunspell stops at 100 letters): a
// longer one is not looked up, nor made into a copy in UTF-8.
constexpr std::size_t kLongestLookedUp = 400;
// The votes of a line longer than this are kept from the first pass over
// the text; a shorter line's words are judged again instead.
constexpr std::size_t kLongLine = 64 * 1024;
// Bounds on the readings tried for one word, so that a word such as
// "shchshchshch" costs no more than a few dozen dictionary look-ups.
constexpr std::size_t kMostReadings = 40;
constexpr std::size_t kMostSteps = 3000;
// How much likelier a known reading may be and still lose to a more common
// word: ы for i (был, not бил) is, й for i (мой, not мои) is not.
constexpr double kCommonnessMargin = 2.0;
// Readings less likely than that than the first one the dictionary knows
// are not tried: they could not win.
constexpr double kAmbiguityMargin = kCommonnessMargin;
// Every piece costs this on top of its own price, so that "sh" read as one
// letter is likelier than as two.
constexpr double kPieceCost = 1.0;
// A word is mostly written in one spelling: a reading that needs pieces of
// two (w for ш and ya for я) costs this much more.
constexpr double kMixedSpellings = 2.0;

constexpr unsigned K = KeysSpelling;
constexpr unsigned O = OwnSpelling;
constexpr unsigned I = InformalSpelling;
constexpr unsigned KO = K | O;
constexpr unsigned OI = O | I;
constexpr unsigned KOI = AnySpelling;

// A Latin spelling of Cyrillic letters: what it reads as, how unlikely that
// reading is on its own, and which spellings write it so.
struct Rule {
    const char* latin;
    const char* cyrillic; // UTF-8
    double price;
    unsigned spellings;
};

// The key table (q ч, w ш, x ж, y я, c ц, h х, j й, " ъ, ' ь), Convert To
// Latin (zh ch sh ju, sh also for щ, i also for ы, e also for э, y for я)
// and the informal spellings (ya ja yu ju yo jo kh ts shch sch, y for й or ы,
// e for э, x for х or кс).
constexpr Rule kRules[] = {
    {"a", "а", 0, KOI},   {"b", "б", 0, KOI},   {"v", "в", 0, KOI},    {"g", "г", 0, KOI},
    {"d", "д", 0, KOI},   {"e", "е", 0, KOI},   {"e", "э", 1.5, OI},   {"z", "з", 0, KOI},
    {"i", "и", 0, KOI},   {"i", "ы", 1.5, O},   {"i", "й", 3, I},      {"j", "й", 0, KOI},
    {"k", "к", 0, KOI},   {"l", "л", 0, KOI},   {"m", "м", 0, KOI},    {"n", "н", 0, KOI},
    {"o", "о", 0, KOI},   {"p", "п", 0, KOI},   {"r", "р", 0, KOI},    {"s", "с", 0, KOI},
    {"t", "т", 0, KOI},   {"u", "у", 0, KOI},   {"f", "ф", 0, KOI},    {"h", "х", 0, KOI},
    {"c", "ц", 0, KOI},   {"q", "ч", 0, K},     {"w", "ш", 0, K},      {"x", "ж", 0.5, K},
    {"x", "х", 0.5, I},   {"x", "кс", 1, I},    {"y", "я", 0.5, KO},   {"y", "ы", 0.5, I},
    {"y", "й", 0.5, I},   {"'", "ь", 0, KOI},   {"'", "ъ", 1.5, I},    {"\"", "ъ", 0, KOI},
    {"zh", "ж", 0, OI},   {"kh", "х", 0, I},    {"ch", "ч", 0, OI},    {"sh", "ш", 0, OI},
    {"sh", "щ", 1, O},    {"ts", "ц", 0.3, I},  {"shch", "щ", 0, I},   {"sch", "щ", 0.5, I},
    {"shh", "щ", 0.5, I}, {"ya", "я", 0, I},    {"ja", "я", 0.3, I},   {"yu", "ю", 0, I},
    {"ju", "ю", 0, OI},   {"yo", "ё", 0, I},    {"jo", "ё", 0.3, I},   {"ye", "е", 0.5, I},
    {"je", "е", 0.7, I},
};

// Common words that another reading of the same Latin letters would also
// give, most common first: был or бил, мой or моя, чаша or чаща. Words
// listed here also count as Russian when no dictionary is installed.
constexpr const char* kCommonWords[] = {
    "и", "в", "не", "на", "я", "быть", "он", "с", "что", "а", "по", "это", "она", "этот", "к",
    "но", "они", "мы", "как", "из", "у", "то", "за", "свой", "весь", "все", "всё", "от", "так",
    "о", "для", "ты", "же", "тот", "вы", "его", "только", "или", "ещё", "еще", "бы", "себя",
    "уже", "до", "если", "сам", "когда", "вот", "наш", "мой", "при", "чтобы", "кто", "был",
    "была", "было", "были", "есть", "очень", "её", "ее", "ей", "даже", "во", "со", "раз", "где",
    "там", "под", "можно", "ну", "их", "без", "ли", "эти", "эта", "этой", "этим", "этих",
    "этом", "этого", "этому", "эту", "люди", "среди", "ради", "почти", "пути", "цели", "жизни",
    "быстро", "чаще", "забыть", "забыл", "забыла", "пытается", "пытаться", "была", "бывает",
    "мои", "свои", "твои", "моя", "мою", "твой", "твоя", "свою", "своя", "ж", "б", "сын",
    "вид", "вещь", "пить", "пил", "дым", "мышь", "выл", "бил", "била", "било", "били", "бить",
    "поэт", "поэта", "поэты", "поет", "поёт", "щит", "шит", "щи", "чаша", "чаща", "ищу",
    "пища", "щека", "схема", "стой", "стоя", "цель", "отец", "жены", "воды", "горы", "самым",
    "самых", "причины", "любим", "говори", "старости", "ученый", "учёный",
};

struct Piece {
    std::string latin;
    std::string cyrillic; // Windows-1251
    double price;
    unsigned spellings;
};

// The rules in Windows-1251, by the first byte of their Latin spelling.
using PieceIndex = std::array<std::vector<Piece>, 256>;

const PieceIndex& Pieces() {
    static const PieceIndex index = [] {
        PieceIndex built;
        for (const Rule& rule : kRules)
            built[static_cast<Byte>(rule.latin[0])].push_back(
                Piece{rule.latin, cyrillic::Utf8ToWindows(rule.cyrillic), rule.price, rule.spellings});
        return built;
    }();
    return index;
}

const std::unordered_map<std::string, std::size_t>& CommonWords() {
    static const std::unordered_map<std::string, std::size_t> ranks = [] {
        std::unordered_map<std::string, std::size_t> built;
        for (const char* word : kCommonWords)
            built.emplace(cyrillic::Utf8ToWindows(word), built.size());
        return built;
    }();
    return ranks;
}

constexpr std::size_t kUnlisted = std::numeric_limits<std::size_t>::max();

std::size_t RankOf(const std::string& lowercase) {
    const auto& ranks = CommonWords();
    const auto found = ranks.find(lowercase);
    return found == ranks.end() ? kUnlisted : found->second;
}

bool IsUpperLatin(Byte b) { return b >= 'A' && b <= 'Z'; }
bool IsUpperCyrillic(Byte b) { return (b >= 0xC0 && b <= 0xDF) || b == 0xA8; }
bool IsLetter(Byte b) { return IsLatinLetter(b) || IsCyrillicLetter(b); }
bool IsDigit(Byte b) { return b >= '0' && b <= '9'; }
bool IsSpace(Byte b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\f' || b == '\v' || b == 0xA0; }
bool IsVowel(Byte lower) {
    return lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u' || lower == 'y';
}

Byte LowerOf(Byte b) {
    if (IsUpperLatin(b))
        return static_cast<Byte>(b | 0x20);
    if (b >= 0xC0 && b <= 0xDF)
        return static_cast<Byte>(b + 0x20);
    return b == 0xA8 ? Byte{0xB8} : b;
}

Byte UpperOf(Byte b) {
    if (b >= 0xE0)
        return static_cast<Byte>(b - 0x20);
    return b == 0xB8 ? Byte{0xA8} : b;
}

std::string Lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(LowerOf(static_cast<Byte>(c)));
    return lower;
}

} // namespace

// One way to read the letters [from, to) of a word.
struct Edge {
    std::size_t to;
    std::string cyrillic;
    double cost;
    unsigned spellings;
};

// Every way to read a word, as pieces from each position, and the cost of
// the cheapest way on from each position to the end.
class Lattice {
public:
    // allCapitals: whether the word is in capitals throughout, when it is a
    // stretch of a longer run that decides it.
    explicit Lattice(std::string_view word, std::optional<bool> allCapitals = std::nullopt);

    std::size_t Size() const { return m_lower.size(); }
    const std::vector<Edge>& From(std::size_t position) const { return m_edges[position]; }
    double CheapestRest(std::size_t position) const { return m_rest[position]; }

    // The reading of these pieces in the word's own case: capitals
    // throughout when the word is written so (ZhENJA), otherwise a capital
    // where its Latin spelling starts with one.
    std::string Cased(const std::vector<const Edge*>& path) const;
    // The case is one a dictionary knows: none, a first capital, or all.
    bool RegularCase() const { return m_regularCase; }

private:
    void AddPieces(std::size_t position);

    std::string m_lower;
    std::vector<bool> m_upper;
    bool m_allCapitals = false;
    bool m_regularCase = true;
    std::vector<std::vector<Edge>> m_edges;
    std::vector<double> m_rest;
};

Lattice::Lattice(std::string_view word, std::optional<bool> allCapitals) : m_lower(Lowercase(word)), m_upper(word.size()), m_edges(word.size()),
                                          m_rest(word.size() + 1, 0.0) {
    std::size_t capitals = 0;
    std::size_t smalls = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const Byte b = static_cast<Byte>(word[i]);
        m_upper[i] = IsUpperLatin(b) || IsUpperCyrillic(b);
        capitals += m_upper[i];
        smalls += IsLetter(b) && !m_upper[i];
    }
    // Convert To Latin writes Ж as "Zh" even among capitals.
    m_allCapitals = allCapitals.value_or(capitals >= 2 && capitals > smalls);
    const bool firstOnly = capitals == 1 && !word.empty() && m_upper[0];
    m_regularCase = m_allCapitals || capitals == 0 || firstOnly;

    for (std::size_t i = 0; i < word.size(); ++i)
        AddPieces(i);
    for (std::size_t i = word.size(); i-- > 0;) {
        double best = std::numeric_limits<double>::infinity();
        for (const Edge& edge : m_edges[i])
            best = std::min(best, edge.cost + m_rest[edge.to]);
        m_rest[i] = best;
    }
}

void Lattice::AddPieces(std::size_t i) {
    const Byte b = static_cast<Byte>(m_lower[i]);
    std::vector<Edge>& edges = m_edges[i];
    const bool afterVowel = i > 0 && IsVowel(static_cast<Byte>(m_lower[i - 1]));
    for (const Piece& piece : Pieces()[b]) {
        if (m_lower.compare(i, piece.latin.size(), piece.latin) != 0)
            continue;
        double price = piece.price;
        // y after a vowel is mostly й (moy, kray); alone it is я.
        if (piece.latin == "y" && piece.cyrillic.size() == 1) {
            const Byte reading = static_cast<Byte>(piece.cyrillic[0]);
            if (afterVowel)
                price += reading == 0xE9 ? -0.4 : 0.5;
            else if (i == 0)
                price += reading == 0xFF ? -0.3 : 1.0;
        }
        edges.push_back(Edge{i + piece.latin.size(), piece.cyrillic, kPieceCost + price, piece.spellings});
    }
    if (IsCyrillicLetter(b))
        edges.push_back(Edge{i + 1, std::string(1, static_cast<char>(b)), kPieceCost, KOI});
    // A closing apostrophe may be a quotation mark rather than ь.
    if (b == '\'' && i + 1 == m_lower.size())
        edges.push_back(Edge{i + 1, "'", kPieceCost + 1.0, KOI});
    if (edges.empty())
        edges.push_back(Edge{i + 1, std::string(1, static_cast<char>(b)), kPieceCost, KOI});
}

std::string Lattice::Cased(const std::vector<const Edge*>& path) const {
    std::string text;
    std::size_t start = 0;
    for (const Edge* edge : path) {
        const bool capital = m_upper[start];
        for (std::size_t k = 0; k < edge->cyrillic.size(); ++k) {
            const Byte b = static_cast<Byte>(edge->cyrillic[k]);
            const bool up = m_allCapitals || (capital && k == 0);
            text.push_back(static_cast<char>(up ? UpperOf(b) : b));
        }
        start = edge->to;
    }
    return text;
}

namespace {

// The cheapest reading of a long run of letters, with no dictionary.
std::string CheapestReading(const Lattice& lattice) {
    std::vector<const Edge*> path;
    for (std::size_t at = 0; at < lattice.Size();) {
        const Edge* best = nullptr;
        for (const Edge& edge : lattice.From(at))
            if (!best || edge.cost + lattice.CheapestRest(edge.to) < best->cost + lattice.CheapestRest(best->to))
                best = &edge;
        path.push_back(best);
        at = best->to;
    }
    return lattice.Cased(path);
}

// The same for a run too long for one lattice, in stretches; whether it is
// in capitals throughout goes by the whole run.
void AppendCheapestReading(std::string_view run, std::string& out) {
    if (run.size() <= kLongestStretch) {
        out += CheapestReading(Lattice(run));
        return;
    }
    std::size_t capitals = 0;
    std::size_t smalls = 0;
    for (const char c : run) {
        const Byte b = static_cast<Byte>(c);
        const bool upper = IsUpperLatin(b) || IsUpperCyrillic(b);
        capitals += upper;
        smalls += IsLetter(b) && !upper;
    }
    const bool allCapitals = capitals >= 2 && capitals > smalls;
    for (std::size_t at = 0; at < run.size(); at += kLongestStretch)
        out += CheapestReading(Lattice(run.substr(at, kLongestStretch), allCapitals));
}

// Addresses keep their letters: anything with "://", starting "www.", or
// with an '@' between a name and a domain.
bool IsAddress(std::string_view chunk) {
    if (chunk.find("://") != std::string_view::npos)
        return true;
    if (chunk.size() > 4 && Lowercase(chunk.substr(0, 4)) == "www.")
        return true;
    const std::size_t at = chunk.find('@');
    if (at == std::string_view::npos || at == 0 || !IsLetter(static_cast<Byte>(chunk[at - 1])) &&
                                                       !IsDigit(static_cast<Byte>(chunk[at - 1])))
        return false;
    const std::size_t dot = chunk.find('.', at + 1);
    return dot != std::string_view::npos && dot + 1 < chunk.size() && dot > at + 1;
}

// Calls found(start, length) for each word of [begin, end) that holds
// Latin letters and no digit: runs of letters, with ' or " between two
// letters, and a closing ' after a Latin letter (ь at the end: Zhizn')
// unless the word opened with an apostrophe. `found` returns false to stop;
// so does this.
template <typename Found>
bool CollectWords(std::string_view text, std::size_t begin, std::size_t end, Found& found) {
    const auto at = [&text](std::size_t i) { return static_cast<Byte>(text[i]); };
    std::size_t j = begin;
    while (j < end) {
        if (!IsLetter(at(j)) && !IsDigit(at(j))) {
            ++j;
            continue;
        }
        bool digit = false;
        bool latin = false;
        std::size_t k = j;
        while (k < end) {
            const Byte c = at(k);
            if (IsLetter(c)) {
                latin = latin || IsLatinLetter(c);
                ++k;
            } else if (IsDigit(c)) {
                digit = true;
                ++k;
            } else if ((c == '\'' || c == '"') && k + 1 < end && IsLetter(at(k + 1)) && IsLetter(at(k - 1))) {
                ++k;
            } else {
                break;
            }
        }
        const bool quoted = j > begin && at(j - 1) == '\'';
        if (k < end && at(k) == '\'' && IsLatinLetter(at(k - 1)) && !quoted)
            ++k;
        if (latin && !digit && !found(j, k - j))
            return false;
        j = k;
    }
    return true;
}

// The same for the Latin words of [begin, end) of the text, which are cut
// at blanks, so that any stretch that starts and ends at a blank has the
// same words as it has in the whole text. Addresses are no words.
template <typename Found>
bool ForEachLatinWord(std::string_view text, std::size_t begin, std::size_t end, Found&& found) {
    std::size_t i = begin;
    while (i < end) {
        if (IsSpace(static_cast<Byte>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t stop = i;
        while (stop < end && !IsSpace(static_cast<Byte>(text[stop])))
            ++stop;
        if (!IsAddress(text.substr(i, stop - i)) && !CollectWords(text, i, stop, found))
            return false;
        i = stop;
    }
    return true;
}

// Calls line(begin, end) for each line of the text from the one starting
// at `from`, its '\n' excluded; `line` returns false to stop, and so does
// this.
template <typename Line>
bool ForEachLine(std::string_view text, std::size_t from, Line&& line) {
    std::size_t begin = from;
    while (true) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        if (!line(begin, end))
            return false;
        if (end == text.size())
            return true;
        begin = end + 1;
    }
}

// How much likelier a guess is for each э where names from other languages
// write it: a little more than э costs against е.
constexpr double kForeignE = 1.6;

std::size_t ForeignEs(const std::string& reading) {
    std::size_t count = 0;
    if (reading.size() < 2)
        return 0; // the letter е alone
    for (std::size_t i = 0; i < reading.size(); ++i) {
        if (LowerOf(static_cast<Byte>(reading[i])) != 0xFD) // э
            continue;
        const Byte before = i == 0 ? 0 : LowerOf(static_cast<Byte>(reading[i - 1]));
        count += i == 0 || before == 0xE0 || before == 0xEE || before == 0xF3; // а о у
    }
    return count;
}

int SpellingIndex(unsigned spelling) {
    return spelling == KeysSpelling ? 1 : spelling == OwnSpelling ? 2 : spelling == InformalSpelling ? 3 : 0;
}

} // namespace

ToRussian::ToRussian(const WordJudge& judge, std::size_t mostRemembered, std::size_t progressStep)
    : m_judge(judge), m_mostRemembered(mostRemembered), m_progressStep(progressStep)
{
}

// The readings of a word in order of likelihood, as far as one might still
// win, each looked up; `known` gets the places of those the dictionary
// knows. The cheapest rest of the word from each position never
// overestimates (mixing spellings only adds), so complete readings come out
// in order.
std::vector<ToRussian::Reading> ToRussian::ReadingsOf(const Lattice& lattice, std::vector<std::size_t>& known) const {
    struct Step {
        std::size_t position;
        int parent;
        const Edge* edge;
        double cost;
        unsigned spellings;
    };
    std::vector<Step> steps{Step{0, -1, nullptr, 0.0, AnySpelling}};
    using Queued = std::pair<double, int>;
    std::priority_queue<Queued, std::vector<Queued>, std::greater<>> queue;
    queue.push({lattice.CheapestRest(0), 0});
    std::unordered_map<std::string, std::size_t> seen;
    std::vector<Reading> readings;
    double firstKnown = std::numeric_limits<double>::infinity();

    while (!queue.empty() && steps.size() < kMostSteps && readings.size() < kMostReadings) {
        const auto [estimate, index] = queue.top();
        queue.pop();
        if (estimate > firstKnown + kAmbiguityMargin)
            break;
        const Step step = steps[static_cast<std::size_t>(index)];
        if (step.position < lattice.Size()) {
            for (const Edge& edge : lattice.From(step.position)) {
                const unsigned spellings = step.spellings & edge.spellings;
                const double mixed = spellings == 0 && step.spellings != 0 ? kMixedSpellings : 0;
                const double cost = step.cost + edge.cost + mixed;
                steps.push_back(Step{edge.to, index, &edge, cost, spellings});
                queue.push({cost + lattice.CheapestRest(edge.to), static_cast<int>(steps.size() - 1)});
            }
            continue;
        }
        std::vector<const Edge*> path;
        for (int at = index; steps[static_cast<std::size_t>(at)].edge; at = steps[static_cast<std::size_t>(at)].parent)
            path.push_back(steps[static_cast<std::size_t>(at)].edge);
        std::reverse(path.begin(), path.end());
        std::string text = lattice.Cased(path);
        const auto [found, fresh] = seen.emplace(text, readings.size());
        if (!fresh) {
            readings[found->second].spellings |= step.spellings;
            continue;
        }
        const std::string lower = Lowercase(text);
        Reading reading{std::move(text), step.cost, step.spellings, RankOf(lower)};
        if (reading.rank != kUnlisted || m_judge.KnowsRussian(lattice.RegularCase() ? reading.text : lower)) {
            firstKnown = std::min(firstKnown, step.cost);
            known.push_back(readings.size());
        }
        readings.push_back(std::move(reading));
    }
    return readings;
}

// The likeliest reading of all, and of each spelling, for a word the
// dictionary does not know: mostly a name, and names from other languages
// write э at the start and after а, о, у (Эзоп, Шопенгауэр, Моэм), which
// the words of the dictionary seldom do.
void ToRussian::KeepGuesses(Analysis& analysis, const std::vector<Reading>& readings) {
    std::array<double, 4> best;
    best.fill(std::numeric_limits<double>::infinity());
    for (const Reading& reading : readings) {
        const double likelihood = reading.cost - kForeignE * ForeignEs(reading.text);
        for (int slot = 0; slot < 4; ++slot) {
            const unsigned wanted = slot == 0 ? AnySpelling : 1u << (slot - 1);
            if ((reading.spellings & wanted) != 0 && likelihood < best[slot]) {
                analysis.guesses[slot] = reading;
                analysis.guessed[slot] = true;
                best[slot] = likelihood;
            }
        }
    }
    if (!analysis.guessed[0] && !readings.empty()) {
        analysis.guesses[0] = readings.front();
        analysis.guessed[0] = true;
    }
}

ToRussian::Analysis ToRussian::Read(std::string_view word) const {
    Analysis analysis;
    const Lattice lattice(word);
    std::vector<std::size_t> known;
    const std::vector<Reading> readings = ReadingsOf(lattice, known);
    KeepGuesses(analysis, readings);
    for (std::size_t k : known)
        analysis.readings.push_back(readings[k]);

    std::string_view bare = word;
    if (bare.back() == '\'')
        bare.remove_suffix(1);
    analysis.english = m_judge.KnowsEnglish(word) || m_judge.KnowsEnglish(bare);
    // A single letter is an initial or a preposition (в, с, к) among Russian
    // words, and a name English knows only with its capital is a name there.
    const bool oneLetter = analysis.guessed[0] && analysis.guesses[0].text.size() == 1;
    const std::string lower = Lowercase(bare);
    analysis.russianAmongRussian =
        analysis.english && (oneLetter || (IsUpperLatin(static_cast<Byte>(word[0])) && lower != bare &&
                                           !m_judge.KnowsEnglish(lower)));
    return analysis;
}

// A run of letters too long for a word is read by its cheapest reading
// alone, which is not kept: only English may still know it.
ToRussian::Verdict ToRussian::JudgeLongWord(std::string_view word) const {
    Verdict verdict;
    std::string_view bare = word;
    if (bare.back() == '\'')
        bare.remove_suffix(1);
    verdict.english = m_judge.KnowsEnglish(word) || m_judge.KnowsEnglish(bare);
    const std::string lower = verdict.english ? Lowercase(bare) : std::string();
    verdict.russianAmongRussian =
        verdict.english && IsUpperLatin(static_cast<Byte>(word[0])) && lower != bare && !m_judge.KnowsEnglish(lower);
    return verdict;
}

std::string_view ToRussian::Verdict::Text(unsigned preferred) const {
    const unsigned index = choice[preferred - 1];
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(texts).substr(begin, ends[index] - begin);
}

// What a conversion needs of an analysis, with the reading chosen for each
// spelling the text may turn out to prefer: mostly one and the same.
ToRussian::Verdict ToRussian::VerdictOf(const Analysis& analysis) {
    Verdict verdict;
    for (const Reading& reading : analysis.readings)
        verdict.spellings |= static_cast<unsigned char>(reading.spellings);
    verdict.known = !analysis.readings.empty();
    verdict.english = analysis.english;
    verdict.russianAmongRussian = analysis.russianAmongRussian;
    std::vector<std::string> chosen;
    for (unsigned preferred = 1; preferred <= AnySpelling; ++preferred) {
        std::string text = Choose(analysis, preferred);
        const auto found = std::find(chosen.begin(), chosen.end(), text);
        verdict.choice[preferred - 1] = static_cast<unsigned char>(found - chosen.begin());
        if (found == chosen.end())
            chosen.push_back(std::move(text));
    }
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        verdict.texts += chosen[k];
        verdict.ends[k] = static_cast<unsigned short>(verdict.texts.size());
    }
    return verdict;
}

// A word met lately is not read again; one met in the older generation
// moves to the recent one, which, when full, becomes the older one. A run
// of letters too long to look up is judged unknown at once.
const ToRussian::Verdict& ToRussian::Judge(std::string_view word) {
    static const Verdict unknown;
    if (word.size() > kLongestLookedUp)
        return unknown;
    std::string key(word);
    if (const auto found = m_recent.find(key); found != m_recent.end())
        return found->second;
    auto node = m_older.extract(key);
    if (m_recent.size() >= m_mostRemembered / 2) {
        m_older.swap(m_recent);
        m_recent.clear();
    }
    if (node)
        return m_recent.insert(std::move(node)).position->second;
    Verdict verdict = word.size() > kLongestWord ? JudgeLongWord(word) : VerdictOf(Read(word));
    return m_recent.emplace(std::move(key), std::move(verdict)).first->second;
}

// The spelling most of the text's words follow, as far as the dictionary
// tells: a word whose every known reading follows the same one or two
// spellings votes for them.
unsigned ToRussian::PreferredSpelling(const std::array<double, 3>& votes) {
    const double most = *std::max_element(votes.begin(), votes.end());
    if (most <= 0)
        return AnySpelling;
    unsigned preferred = 0;
    for (int bit = 0; bit < 3; ++bit)
        if (votes[bit] == most)
            preferred |= 1u << bit;
    return preferred;
}

// Among English words an English word stays, even when Russian knows a
// reading of it too; among Russian words only one that Russian does not
// know, unless it is a name or a letter.
bool ToRussian::Keeps(const Verdict& verdict, bool russianLine) {
    if (!verdict.english)
        return false;
    if (!russianLine)
        return true;
    return !verdict.known && !verdict.russianAmongRussian;
}

// A word only Russian knows votes for a Russian line, one only English
// knows for an English line.
void ToRussian::Count(const Verdict& verdict, LineVotes& line) {
    if (verdict.known && !verdict.english)
        ++line[0];
    else if (!verdict.known && verdict.english && !verdict.russianAmongRussian)
        ++line[1];
}

// A known reading of the text's spelling, then the more common word among
// those nearly as likely, then the likeliest; with no known reading, the
// likeliest guess of the text's spelling.
std::string ToRussian::Choose(const Analysis& analysis, unsigned preferred) {
    if (!analysis.readings.empty()) {
        bool anyFits = false;
        for (const Reading& reading : analysis.readings)
            anyFits = anyFits || (reading.spellings & preferred) != 0;
        const auto eligible = [&](const Reading& r) { return !anyFits || (r.spellings & preferred) != 0; };
        double cheapest = std::numeric_limits<double>::infinity();
        for (const Reading& reading : analysis.readings)
            if (eligible(reading))
                cheapest = std::min(cheapest, reading.cost);
        const Reading* best = nullptr;
        for (const Reading& reading : analysis.readings) {
            if (!eligible(reading) || reading.cost > cheapest + kCommonnessMargin)
                continue;
            if (!best || reading.rank < best->rank || (reading.rank == best->rank && reading.cost < best->cost))
                best = &reading;
        }
        return best->text;
    }
    const int slot = SpellingIndex(preferred);
    return analysis.guessed[slot] ? analysis.guesses[slot].text : analysis.guesses[0].text;
}

// What the whole text tells: the spelling its words follow, how its lines
// vote in all, and the votes of its long lines, in order. And where the
// text written in the first pass, with the spelling and the verdict of
// lines without votes as they stood then, stops being what each spelling
// (1..7) and each verdict (English, Russian) would write.
struct ToRussian::Resume {
    std::size_t text = std::string_view::npos; // the line to write again from; npos: none
    std::size_t written = 0;                   // the length of the result before it
    std::size_t longLines = 0;                 // the long lines before it
};

struct ToRussian::Votes {
    std::array<double, 3> spellings{};
    LineVotes total{};
    std::vector<LineVotes> longLines;
    std::array<Resume, 2 * AnySpelling> resume;
    std::size_t agreeing = 2 * AnySpelling;        // how many still agree
};

namespace {

// The place in Votes::resume of a spelling and a verdict.
std::size_t Outcome(unsigned preferred, bool russian) { return 2 * (preferred - 1) + (russian ? 1 : 0); }

} // namespace

// Whether a word is written the same for the spelling `preferred` on a line
// of that verdict as it was for `written` on a line of that one.
bool ToRussian::SameWriting(const Verdict& verdict, std::size_t length, unsigned preferred, bool russianLine,
                            unsigned written, bool writtenLine) {
    const bool keeps = Keeps(verdict, russianLine);
    if (keeps || Keeps(verdict, writtenLine))
        return keeps == Keeps(verdict, writtenLine);
    return length > kLongestWord || verdict.choice[preferred - 1] == verdict.choice[written - 1];
}

// The first pass: every word is judged, and votes, and each line is written
// with the spelling the text prefers so far (on a line without votes, with
// the verdict of the text so far). What would have been written otherwise
// is noted, so that the second pass need only write again from the first
// line that turns out to differ; when every outcome differs, or a line is
// too long to judge twice, the writing stops.
bool ToRussian::FirstPass(std::string_view text, Votes& votes, std::string& russian, const Progress& progress) {
    std::size_t reported = 0;
    const std::size_t total = 2 * text.size();
    return ForEachLine(text, 0, [&](std::size_t begin, std::size_t end) {
        LineVotes line{};
        const bool whole = ForEachLatinWord(text, begin, end, [&](std::size_t start, std::size_t length) {
            if (start >= reported + m_progressStep) {
                reported = start;
                if (progress && !progress(start, total))
                    return false;
            }
            const Verdict& judged = Judge(text.substr(start, length));
            Count(judged, line);
            const unsigned spellings = judged.spellings;
            if (spellings != 0 && spellings != AnySpelling) {
                const int count = __builtin_popcount(spellings);
                for (int bit = 0; bit < 3; ++bit)
                    if (spellings & (1u << bit))
                        votes.spellings[bit] += 1.0 / count;
            }
            return true;
        });
        if (!whole)
            return false;
        votes.total[0] += line[0];
        votes.total[1] += line[1];
        const bool longLine = end - begin > kLongLine;
        if (longLine)
            votes.longLines.push_back(line);
        if (votes.agreeing == 0)
            return true;
        const Resume here{begin, russian.size(), votes.longLines.size() - (longLine ? 1 : 0)};
        const auto differs = [&votes, &here](std::size_t outcome) {
            if (votes.resume[outcome].text == std::string_view::npos) {
                votes.resume[outcome] = here;
                --votes.agreeing;
            }
        };
        if (longLine) {
            for (std::size_t outcome = 0; outcome < votes.resume.size(); ++outcome)
                differs(outcome);
            return true;
        }
        const unsigned preferred = PreferredSpelling(votes.spellings);
        const bool voted = line[0] + line[1] > 0;
        const bool russianLine = voted ? line[0] >= line[1] : votes.total[0] >= votes.total[1];
        std::size_t done = begin;
        ForEachLatinWord(text, begin, end, [&](std::size_t start, std::size_t length) {
            russian.append(text.substr(done, start - done));
            const std::string_view word = text.substr(start, length);
            const Verdict& verdict = Judge(word);
            for (unsigned other = 1; other <= AnySpelling; ++other)
                for (const bool otherLine : {false, true})
                    if (!SameWriting(verdict, length, other, voted ? russianLine : otherLine, preferred, russianLine))
                        differs(Outcome(other, otherLine));
            AppendWord(word, verdict, russianLine, preferred, russian);
            done = start + length;
            return true;
        });
        russian.append(text.substr(done, end - done));
        if (end < text.size())
            russian.push_back('\n');
        return true;
    });
}

void ToRussian::AppendWord(std::string_view word, const Verdict& verdict, bool russianLine, unsigned preferred,
                           std::string& russian) {
    if (Keeps(verdict, russianLine))
        russian.append(word);
    else if (word.size() > kLongestWord)
        AppendCheapestReading(word, russian);
    else
        russian.append(verdict.Text(preferred));
}

// The second pass, from where the first one's writing stops agreeing, line
// by line: a line's words are judged once to learn how the line votes (or
// its votes are taken from the first pass, for a long line), and again as
// they are written. A line with no vote either way goes by the whole text.
bool ToRussian::SecondPass(std::string_view text, const Votes& votes, const Resume& from,
                           std::string& russian, const Progress& progress) {
    const unsigned preferred = PreferredSpelling(votes.spellings);
    std::size_t reported = from.text;
    std::size_t longLine = from.longLines;
    const std::size_t total = 2 * text.size();
    return ForEachLine(text, from.text, [&](std::size_t begin, std::size_t end) {
        LineVotes line{};
        if (end - begin > kLongLine) {
            line = votes.longLines[longLine++];
        } else {
            ForEachLatinWord(text, begin, end, [&](std::size_t start, std::size_t length) {
                Count(Judge(text.substr(start, length)), line);
                return true;
            });
        }
        const bool russianLine = line[0] + line[1] > 0 ? line[0] >= line[1] : votes.total[0] >= votes.total[1];
        std::size_t done = begin;
        const bool whole = ForEachLatinWord(text, begin, end, [&](std::size_t start, std::size_t length) {
            if (start >= reported + m_progressStep) {
                reported = start;
                if (progress && !progress(text.size() + start, total))
                    return false;
            }
            russian.append(text.substr(done, start - done));
            const std::string_view word = text.substr(start, length);
            AppendWord(word, Judge(word), russianLine, preferred, russian);
            done = start + length;
            return true;
        });
        if (!whole)
            return false;
        russian.append(text.substr(done, end - done));
        if (end < text.size())
            russian.push_back('\n');
        return true;
    });
}

std::string ToRussian::Convert(std::string_view text) {
    return *Convert(text, Progress());
}

// Each word is judged as far as it is not remembered, once in the first
// pass and again in the second where the first one's writing does not
// hold: what the conversion keeps besides the text and its result is
// bounded, however many distinct words the text has.
std::optional<std::string> ToRussian::Convert(std::string_view text, const Progress& progress) {
    Votes votes;
    std::string russian;
    russian.reserve(text.size() + text.size() / 8);
    if (!FirstPass(text, votes, russian, progress))
        return std::nullopt;
    const bool russianText = votes.total[0] >= votes.total[1];
    const Resume& from = votes.resume[Outcome(PreferredSpelling(votes.spellings), russianText)];
    if (from.text == std::string_view::npos)
        return russian;
    russian.resize(from.written);
    if (!SecondPass(text, votes, from, russian, progress))
        return std::nullopt;
    return russian;
}

} // namespace spelling
