#include "DocumentText.h"

#include "Error.h"
#include "text/recoding.h"

#include <QCoreApplication>

#include <array>
#include <cstring>

namespace files {

using cyrillic::Decoding;
using cyrillic::DocumentForm;
using cyrillic::Encoding;

namespace {

// Room past the text for its lone breaks to become CR LF in place.
void reserveForBreaks(std::string& text, std::size_t size)
{
    text.reserve(size + size / 8 + 64 * 1024);
}

// Decodes `bytes` in `encoding` into `document`; false when it does not
// decode exactly, `bytes` then kept as they are.
Decoding decodeInto(Encoding encoding, std::string& bytes, DocumentText& document)
{
    if (cyrillic::IsSingleByte(encoding)) {
        const Decoding result = cyrillic::DecodeInPlace(encoding, bytes);
        if (result == Decoding::Exact)
            document.text = std::move(bytes);
        return result;
    }
    std::string text;
    reserveForBreaks(text, bytes.size());
    const Decoding result = cyrillic::DecodeBytes(encoding, bytes, text);
    if (result == Decoding::Exact) {
        document.text = std::move(text);
        std::string().swap(bytes); // the file's bytes are not needed any more
    }
    return result;
}

// The line breaks of the decoded text, counted once for the editor too.
void findBreaks(DocumentText& document)
{
    const std::string& text = document.text;
    document.count = engine::CountBreaks(text);
    // A CR can be only among lone breaks when every break is one.
    const bool allLone = document.count.breaks > 0 && document.count.missing == document.count.breaks;
    const bool anyCr = !allLone || std::memchr(text.data(), '\r', text.size()) != nullptr;
    const cyrillic::BreakStyle style = cyrillic::BreakStyleOf(document.count.breaks, document.count.missing, anyCr);
    document.form.breaks = cyrillic::BreaksFor(style, document.form.encoding);
    document.mixedBreaks = style == cyrillic::BreakStyle::Mixed;
}

QString charactersOf(const std::array<bool, 256>& lacking)
{
    QString list;
    int shown = 0;
    for (int b = 0; b < 256; ++b) {
        if (!lacking[b])
            continue;
        if (++shown > 12) {
            list += QStringLiteral(" …");
            break;
        }
        if (!list.isEmpty())
            list += QLatin1Char(' ');
        list += QChar(b < 128 ? char16_t(b) : cyrillic::WindowsCodePoints[b - 128]);
    }
    return list;
}

[[noreturn]] void refuseLacking(const QString& fileName, const TextPieces& text, Encoding encoding)
{
    std::array<bool, 256> lacking{};
    for (const std::string_view piece : text)
        for (const char c : piece)
            if (!cyrillic::EncodingHas(encoding, static_cast<unsigned char>(c)))
                lacking[static_cast<unsigned char>(c)] = true;
    throw Error(QCoreApplication::translate("files", "%1 lacks these characters of the text: %2\n%3: not saved")
                    .arg(EncodingName(encoding), charactersOf(lacking), fileName));
}

} // namespace

DocumentText DecodeDocument(std::string bytes, std::optional<Encoding> encoding)
{
    DocumentText document;
    Encoding tried = encoding ? *encoding : cyrillic::DetectEncoding(bytes);
    Decoding result = decodeInto(tried, bytes, document);
    if (result == Decoding::Invalid && !encoding) {
        // UTF-8 in its sample, but not throughout.
        tried = cyrillic::DetectEncoding(bytes, true);
        result = decodeInto(tried, bytes, document);
    }
    if (result == Decoding::Exact) {
        document.form.encoding = tried;
    } else {
        document.notDecoded = tried;
        document.failure = result;
        document.text = std::move(bytes);
    }
    findBreaks(document);
    return document;
}

DocumentText ReadDocument(const QString& fileName, qint64 maxBytes)
{
    DocumentText document = DecodeDocument(ReadDocumentFile(fileName, maxBytes), std::nullopt);
    if (document.text.size() + document.count.missing > static_cast<std::size_t>(maxBytes))
        throw Error(CapacityMessage());
    return document;
}

DocumentText ReadDocumentAs(const QString& fileName, qint64 maxBytes, Encoding encoding)
{
    DocumentText document = DecodeDocument(ReadDocumentFile(fileName, maxBytes), encoding);
    if (document.text.size() + document.count.missing > static_cast<std::size_t>(maxBytes))
        throw Error(CapacityMessage());
    return document;
}

QString EncodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Windows1251: return QStringLiteral("Windows-1251");
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom: return QCoreApplication::translate("files", "UTF-8 with BOM");
    case Encoding::Koi8R: return QStringLiteral("KOI8-R");
    case Encoding::Dos866: return QCoreApplication::translate("files", "DOS 866");
    case Encoding::Iso88595: return QStringLiteral("ISO-8859-5");
    case Encoding::MacCyrillic: return QCoreApplication::translate("files", "Mac Cyrillic");
    }
    return QString();
}

QString ReadNote(const DocumentText& document)
{
    QStringList notes;
    if (document.notDecoded) {
        const QString name = EncodingName(*document.notDecoded);
        const QString note = document.failure == Decoding::Lacking
            ? QCoreApplication::translate("files",
                                          "%1 with characters Windows-1251 lacks: opened as bytes, saved unchanged.")
            : QCoreApplication::translate("files", "Not %1: opened as bytes, saved unchanged.");
        notes << note.arg(name);
    }
    if (document.mixedBreaks)
        notes << QCoreApplication::translate("files", "Mixed line breaks: opened and saved as CR LF.");
    return notes.join(QLatin1Char(' '));
}

void WriteDocument(const QString& fileName, const TextPieces& text, DocumentForm form)
{
    if (form == DocumentForm{}) {
        WriteDocumentFile(fileName, text); // the text as it is held, no copy
        return;
    }
    const std::string_view mark = cyrillic::ByteOrderMark(form.encoding);
    std::size_t size = mark.size();
    for (const std::string_view piece : text)
        size += cyrillic::EncodedSize(form, piece);
    std::string bytes;
    bytes.reserve(size + 3);
    bytes.assign(mark);
    for (const std::string_view piece : text)
        if (!cyrillic::AppendEncoded(form, piece, bytes))
            refuseLacking(fileName, text, form.encoding);
    WriteDocumentFile(fileName, TextPieces{bytes});
}

} // namespace files
