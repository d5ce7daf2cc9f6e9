// Document files: any bytes read into the editor and saved again come back
// with only their line breaks normalised.

#include "DocumentRule.h"
#include "editor/Memo.h"
#include "files/Error.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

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
    memo.Lines().LoadFromFile(in);
    const std::string expected = testsupport::documentText(bytes);
    if (memo.Text() != expected)
        fail("the editor's text differs from the file's");
    memo.Lines().SaveToFile(out);
    if (readAll(out) != expected)
        fail("the saved bytes differ from the editor's text");
    // The same text set again is no change.
    memo.SetModified(false);
    memo.SetText(expected);
    if (memo.Modified())
        fail("setting the same text changed the document");
    return 0;
}
