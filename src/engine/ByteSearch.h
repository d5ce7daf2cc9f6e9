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

} // namespace engine
