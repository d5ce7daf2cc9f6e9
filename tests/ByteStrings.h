#pragma once
// Byte strings for the tests of the Qt-free code: spelled as hex lists
// (Windows-1251 and DOS 866 letters would be unreadable, and fragile, as
// escaped literals), shown as hex in failures, and converted by the C
// library's own converter as an independent oracle.

#include <iconv.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string bytes(std::initializer_list<int> list)
{
    std::string text;
    for (int b : list)
        text.push_back(static_cast<char>(b));
    return text;
}

inline std::string byteRange(int first, int last)
{
    std::string text;
    for (int b = first; b <= last; ++b)
        text.push_back(static_cast<char>(b));
    return text;
}

// "CF F0 E8": each byte as two hex digits, spaced.
inline std::string hex(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The C library's converter between two encodings; no result when it
// refuses the text (a character the target lacks, or malformed input).
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (available())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool available() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> operator()(std::string_view text) const
    {
        if (!available())
            return std::nullopt;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string out(4 * text.size() + 16, '\0');
        char* in = const_cast<char*>(text.data());
        char* outPtr = out.data();
        std::size_t inLeft = text.size();
        std::size_t outLeft = out.size();
        if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace testsupport
