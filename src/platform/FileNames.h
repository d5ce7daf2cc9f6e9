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

namespace platform {

QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);

// Whether the toolkit's file classes reach the file EncodeFileName names.
bool ToolkitSpells(const QString& name);

// The program's arguments after its name, each decoded as a file name.
QStringList CommandLineArguments(int argc, char* argv[]);

} // namespace platform
