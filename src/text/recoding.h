#pragma once
// Recoding texts that arrive in another Russian encoding into Windows-1251:
// KOI8-R, UTF-8 and back.
//
// Text is an 8-bit byte string in Windows-1251, one character per byte.
// Bytes below 80 hex (ASCII, CR and LF among them) are never changed by any
// of these. Nothing here depends on Qt or does any I/O.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cyrillic {

// KOI8-R byte -> Windows-1251 byte, index byte - 128. Box-drawing pieces
// become - | # as in DosToWin; other characters Windows-1251 lacks become '?'.
extern const unsigned char KoiToWin[128];

// Windows-1251 byte -> Unicode code point, index byte - 128. Byte 98, which
// has no character in Windows-1251, stands for U+0098 so that every byte
// survives a trip through UTF-8.
extern const char16_t WindowsCodePoints[128];

// KOI8-R -> Windows-1251 in place; bytes below 128 never change and the
// length never changes.
void RecodeKoi8(char* text, std::size_t length);
void RecodeKoi8(std::string& text);

// Every well-formed UTF-8 sequence becomes its Windows-1251 byte, or '?' when
// Windows-1251 lacks the character; bytes that are not part of a well-formed
// sequence are kept as they are. The result is never longer than the text.
std::string Utf8ToWindows(std::string_view text);

// The same into `windows`, reusing its storage: on large texts the pages of a
// fresh result cost more than the decoding. text and windows must not overlap.
void Utf8ToWindows(std::string_view text, std::string& windows);

// What Utf8ToWindowsTelling found on the way: bytes of no well-formed
// sequence (kept as they are), characters Windows-1251 lacks (made '?').
// With neither, WindowsToUtf8 gives the UTF-8 text back exactly.
constexpr unsigned kMalformed = 1;
constexpr unsigned kLacking = 2;
unsigned Utf8ToWindowsTelling(std::string_view text, std::string& windows);

// The line breaks of a text as it came: CR LF pairs, lone LFs, lone CRs.
struct BreakTally {
    std::size_t pairs = 0;
    std::size_t loneLf = 0;
    std::size_t loneCr = 0;
};

// UTF-8 decoded into Windows-1251 piece by piece, as a file is read, with
// its line breaks made CR LF on the way (a lone CR or LF becomes CR LF, the
// editor's rule), in one pass that also finds what Utf8ToWindowsTelling
// finds and counts the breaks as they came. A piece may end inside a
// character: what is left of it is given again at the start of the next.
class Utf8Decoder {
public:
    // Appends the text of `bytes` to `text` and returns how many bytes it
    // used: all of them when `last`, else up to the last whole character.
    // Reserve room in `text` beforehand: at most two bytes a byte.
    std::size_t Decode(std::string_view bytes, bool last, std::string& text);
    // kMalformed, kLacking: with neither, the text gives the bytes back
    // exactly (see BreakTally for the line breaks).
    unsigned Loss() const { return m_loss; }
    const BreakTally& Breaks() const { return m_breaks; }

    // The decoder for processors without a bit gather, for tests.
    void UsePortable() { m_steps = Steps::Portable; }
    // The decoder for processors with a bit gather but without the wide
    // vector registers (sixteen bytes a step), for tests.
    void UseSixteen() { m_steps = Steps::Sixteen; }
    // Whether this processor decodes thirty-two bytes a step.
    static bool Wide();

private:
    void decodeSlice(const unsigned char* in, std::size_t size, std::string& text);

    std::string m_scratch;
    std::vector<std::uint32_t> m_marks; // where a CR is still to go in the scratch
    BreakTally m_breaks;
    unsigned m_loss = 0;
    bool m_pendingCr = false; // the last byte was a CR whose LF is still to come
    enum class Steps { Best, Sixteen, Portable };
    Steps m_steps = Steps::Best;
};

namespace detail {
// UTF-8 To Windows by the decoder for processors without a bit gather, which
// this one may not be using; for tests.
std::string Utf8ToWindowsPortable(std::string_view text);
} // namespace detail

// The characters of text, read as UTF-8, that Utf8ToWindows makes '?' of:
// how many there are and the first `most` different ones, in UTF-8.
struct Lacked {
    std::size_t count = 0;
    std::vector<std::string> first;
};
Lacked LackedInUtf8(std::string_view text, std::size_t most);

// Every byte becomes its character's UTF-8 encoding (byte 98 -> U+0098), so
// Utf8ToWindows(WindowsToUtf8(text)) == text for any bytes.
std::string WindowsToUtf8(std::string_view text);
void WindowsToUtf8(std::string_view text, std::string& utf8);

// The UTF-8 of the text appended to `out`, the CR of each CR LF left out
// when `dropCr` (the text's every CR is the first half of a CR LF); it
// takes room for three bytes a character for a while, so give it a slice
// of a long text at a time. Utf8Size tells the size exactly.
std::size_t Utf8Size(std::string_view text, bool dropCr);
void AppendUtf8(std::string_view text, bool dropCr, std::string& out);
// The same written to `out`, which has room for Utf8Room(text.size())
// bytes (three a character and a few spare, which it may overwrite), for a
// caller that encodes slice after slice into one buffer; returns how many
// bytes the UTF-8 takes.
constexpr std::size_t Utf8Room(std::size_t size) { return 3 * size + 16; }
std::size_t EncodeUtf8(std::string_view text, bool dropCr, char* out);
namespace detail {
// AppendUtf8 for processors without a bit gather, for tests.
void AppendUtf8Portable(std::string_view text, bool dropCr, std::string& out);
} // namespace detail

// The recodings a garbled text may need: each reads the text as that encoding
// and gives it in Windows-1251.
enum class Recoding { Dos, Koi8, Utf8 };

// Applies one recoding to the whole text.
std::string ApplyRecoding(Recoding recoding, std::string_view text);

} // namespace cyrillic
