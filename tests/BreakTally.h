#pragma once
// The line breaks of bytes counted the plain way, as an oracle for the
// counts the UTF-8 decoder keeps.

#include "text/recoding.h"

#include <string>

namespace testsupport {

// The line breaks of bytes counted the plain way: CR LF pairs, lone CRs and
// lone LFs.
inline cyrillic::BreakTally breakTallyOf(const std::string& bytes)
{
    cyrillic::BreakTally tally;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++tally.pairs;
            ++i;
        } else if (bytes[i] == '\r') {
            ++tally.loneCr;
        } else if (bytes[i] == '\n') {
            ++tally.loneLf;
        }
    }
    return tally;
}

} // namespace testsupport
