// Document files: any bytes read into the editor and saved again in the form
// found come back exactly, unless their line breaks were mixed, which only
// normalises those. What the editor shows is what the C library's converter
// reads in that form; a file read as bytes shows its bytes.

#include "DocumentRule.h"
#include "FormOracle.h"
#include "editor/Memo.h"
#include "files/Error.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string readAll(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll().toStdString();
}

void fail(const char* what)
{
    std::fprintf(stderr, "document round trip: %s\n", what);
    std::abort();
}

bool hasMixedBreaks(const std::string& bytes)
{
    const std::string normal = testsupport::documentText(bytes);
    std::string lf = normal;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    return normal != bytes && lf != bytes;
}

// What the editor should show of the bytes read in the encoding.
std::string expectedText(cyrillic::Encoding encoding, const std::string& bytes)
{
    if (encoding == cyrillic::Encoding::Windows1251)
        return testsupport::documentText(bytes);
    const auto utf8 = testsupport::converterUtf8(encoding, bytes);
    if (!utf8)
        fail("the converter does not read the bytes in the form found");
    const auto windows = testsupport::converterWindows(*utf8);
    if (!windows)
        fail("the converter finds characters Windows-1251 lacks in a file read in its form");
    return testsupport::documentText(*windows);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_document";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static editor::Memo memo;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(size)) != qint64(size))
            fail("cannot write the input file");
    }
    const editor::FileForm read = memo.Lines().LoadFromFile(in);
    const bool mixed = hasMixedBreaks(bytes);
    if (mixed != read.note.contains(QStringLiteral("line breaks")))
        fail("mixed line breaks and the note disagree");
    const std::string expected = expectedText(read.form.encoding, bytes);
    if (memo.Text() != expected)
        fail("the editor's text differs from what the converter reads");
    memo.Lines().SaveToFile(out, read.form);
    if (readAll(out) != (mixed ? testsupport::documentText(bytes) : bytes))
        fail("the saved bytes differ from the file's");
    // The same text set again is no change.
    memo.SetModified(false);
    memo.SetText(expected);
    if (memo.Modified())
        fail("setting the same text changed the document");
    return 0;
}
