#pragma once
// File names between the file system, which spells them in bytes, and the
// program, which keeps them as strings. UTF-8 is read as UTF-8; any byte
// that is not part of it (a name written in an 8-bit code page, say) is kept
// as the code point U+DC80..U+DCFF, so that every name leads back to the same
// bytes. The toolkit's own conversion puts U+FFFD in their place, and the
// file is lost.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace files {

QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);

// Whether the toolkit's file classes reach the file EncodeFileName names.
bool ToolkitSpells(const QString& name);

// The program's arguments after its name, each decoded as a file name.
QStringList CommandLineArguments(int argc, char* argv[]);

// The program's command line, split where "--" ends the options. The
// toolkit is shown only what comes before it, so that a file named like one
// of its options ("-reverse", "-style") is opened rather than obeyed.
class CommandLine {
public:
    CommandLine(int argc, char* argv[]);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The program's name and the arguments before "--", for the toolkit to
    // take its options out of; both must outlive the application object.
    int& ToolkitArgc() { return toolkitArgc; }
    char** ToolkitArgv() { return toolkitArgv.data(); }

    // The files named: those after "--" when it was given, otherwise what
    // the toolkit has left of its part.
    QStringList Files();

private:
    int toolkitArgc = 0;
    std::vector<char*> toolkitArgv; // ends with a null pointer, as argv does
    std::optional<QStringList> afterOptions;
};

} // namespace files
