#pragma once
// The document forms as the C library's converter sees them, apart from the
// code under test: an oracle for the tests and fuzz targets of reading and
// writing files in their encodings.

#include "ByteStrings.h"
#include "text/forms.h"

#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// The converter's name of each encoding; Windows-1251 has none here, since
// the converter lacks its byte 98, which the editor keeps.
inline const char* converterName(cyrillic::Encoding encoding)
{
    switch (encoding) {
    case cyrillic::Encoding::Utf8:
    case cyrillic::Encoding::Utf8Bom: return "UTF-8";
    case cyrillic::Encoding::Koi8R: return "KOI8-R";
    case cyrillic::Encoding::Dos866: return "CP866";
    case cyrillic::Encoding::Iso88595: return "ISO-8859-5";
    case cyrillic::Encoding::MacCyrillic: return "MAC-CYRILLIC";
    case cyrillic::Encoding::Windows1251: break;
    }
    return nullptr;
}

// The file's bytes in the encoding read as UTF-8 by the converter, the
// byte-order mark left out; nullopt when they are not that encoding.
inline std::optional<std::string> converterUtf8(cyrillic::Encoding encoding, std::string_view bytes)
{
    if (encoding == cyrillic::Encoding::Utf8Bom) {
        if (bytes.substr(0, 3) != "\xEF\xBB\xBF")
            return std::nullopt;
        bytes.remove_prefix(3);
    }
    const Converter convert("UTF-8", converterName(encoding));
    return convert(bytes);
}

// Unicode text in UTF-8 made Windows-1251 by the converter, byte 98 aside
// (U+0098, which the converter does not map); nullopt when Windows-1251
// lacks a character of it.
inline std::optional<std::string> converterWindows(std::string_view utf8)
{
    const Converter convert("CP1251", "UTF-8");
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = utf8.find("\xC2\x98", start);
        const auto part = convert(utf8.substr(start, at == std::string_view::npos ? at : at - start));
        if (!part)
            return std::nullopt;
        out += *part;
        if (at == std::string_view::npos)
            return out;
        out += '\x98';
        start = at + 2;
    }
}

} // namespace testsupport
