#include "FileNames.h"

#include <QFile>

#include <cstring>

namespace files {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // a byte b >= 0x80 outside UTF-8 is U+DC00 + b

// The length of the well-formed UTF-8 sequence at the start of s, or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
int sequenceLength(const unsigned char* s, qsizetype left)
{
    const unsigned char b = s[0];
    int length;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || s[1] < low || s[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF)
            return 0;
    return length;
}

} // namespace

QString DecodeFileName(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int length = sequenceLength(s + i, n - i);
        if (length == 0) {
            name.append(QChar(char16_t(kEscapeBase + s[i])));
            ++i;
        } else {
            name.append(QString::fromUtf8(bytes.constData() + i, length));
            i += length;
        }
    }
    return name;
}

QByteArray EncodeFileName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0; // start of the run of ordinary characters
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < kEscapeBase + 0x80 || c > kEscapeBase + 0xFF)
            continue;
        // A low surrogate after a high one is half of a character.
        if (i > 0 && name.at(i - 1).isHighSurrogate())
            continue;
        bytes += name.mid(from, i - from).toUtf8();
        bytes += char(c - kEscapeBase);
        from = i + 1;
    }
    bytes += name.mid(from).toUtf8();
    return bytes;
}

bool ToolkitSpells(const QString& name)
{
    return QFile::encodeName(name) == EncodeFileName(name);
}

QStringList CommandLineArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(DecodeFileName(QByteArray(argv[i])));
    return arguments;
}

CommandLine::CommandLine(int argc, char* argv[])
{
    int i = 0; // the program's name is never "--"
    for (; i < argc && (i == 0 || std::strcmp(argv[i], "--") != 0); ++i)
        toolkitArgv.push_back(argv[i]);
    toolkitArgc = i;
    toolkitArgv.push_back(nullptr);
    if (i < argc)
        afterOptions = CommandLineArguments(argc - i, argv + i); // skips the "--" itself
}

QStringList CommandLine::Files()
{
    return afterOptions ? *afterOptions : CommandLineArguments(toolkitArgc, toolkitArgv.data());
}

} // namespace files
