// The three conversions on any bytes: lengths, unchanged ASCII, letters
// recoded both ways, and transliteration checked against a plain oracle.

#include "cyrillic.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "conversions: %s\n", what);
    std::abort();
}

bool isWindowsLetter(unsigned char b) { return b >= 0xC0; }
bool isDosLetter(unsigned char b) { return (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF); }

void checkRecode(const std::string& text)
{
    for (const bool toDos : {true, false}) {
        std::string recoded = text;
        cyrillic::Recode(recoded, toDos);
        if (recoded.size() != text.size())
            fail("recoding changed the length");
        std::string back = recoded;
        cyrillic::Recode(back, !toDos);
        for (size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b < 0x80 && recoded[i] != text[i])
                fail("recoding changed an ASCII byte");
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
        if (b >= 0xC0)
            oracle += cyrillic::Translit[b - 0xC0];
        else
            oracle += c;
    }
    const std::string latin = cyrillic::Transliterate(text);
    if (latin != oracle)
        fail("transliteration differs from the letter-by-letter spelling");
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
        if (code < 32 ? mapped != code : mapped != cyrillic::KeyMap[code - 32])
            fail("a key was mapped against the key table");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkRecode(text);
    checkTransliterate(text);
    checkKeys(text);
    return 0;
}
