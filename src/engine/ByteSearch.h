#pragma once
// Searching the editor's bytes: Windows-1251 text, matched with or without
// regard to case and as whole words only. Plain C++, no Qt.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The letter each Windows-1251 byte stands for in a case-blind comparison:
// capitals fold to small letters for Latin and every Cyrillic pair (Ё/ё,
// Ђ/ђ, Ѓ/ѓ, Є/є, Ѕ/ѕ, І/і, Ї/ї, Ј/ј, Љ/љ, Њ/њ, Ћ/ћ, Ќ/ќ, Ў/ў, Џ/џ, Ґ/ґ and
// А..Я/а..я); every other byte stands for itself.
unsigned char FoldCase(unsigned char b);

// The first match of `pattern` in `text` starting at or after `from`, or
// std::string_view::npos. A space and a no-break space (A0) match each other.
// A whole-word match has no letter or digit just before or just after it.
// A pattern that is empty or holds CR or LF never matches.
size_t FindForward(std::string_view text, size_t from, std::string_view pattern, bool matchCase, bool wholeWord);

// The last match of `pattern` that ends at or before `to` (a search upwards
// from there), or std::string_view::npos; matched as FindForward matches.
size_t FindBackward(std::string_view text, size_t to, std::string_view pattern, bool matchCase, bool wholeWord);

// Whether a match of `pattern` starts at `pos`, as FindForward would find it.
bool IsMatchAt(std::string_view text, size_t pos, std::string_view pattern, bool matchCase, bool wholeWord);

// `text` with every match of `pattern` replaced by `replacement`, found from
// the start as FindForward finds them, each search going on after the match
// it replaced (matches never overlap, and a replacement is never searched
// again). The result is built in one pass into `out`; returns how many
// were replaced (none: `out` is left empty). `progress`, when given, is told
// how far the work has come now and then, from any thread the work runs on;
// when it answers false, the work stops and leaves `out` empty.
using ReplaceProgress = std::function<bool(size_t done, size_t total)>;
size_t ReplaceEveryMatch(std::string_view text, std::string_view pattern, std::string_view replacement,
                         bool matchCase, bool wholeWord, std::string& out, const ReplaceProgress& progress = {});

// The searches through a buffer's stored pieces, without joining them.
class TextBuffer;
size_t FindForward(const TextBuffer& text, size_t from, std::string_view pattern, bool matchCase, bool wholeWord);
size_t FindBackward(const TextBuffer& text, size_t to, std::string_view pattern, bool matchCase, bool wholeWord);
bool IsMatchAt(const TextBuffer& text, size_t pos, std::string_view pattern, bool matchCase, bool wholeWord);

// How Find Next looks: with or without regard to case, whole words only,
// up or down from the selection, and whether it goes on from the other end.
struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool up = false;
    bool wrap = false;
};

// Find Next through a text a stretch at a time, so that a long search can
// tell its progress and stop between stretches: down from the selection's
// end (or up from its start) and then, wrapping round, on from the other
// end. Finds what FindForward (or FindBackward) from the selection finds,
// and failing that what the same search from the other end finds.
class FindSteps {
public:
    FindSteps(size_t textSize, size_t selStart, size_t selEnd, std::string pattern, FindOptions options);

    // Searches up to `bytes` more start positions of `text`, the text (or a
    // snapshot of it) the steps were made for; true once the search is over.
    bool Step(const TextBuffer& text, size_t bytes);
    bool Over() const;
    // Where the match starts, or std::string_view::npos.
    size_t Found() const { return m_found; }
    const std::string& Pattern() const { return m_pattern; }
    const FindOptions& Options() const { return m_options; }
    // How many of the start positions to search have been searched.
    size_t Done() const { return m_done; }
    size_t Total() const { return m_total; }

private:
    // Start positions, both ends included.
    struct Range {
        size_t first;
        size_t last;
    };
    void addRange(size_t first, size_t last);

    std::string m_pattern;
    FindOptions m_options;
    size_t m_textSize;
    Range m_ranges[2] = {};
    size_t m_rangeCount = 0;
    size_t m_range = 0;
    size_t m_next = 0; // the next start to search within the range: its lowest going down, highest going up
    size_t m_done = 0;
    size_t m_total = 0;
    size_t m_found = std::string_view::npos;
};

} // namespace engine
