#pragma once
// "Repair Russian Text": finds the recoding, or two in a row, that makes a
// garbled text read as Russian in Windows-1251, and applies it. Nothing here
// depends on Qt.

#include "recoding.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace cyrillic {

// What Repair does to a text: nothing (steps 0), one recoding (steps 1), or
// two in a row (steps 2: first `recoding`, then `second`), for a text that
// was mis-decoded twice over. `second` is used only when steps is 2.
struct Repair {
    int steps = 0;
    Recoding recoding = Recoding::Dos;
    Recoding second = Recoding::Dos;
};

// Chooses the repair under which the text reads most like Russian written in
// Windows-1251; steps 0 when none is clearly better than the text as it is,
// always for a text without a byte above 7F. A repair that would leave a
// smaller share of the text Russian letters, or make frame pieces (- | #),
// is never chosen. Looks at a bounded sample only, so it takes the same
// short time on any size of text.
Repair ChooseRepair(std::string_view text);

// Whether the text has any Russian letter to speak of: any in the bounded
// sample ChooseRepair looks at (pure Latin and digits have none).
bool HasRussianLetters(std::string_view text);

// The bounded sample of the text that ChooseRepair scores: from the word of
// its first byte above 7F on, at most 64 KiB, cutting no word or UTF-8
// sequence; empty when the text has no byte above 7F.
std::string_view RussianSample(std::string_view text);
constexpr std::size_t kRussianSampleSize = 64 * 1024;

// How much the Windows-1251 text reads like Russian, as ChooseRepair
// scores it: about two points a letter for clean Russian, less for every
// sign of garbling. Costs what the text's length costs: give it a sample.
long RussianScore(std::string_view text);

// How many bytes of the Windows-1251 text are Russian letters.
std::size_t RussianLetters(std::string_view text);

// The margin by which one reading of a sample must outscore another to be
// clearly better: a little more than the noise of the letter statistics,
// over the bytes that read differently (ClearMargin: every byte above 7F).
long ClearMargin(std::string_view sample);
long ClearMarginOver(long differingBytes);

// The text with the repair applied to all of it.
std::string ApplyRepair(const Repair& repair, std::string_view text);

// Whether the repair keeps the text's length (no UTF-8 step), and so can be
// applied in place, to any consecutive pieces of the text.
bool KeepsLength(const Repair& repair);
void ApplyRepairInPlace(const Repair& repair, char* text, std::size_t length);

} // namespace cyrillic
