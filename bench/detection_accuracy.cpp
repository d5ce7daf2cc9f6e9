// How often opening a piece of real Russian prose shows it right, in every
// encoding a file may come in, beside uchardet and `enca -L ru` on the same
// pieces in the same run.
//
// The prose is Debian's fortunes-ru (or the folder named first on the
// command line), in UTF-8. Pieces of 40, 200 and 2,000 characters are cut
// from it one after another, each one holding a Russian letter and nothing
// Windows-1251 lacks; every piece is written in each encoding by the C
// library's converter. A piece is shown right when what it opens as is the
// piece: our reading goes the program's whole way (detection, the exact
// decoding, bytes when that fails); a tool's guess is read by the converter.
// Pieces that an encoding cannot hold («» in KOI8-R, say) are left out of
// that encoding's count.
//
// detection_accuracy [FOLDER [PIECES]]: PIECES per length (default 1000),
// spread evenly over the prose. The tools are run when installed
// (bench/detection_accuracy.sh installs them).

#include "ByteStrings.h"
#include "DocumentRule.h"
#include "files/DocumentText.h"
#include "text/recoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

using cyrillic::Encoding;

namespace {

struct Target {
    Encoding encoding;
    const char* name;      // in the table
    const char* converter; // the C library's name; nullptr: UTF-8 with a BOM
};

const Target kTargets[] = {
    {Encoding::Windows1251, "Windows-1251", "CP1251"}, {Encoding::Utf8, "UTF-8", "UTF-8"},
    {Encoding::Utf8Bom, "UTF-8 BOM", nullptr},         {Encoding::Koi8R, "KOI8-R", "KOI8-R"},
    {Encoding::Dos866, "DOS 866", "CP866"},            {Encoding::Iso88595, "ISO-8859-5", "ISO-8859-5"},
    {Encoding::MacCyrillic, "Mac Cyrillic", "MAC-CYRILLIC"},
};

std::string readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The fortunes' text in UTF-8, their "%" lines left out.
std::string prose(const QString& folder)
{
    std::string all;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".dat")) || name.endsWith(QLatin1String(".u8")))
            continue;
        const std::string text = readFile(dir.filePath(name));
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            if (text.compare(at, end - at, "%\n") != 0)
                all.append(text, at, end - at);
            at = end;
        }
    }
    return all;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Pieces of `characters` characters, consecutive, evenly spread over the
// prose; each holds a Russian letter and only characters Windows-1251 has.
std::vector<std::string> pieces(const std::string& text, std::size_t characters, std::size_t wanted)
{
    std::vector<std::size_t> starts{0};
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(text[i]))
            continue;
        if (count > 0 && count % characters == 0)
            starts.push_back(i);
        ++count;
    }
    const testsupport::Converter toWindows("CP1251", "UTF-8");
    std::vector<std::string> chosen;
    const std::size_t all = starts.size() - 1;
    const std::size_t step = std::max<std::size_t>(1, all / wanted);
    for (std::size_t k = 0; k + 1 < starts.size() && chosen.size() < wanted; k += step) {
        const std::string piece = text.substr(starts[k], starts[k + 1] - starts[k]);
        const bool russian = piece.find("\xD0") != std::string::npos || piece.find("\xD1") != std::string::npos;
        if (russian && toWindows(piece))
            chosen.push_back(piece);
    }
    return chosen;
}

std::optional<std::string> encoded(const Target& target, const std::string& utf8)
{
    if (!target.converter)
        return "\xEF\xBB\xBF" + utf8;
    const testsupport::Converter convert(target.converter, "UTF-8");
    return convert(utf8);
}

// What the program shows of the bytes, in UTF-8, line breaks made CR LF as
// the editor holds them.
std::string ours(const std::string& bytes)
{
    const files::DocumentText document = files::DecodeDocument(bytes, std::nullopt);
    return testsupport::documentText(cyrillic::WindowsToUtf8(document.text));
}

// The bytes read by the converter in the encoding a tool named; empty when
// it names none the converter knows or the bytes are not in it.
std::string readAs(const std::string& name, const std::string& bytes)
{
    const testsupport::Converter convert("UTF-8", name.c_str());
    std::string text = convert(bytes).value_or(std::string("\x01 unread"));
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3); // the mark is no character of the text
    return text;
}

bool installed(const char* tool)
{
    const std::string command = std::string("command -v ") + tool + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a tool over the files, a batch at a time; its answer for each file.
std::map<std::string, std::string> answers(const std::string& command, const std::vector<std::string>& files)
{
    std::map<std::string, std::string> found;
    for (std::size_t at = 0; at < files.size(); at += 400) {
        std::string line = command;
        for (std::size_t i = at; i < std::min(files.size(), at + 400); ++i)
            line += ' ' + files[i];
        FILE* out = popen(line.c_str(), "r");
        if (!out)
            continue;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, out)) {
            std::string text(buffer);
            const std::size_t colon = text.rfind(": ");
            if (colon == std::string::npos)
                continue;
            std::string answer = text.substr(colon + 2);
            while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
                answer.pop_back();
            found[text.substr(0, colon)] = answer;
        }
        pclose(out);
    }
    return found;
}

// The piece on one line, its line breaks shown as \n.
std::string escaped(const std::string& piece)
{
    std::string line;
    for (const char c : piece)
        line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return line;
}

struct Tally {
    int right = 0;
    int all = 0;
    void add(bool ok)
    {
        right += ok;
        ++all;
    }
    QString percent() const
    {
        return all == 0 ? QStringLiteral("-")
                        : QString::number(100.0 * right / all, 'f', right == all ? 0 : 2) + QStringLiteral("% (%1)").arg(all - right);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/games/fortunes/ru");
    const std::size_t wanted = argc > 2 ? std::size_t(std::atoi(argv[2])) : 1000;
    const std::string text = prose(folder);
    if (text.empty()) {
        std::fprintf(stderr, "no prose in %s (Debian package fortunes-ru)\n", qPrintable(folder));
        return 1;
    }
    // TALVEX_DETECTION_TOOLS=0 measures Talvex alone, in seconds.
    const char* tools = std::getenv("TALVEX_DETECTION_TOOLS");
    const bool toolsWanted = !tools || std::string(tools) != "0";
    const bool withUchardet = toolsWanted && installed("uchardet");
    const bool withEnca = toolsWanted && installed("enca");
    std::printf("prose: %s, %zu bytes of UTF-8; uchardet %s, enca %s\n", qPrintable(folder), text.size(),
                withUchardet ? "run" : toolsWanted ? "not installed" : "skipped", withEnca ? "run" : toolsWanted ? "not installed" : "skipped");
    std::printf("Shown right, in brackets the pieces shown wrong:\n");
    std::printf("%-6s %-13s %7s %14s %14s %14s %10s\n", "chars", "encoding", "pieces", "Talvex", "uchardet",
                "enca -L ru", "us/piece");
    // TALVEX_SHOW_MISSES=1 lists on stderr every piece we show wrong, with
    // whether each tool showed it right; TALVEX_DETECTION_LENGTH=40 (say)
    // measures that length alone.
    const bool showMisses = std::getenv("TALVEX_SHOW_MISSES") != nullptr;
    const char* onlyLength = std::getenv("TALVEX_DETECTION_LENGTH");
    QTemporaryDir dir;
    for (const std::size_t length : {std::size_t(40), std::size_t(200), std::size_t(2000)}) {
        if (onlyLength && std::size_t(std::atoi(onlyLength)) != length)
            continue;
        const std::vector<std::string> chosen = pieces(text, length, wanted);
        for (const Target& target : kTargets) {
            std::vector<std::string> files;
            std::vector<std::string> originals;
            std::vector<std::string> contents;
            for (std::size_t i = 0; i < chosen.size(); ++i) {
                const auto bytes = encoded(target, chosen[i]);
                if (!bytes)
                    continue;
                const QString name = dir.filePath(QStringLiteral("%1-%2-%3").arg(length).arg(int(target.encoding)).arg(i));
                if (withUchardet || withEnca) {
                    QFile file(name);
                    if (!file.open(QIODevice::WriteOnly))
                        return 1;
                    file.write(bytes->data(), qint64(bytes->size()));
                }
                files.push_back(name.toStdString());
                originals.push_back(chosen[i]);
                contents.push_back(*bytes);
            }
            Tally talvex, uchardet, enca;
            std::vector<bool> oursRight;
            const auto started = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < files.size(); ++i) {
                oursRight.push_back(ours(contents[i]) == testsupport::documentText(originals[i]));
                talvex.add(oursRight.back());
            }
            const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
            const auto byUchardet = withUchardet ? answers("uchardet", files) : std::map<std::string, std::string>();
            const auto byEnca = withEnca ? answers("enca -L ru -i", files) : std::map<std::string, std::string>();
            for (std::size_t i = 0; i < files.size(); ++i) {
                const bool uchardetRight = withUchardet
                    && readAs(byUchardet.count(files[i]) ? byUchardet.at(files[i]) : "", contents[i]) == originals[i];
                const bool encaRight = withEnca
                    && readAs(byEnca.count(files[i]) ? byEnca.at(files[i]) : "", contents[i]) == originals[i];
                if (withUchardet)
                    uchardet.add(uchardetRight);
                if (withEnca)
                    enca.add(encaRight);
                if (!oursRight[i] && showMisses)
                    std::fprintf(stderr, "missed %zu %s (uchardet %s, enca %s): [%s] read as %d\n", length, target.name,
                                 uchardetRight ? "right" : "wrong", encaRight ? "right" : "wrong",
                                 escaped(originals[i]).c_str(), int(cyrillic::DetectEncoding(contents[i])));
            }
            std::printf("%-6zu %-13s %7d %14s %14s %14s %10.1f\n", length, target.name, talvex.all,
                        qPrintable(talvex.percent()), qPrintable(uchardet.percent()), qPrintable(enca.percent()),
                        files.empty() ? 0.0 : micros / double(files.size()));
            std::fflush(stdout);
        }
    }
    return 0;
}
