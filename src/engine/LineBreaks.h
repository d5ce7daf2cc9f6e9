#pragma once
// The line break rule of the document: a line break is CR LF, always two
// bytes, and nothing may cut one in half. Normalising text coming in, telling
// whether an offset falls inside a break, and the span in which two texts
// differ, with its ends kept off the middle of a break. Plain C++, no Qt.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The document rule for text coming in: CR LF stays one line break, a lone
// CR or LF becomes CR LF, every other byte stays.
std::string NormalizeBreaks(std::string_view bytes);
// Whether the bytes follow the rule already, so that they need no copy.
bool FollowsBreakRule(std::string_view bytes);
// The same in place, growing `bytes` as needed (one pass to count, one
// backwards to spread; nothing is copied when there is nothing to change).
void NormalizeBreaksInPlace(std::string& bytes);

struct BreakCount {
    size_t breaks = 0;  // line breaks once the document rule is applied
    size_t missing = 0; // bytes the rule adds: one per lone CR or LF
};
BreakCount CountBreaks(std::string_view bytes);
// Normalises with the count already taken, leaving `spare` bytes of room
// when the string has to grow.
void NormalizeBreaksInPlace(std::string& bytes, const BreakCount& count, size_t spare);

// Told now and then, every few megabytes, how far work over a long text has
// come (done of total bytes); answering false stops the work.
using Steps = std::function<bool(size_t done, size_t total)>;
// The byte count of a step between two calls of Steps: a few megabytes;
// tests make it small, so that a short text takes as many steps as a long
// one does.
inline size_t StepBytes = size_t(4) << 20;
// CountBreaks and NormalizeBreaksInPlace telling `steps`; false when it
// stopped them (the count and the bytes are then of no use).
bool CountBreaks(std::string_view bytes, BreakCount& count, const Steps& steps);
bool NormalizeBreaksInPlace(std::string& bytes, const BreakCount& count, size_t spare, const Steps& steps);

// How many bytes the text takes once its line breaks are CR LF.
size_t HeldSize(std::string_view bytes);

// Whether pos falls between the CR and the LF of a line break.
bool InsideBreak(std::string_view text, size_t pos);

// A replacement of the whole text as one change that holds only the span
// that differs: the common prefix and suffix of the two texts are cut off.
// Tells the length of the common prefix and of the differing middle of each
// text; returns false when the texts are equal.
bool DifferingSpan(std::string_view oldText, std::string_view newText, size_t& prefix, size_t& oldLength,
                   size_t& newLength);

} // namespace engine
