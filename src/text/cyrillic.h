#pragma once
// The character tables of the editor and the conversions built on them:
// recoding between the Windows and DOS Cyrillic code pages, transliteration
// to Latin letters and the phonetic Russian key mapping.
//
// Text is an 8-bit byte string in Windows-1251, one character per byte.
// Nothing here depends on Qt or does any I/O.

#include <cstddef>
#include <string>
#include <string_view>

namespace cyrillic {

// The conversions that return a new whole text leave this much spare
// capacity in it, so that an editor taking the string over as its text can
// take the edits that follow without copying it.
constexpr std::size_t kRoomForEdits = 64 * 1024;

// Phonetic key table: typed code 32..255 -> Windows-1251 byte, index code - 32.
extern const unsigned char KeyMap[224];

// The keys that type а..я (without ё), in alphabet order, as Windows-1252
// bytes, followed by a terminating NUL.
extern const char HintKeys[33];

// DOS 866 byte -> Windows-1251 byte, index byte - 128.
extern const unsigned char DosToWin[128];

// Windows-1251 byte -> DOS 866 byte, index byte - 128.
extern const unsigned char WinToDos[128];

// Windows-1251 letter C0..FF -> its Latin spelling, index byte - 0xC0.
extern const char* const Translit[64];

// Russian-mode mapping of one typed code: codes below 32 pass unchanged,
// every other code is replaced by its KeyMap entry.
unsigned char MapKey(unsigned char code);

// Recodes the text in place, Windows-1251 -> DOS 866 when toDos is true,
// DOS 866 -> Windows-1251 otherwise. Bytes below 128 never change and the
// length never changes.
void Recode(std::string& text, bool toDos);
void Recode(char* text, std::size_t length, bool toDos);

// Returns the text with every byte C0..FF replaced by its Translit string;
// all other bytes are kept.
std::string Transliterate(std::string_view text);

// The same into `latin`, reusing its storage; text and latin must not overlap.
void Transliterate(std::string_view text, std::string& latin);

} // namespace cyrillic
