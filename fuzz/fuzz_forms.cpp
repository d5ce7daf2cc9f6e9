// Document forms: bytes decoded in an encoding and encoded back are the same
// bytes, for the form found and for every encoding asked for; bytes that do
// not decode are read as they are, as Windows-1251.

#include "DocumentRule.h"
#include "files/DocumentText.h"
#include "text/forms.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

void fail(const char* what, int encoding)
{
    std::fprintf(stderr, "form round trip (encoding %d): %s\n", encoding, what);
    std::abort();
}

// The text under the editor's CR LF rule, encoded back in its form.
std::string encodedBack(const files::DocumentText& document)
{
    std::string text = document.text;
    engine::NormalizeBreaksInPlace(text);
    std::string bytes(cyrillic::ByteOrderMark(document.form.encoding));
    if (!cyrillic::AppendEncoded(document.form, text, bytes))
        return "<lacking>";
    return bytes;
}

void check(const std::string& bytes, std::optional<cyrillic::Encoding> asked)
{
    const int number = asked ? int(*asked) : -1;
    const files::DocumentText document = files::DecodeDocument(bytes, asked);
    if (document.notDecoded) {
        if (document.form.encoding != cyrillic::Encoding::Windows1251 || document.text != bytes)
            fail("bytes that do not decode are not read as they are", number);
    } else if (asked && document.form.encoding != *asked) {
        fail("the encoding asked for is not the form's", number);
    }
    const std::string expected = document.mixedBreaks ? testsupport::documentText(bytes) : bytes;
    if (encodedBack(document) != expected)
        fail("decoding and encoding back changes the bytes", number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check(bytes, std::nullopt);
    for (int e = 0; e < cyrillic::kEncodingCount; ++e)
        check(bytes, static_cast<cyrillic::Encoding>(e));
    return 0;
}
