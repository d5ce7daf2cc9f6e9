#pragma once
// The document file rule, written apart from the editor as an oracle for
// the tests and the fuzz targets: CR LF stays one line break, a lone CR or
// LF becomes CR LF, every other byte stays.

#include <string>

namespace testsupport {

inline std::string documentText(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            out += "\r\n";
        } else {
            out += bytes[i];
        }
    }
    return out;
}

} // namespace testsupport
