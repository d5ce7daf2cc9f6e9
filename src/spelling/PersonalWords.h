#pragma once
// The personal dictionary: the words the user added, one per line in UTF-8
// like the desktop's other word lists, in $XDG_DATA_HOME/talvex/words.txt
// (by default ~/.local/share/talvex/words.txt). Words cross into
// Windows-1251 here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace spelling {

// Where the words are kept; empty when no home folder is known.
std::string PersonalWordsPath();

// Why the words could not all be read or kept.
struct WordsProblem {
    enum Kind { None, Unreadable, Damaged, Unwritable };
    Kind kind = None;
    int error = 0;             // errno, for Unreadable and Unwritable
    std::size_t line = 0;      // the first damaged line, from 1
    std::size_t damaged = 0;   // how many lines are damaged
    explicit operator bool() const { return kind != None; }
};

struct PersonalWords {
    std::vector<std::string> words; // Windows-1251
    WordsProblem problem;
};

// The words of the file. A missing file holds none and is no problem; a
// line that is not UTF-8 or holds control characters is damaged and left
// out, the other lines still count; a word Windows-1251 cannot write (from
// another program's list) is left out silently.
PersonalWords ReadPersonalWords(const std::string& path);

// Adds the word (Windows-1251) at the end of the file, making its folder
// (mode 0700) and the file when they are missing.
WordsProblem AppendPersonalWord(const std::string& path, std::string_view word);

} // namespace spelling
