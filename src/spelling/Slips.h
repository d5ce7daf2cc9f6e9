#pragma once
// The slips of a typist used to another transliteration: in Russian mode
// "sh" types сх, "ya" types яа. Each reading puts back the letter such a
// digraph was meant to be, by the program's own key table.

#include <string>
#include <string_view>
#include <vector>

namespace spelling {

// The word (Windows-1251) with one or more of its typed digraphs read as
// the letter they stand for: сх ш, цх ч, зх ж, сцх and схцх щ, яа and йа я,
// яу and йу ю, яо and йо ё, кх х, тс ц. The likelier readings come first:
// those that read more of the word's bytes as letters. A capital digraph
// reads as a capital (Сх and СХ as Ш). Not the word itself; at most
// kMostReadings.
std::vector<std::string> DigraphReadings(std::string_view word);

inline constexpr std::size_t kMostReadings = 64;

} // namespace spelling
