// The conversions on any bytes: lengths, unchanged ASCII, letters recoded
// both ways, transliteration and UTF-8 decoding checked against plain
// oracles, Repair Russian Text never failing, and Convert To Russian
// changing nothing but words.

#include "spelling/ToRussian.h"
#include "text/cyrillic.h"
#include "text/recoding.h"
#include "text/repair.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Ends the process, so no check goes on after a failure and later code may rely on what was tested
// before it. The abort is what makes the fuzzer count the input as a crash.
void fail(const char* what)
{
    std::fprintf(stderr, "conversions: %s\n", what);
    std::abort();
}

// C0 to FF are А to я in Windows-1251. Ё (A8) and ё (B8) lie outside that run, so the round trip
// in checkRecode does not cover them.
bool isWindowsLetter(unsigned char b) { return b >= 0xC0; }
// The DOS alphabet is split: А to п at 80 to AF, р to я at E0 to EF, with the box-drawing
// characters between them.
bool isDosLetter(unsigned char b) { return (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF); }

void checkRecode(const std::string& text)
{
    // The same bytes are tried as either encoding, and each result is recoded back with the
    // opposite direction.
    for (const bool toDos : {true, false}) {
        std::string recoded = text;
        cyrillic::Recode(recoded, toDos);
        // Must come before the loop, which indexes the recoded text by positions of the original.
        if (recoded.size() != text.size())
            fail("recoding changed the length");
        std::string back = recoded;
        cyrillic::Recode(back, !toDos);
        for (size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b < 0x80 && recoded[i] != text[i])
                fail("recoding changed an ASCII byte");
            // Only letters of the source encoding must come back. Byte B0 is a letter in neither,
            // so its round trip is not checked.
            const bool letter = toDos ? isWindowsLetter(b) : isDosLetter(b);
            if (letter && back[i] != text[i])
                fail("a Russian letter did not come back");
        }
    }
}

void checkTransliterate(const std::string& text)
{
    std::string oracle;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // The table starts at C0, so E0 takes entry 32. Lower bytes, A8 and B8 among them, are
        // expected unchanged.
        if (b >= 0xC0)
            oracle += cyrillic::Translit[b - 0xC0];
        else
            oracle += c;
    }
    const std::string latin = cyrillic::Transliterate(text);
    if (latin != oracle)
        fail("transliteration differs from the letter-by-letter spelling");
    // The oracle reads the same table as the code under test, so a Russian letter inside a table
    // entry would pass the comparison above; this loop catches it.
    for (const char c : latin)
        if (static_cast<unsigned char>(c) >= 0xC0)
            fail("a Russian letter survived transliteration");
    if (cyrillic::Transliterate(latin) != latin)
        fail("transliteration is not idempotent");
}

void checkKeys(const std::string& text)
{
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const unsigned char mapped = cyrillic::MapKey(code);
        // The key table starts at code 32: code 65 reads entry 33, while control codes have no
        // entry and must map to themselves.
        if (code < 32 ? mapped != code : mapped != cyrillic::KeyMap[code - 32])
            fail("a key was mapped against the key table");
    }
}

void checkKoi8(const std::string& text)
{
    std::string recoded = text;
    cyrillic::RecodeKoi8(recoded.data(), recoded.size());
    if (recoded.size() != text.size())
        fail("KOI8-R recoding changed the length");
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const auto r = static_cast<unsigned char>(recoded[i]);
        // The table covers the upper half only, so byte C1 is compared with entry 65.
        if (b < 0x80 ? r != b : r != cyrillic::KoiToWin[b - 0x80])
            fail("KOI8-R recoding differs from its table");
    }
}

// Byte by byte with the Unicode rules written out plainly: the length a lead
// byte announces, the allowed range of the second byte, then continuation
// bytes; the character is looked up in the code point table.
std::string plainUtf8ToWindows(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        // Length stays 0 for ASCII, stray continuation bytes, C0, C1 and F5 to FF; all of these
        // take the copying branch below.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        // The narrowed second byte rules out overlong forms after E0 and F0, surrogates after ED,
        // and code points above 10FFFF after F4.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
        bool wellFormed = length > 0 && i + length <= text.size();
        for (size_t k = 1; wellFormed && k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            wellFormed = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        }
        // Only one byte is copied before decoding resumes, so a broken sequence can hide nothing
        // after it: E2 82 41 comes out as the same three bytes.
        if (!wellFormed) {
            out += text[i];
            ++i;
            continue;
        }
        // The shift leaves the lead byte's payload bits: 1F for two bytes, 0F for three, 07 for
        // four. D0 90 gives 10 shifted by 6, plus 10, which is 410, the letter А.
        uint32_t codePoint = lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // A well-formed character that the table lacks still yields one byte, the question mark.
        char windows = '?';
        for (int b = 0; b < 128; ++b)
            if (cyrillic::WindowsCodePoints[b] == codePoint)
                windows = static_cast<char>(b + 0x80);
        out += windows;
        i += length;
    }
    return out;
}

void checkUtf8(const std::string& text)
{
    const std::string windows = cyrillic::Utf8ToWindows(text);
    if (windows.size() > text.size())
        fail("UTF-8 decoding made the text longer");
    // ASCII bytes are never inside a sequence: all of them survive, in order.
    size_t at = 0;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            continue;
        // Skips decoded letters and question marks. The position only moves forward, so order is
        // checked too, and stepping past each match keeps one byte from counting twice.
        while (at < windows.size() && windows[at] != c)
            ++at;
        if (at == windows.size())
            fail("UTF-8 decoding lost an ASCII byte");
        ++at;
    }
    if (windows != plainUtf8ToWindows(text))
        fail("UTF-8 decoding differs from the byte-by-byte decoding");
    // Holds for arbitrary bytes only if each of the 256 values encodes to something that decodes
    // to itself.
    if (cyrillic::Utf8ToWindows(cyrillic::WindowsToUtf8(text)) != text)
        fail("Windows -> UTF-8 -> Windows did not give the text back");
}

void checkRepair(const std::string& text)
{
    const cyrillic::Repair repair = cyrillic::ChooseRepair(text);
    if (repair.steps < 0 || repair.steps > 2)
        fail("Repair chose an impossible number of steps");
    bool high = false;
    for (const char c : text)
        high = high || static_cast<unsigned char>(c) >= 0x80;
    if (!high && repair.steps != 0)
        fail("Repair touched a text without a byte above 7F");
    // Applied even when the choice was zero steps, which must then give an exact copy. After one
    // or two steps the result is not compared with anything.
    const std::string repaired = cyrillic::ApplyRepair(repair, text);
    if (repair.steps == 0 && repaired != text)
        fail("a text left alone was changed");
    // Each recoding on its own, whatever Repair chose.
    for (const auto recoding : {cyrillic::Recoding::Dos, cyrillic::Recoding::Koi8, cyrillic::Recoding::Utf8})
        if (cyrillic::ApplyRecoding(recoding, text).size() > text.size())
            fail("a recoding made the text longer");
}

// The bytes a word may hold: letters of either alphabet and the signs.
bool isWordByte(unsigned char b)
{
    // Setting bit 20 folds Latin capitals onto small letters, 41 to 61, without bringing any other
    // byte into the range.
    return ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') || b >= 0xC0 || b == 0xA8 || b == 0xB8 || b == '\'' || b == '"';
}

// Converted words may differ in length, so positions cannot be compared; what is left without them
// can. "Dom, 5" leaves ", 5".
std::string withoutWords(const std::string& text)
{
    std::string rest;
    for (const char c : text)
        if (!isWordByte(static_cast<unsigned char>(c)))
            rest += c;
    return rest;
}

// Without dictionaries, so that only the reading itself runs: everything
// between words stays as it was, in order.
void checkToRussian(const std::string& text)
{
    static const spelling::NoDictionaries none;
    // A new converter for each input, so nothing it keeps can pass from one run to the next.
    spelling::ToRussian toRussian(none);
    const std::string russian = toRussian.Convert(text);
    if (withoutWords(russian) != withoutWords(text))
        fail("Convert To Russian changed something between words");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built from pointer and size, so zero bytes inside the input are kept. Each check takes this
    // text as const and works on its own copies, so none depends on another having run.
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkRecode(text);
    checkTransliterate(text);
    checkKeys(text);
    checkKoi8(text);
    checkUtf8(text);
    checkRepair(text);
    checkToRussian(text);
    return 0;
}
