// The recovery journal's reader: any bytes are read without harm, up to a
// last whole record, and what it read is written and read back the same.

#include "files/JournalFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace journal = files::journal;

namespace {

void fail(const char* what)
{
    // The message goes out before the abort, whose signal is what makes a fuzzer keep the input as
    // a crash.
    std::fprintf(stderr, "journal reader: %s\n", what);
    std::abort();
}

// Writes the records in one order: the header, the text if there is one, then the edits as they
// were read. It is called only for contents marked valid.
std::string encode(const journal::Contents& contents)
{
    std::string bytes = journal::HeaderRecord(contents.header);
    if (contents.text)
        bytes += journal::TextRecord(*contents.text);
    for (const journal::Edit& edit : contents.edits)
        bytes += journal::EditRecord(edit.pos, edit.removed, edit.inserted);
    return bytes;
}

// Compares what was read but not wholeBytes, so a journal written again may differ in length and
// still count as the same.
bool same(const journal::Contents& a, const journal::Contents& b)
{
    if (a.valid != b.valid || a.text != b.text || a.edits.size() != b.edits.size())
        return false;
    const journal::Header &x = a.header, &y = b.header;
    if (x.name != y.name || x.host != y.host || x.pid != y.pid || x.hasBase != y.hasBase || x.baseSize != y.baseSize
        || x.baseSeconds != y.baseSeconds || x.baseNanoseconds != y.baseNanoseconds || x.baseHash != y.baseHash)
        return false;
    for (size_t i = 0; i < a.edits.size(); ++i)
        if (a.edits[i].pos != b.edits[i].pos || a.edits[i].removed != b.edits[i].removed
            || a.edits[i].inserted != b.edits[i].inserted)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A view, not a copy, so Read meets the fuzzer's buffer itself and a read past its end can
    // show under a sanitizer.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const journal::Contents contents = journal::Read(bytes);
    if (contents.wholeBytes > size)
        fail("read past the end");
    // Contents that are not valid end here, so encode and Replay never get them; the bound on
    // wholeBytes was checked for them as well.
    if (!contents.valid)
        return 0;
    // What lies after the last whole record changes nothing.
    if (!same(journal::Read(bytes.substr(0, contents.wholeBytes)), contents))
        fail("the whole records alone read differently");
    if (!same(journal::Read(encode(contents)), contents))
        fail("written again, the journal reads differently");
    std::string text = "base text\r\n";
    // The base is a fixed text, so edits made for another text may not fit it. Fewer applied than
    // read is accepted; only a larger count fails.
    const size_t applied = journal::Replay(contents, text);
    if (applied > contents.edits.size())
        fail("more edits applied than read");
    return 0;
}
