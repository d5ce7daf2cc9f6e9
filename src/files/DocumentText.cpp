#include "DocumentText.h"

#include "Error.h"
#include "FileErrors.h"
#include "ProgressWatch.h"
#include "ReadFile.h"
#include "engine/LargeBytes.h"
#include "text/recoding.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstring>

namespace files {

using cyrillic::Decoding;
using cyrillic::DocumentForm;
using cyrillic::Encoding;

namespace {

// The first bytes read of a file: detection's sample and well beyond it.
constexpr std::size_t kHead = 1024 * 1024;
// What is read at a time while UTF-8 is decoded as it comes.
constexpr std::size_t kPiece = 128 * 1024;

bool isUtf8(Encoding encoding) { return encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom; }

Decoding resultOf(unsigned loss)
{
    return (loss & cyrillic::kMalformed) ? Decoding::Invalid
        : (loss & cyrillic::kLacking)    ? Decoding::Lacking
                                         : Decoding::Exact;
}

// Room for a file's bytes and for their lone breaks to become CR LF in place.
void reserveForBytes(std::string& bytes, std::size_t size)
{
    engine::ReserveLargeBytes(bytes, size + size / 8 + 64 * 1024);
}

// Room for the text of UTF-8 bytes: at most two bytes a byte (a lone LF
// becomes CR LF), or what the capacity lets it reach. Pages never written
// are never taken from the system.
void reserveForUtf8Text(std::string& text, std::size_t size, std::size_t maxBytes)
{
    engine::ReserveLargeBytes(text, std::min(2 * size, maxBytes + 2 * kHead) + 64 * 1024);
}

// The form's line breaks from the breaks as they came in the file.
void settleBreaks(std::size_t breaks, std::size_t lone, bool anyCr, DocumentText& document)
{
    const cyrillic::BreakStyle style = cyrillic::BreakStyleOf(breaks, lone, anyCr);
    document.form.breaks = cyrillic::BreaksFor(style, document.form.encoding);
    document.mixedBreaks = style == cyrillic::BreakStyle::Mixed;
}

// The line breaks of a text that holds them as in the file, counted once
// for the editor too.
void findBreaks(DocumentText& document)
{
    const std::string& text = document.text;
    // Told as it goes: a text of short lines takes a while.
    if (!engine::CountBreaks(text, document.count, ProgressWatch::Tell))
        throw Error(QCoreApplication::translate("files", "Stream read error"));
    // A CR can be only among lone breaks when every break is one.
    const bool allLone = document.count.breaks > 0 && document.count.missing == document.count.breaks;
    const bool anyCr = !allLone || std::memchr(text.data(), '\r', text.size()) != nullptr;
    settleBreaks(document.count.breaks, document.count.missing, anyCr, document);
}

// The text decoded from UTF-8 comes with its breaks CR LF already; the
// decoder counted them as they came.
void takeBreaks(const cyrillic::BreakTally& tally, DocumentText& document)
{
    document.count.breaks = tally.pairs + tally.loneLf + tally.loneCr;
    document.count.missing = 0;
    settleBreaks(document.count.breaks, tally.loneLf + tally.loneCr, tally.pairs + tally.loneCr > 0, document);
}

// The bytes of a UTF-8 file without its mark; false when a mark is wanted
// and missing.
bool withoutMark(Encoding encoding, std::string_view& bytes)
{
    if (encoding != Encoding::Utf8Bom)
        return true;
    const std::string_view mark = cyrillic::ByteOrderMark(encoding);
    if (bytes.substr(0, mark.size()) != mark)
        return false;
    bytes.remove_prefix(mark.size());
    return true;
}

// Decodes the bytes held whole in `encoding` into `document`; `bytes` are
// kept as they are unless the result is Exact.
Decoding decodeHeld(Encoding encoding, std::string& bytes, DocumentText& document)
{
    document.form.encoding = encoding;
    if (cyrillic::IsSingleByte(encoding)) {
        const Decoding result = cyrillic::DecodeInPlace(encoding, bytes);
        if (result == Decoding::Exact) {
            document.text = std::move(bytes);
            findBreaks(document);
        }
        return result;
    }
    std::string_view utf8 = bytes;
    if (!withoutMark(encoding, utf8))
        return Decoding::Invalid;
    std::string text;
    reserveForUtf8Text(text, utf8.size(), 2 * utf8.size());
    cyrillic::Utf8Decoder decoder;
    decoder.Decode(utf8, true, text);
    const Decoding result = resultOf(decoder.Loss());
    if (result == Decoding::Exact) {
        document.text = std::move(text);
        takeBreaks(decoder.Breaks(), document);
        std::string().swap(bytes); // the file's bytes are not needed any more
    }
    return result;
}

// A file that was not read in its form exactly: its bytes as they are.
void keepBytes(Encoding tried, Decoding failure, std::string bytes, DocumentText& document)
{
    document = DocumentText{};
    document.notDecoded = tried;
    document.failure = failure;
    document.text = std::move(bytes);
    findBreaks(document);
}

void requireCapacity(const DocumentText& document, std::size_t maxBytes)
{
    if (document.text.size() + document.count.missing > maxBytes)
        throw Error(CapacityMessage());
}

// The file read whole from its start, then decoded as DecodeDocument does.
DocumentText readWhole(detail::ReadFile& file, std::string bytes, std::optional<Encoding> encoding,
                       std::size_t limit)
{
    file.ReadRest(bytes, limit);
    return DecodeDocument(std::move(bytes), encoding);
}

// UTF-8 decoded piece by piece as it is read, after the head already read:
// the file is never held whole beside its text. When it turns out not to
// be UTF-8 exactly, it is read again whole, as any other file.
DocumentText readUtf8(detail::ReadFile& file, std::string head, bool whole, Encoding encoding,
                      std::optional<Encoding> asked, std::size_t maxBytes)
{
    DocumentText document;
    document.form.encoding = encoding;
    std::string_view bytes = head;
    bool decodes = withoutMark(encoding, bytes);
    std::string text;
    cyrillic::Utf8Decoder decoder;
    if (decodes) {
        reserveForUtf8Text(text, file.SizeWhenOpened(), maxBytes);
        const std::size_t used = decoder.Decode(bytes, whole, text);
        std::string piece;
        std::size_t carried = bytes.size() - used;
        if (!whole)
            piece.assign(bytes.substr(used)).resize(kPiece + 4);
        std::string().swap(head);
        for (bool last = whole; !last && decoder.Loss() == 0;) {
            if (text.size() > maxBytes)
                throw Error(CapacityMessage());
            const std::size_t read = file.Read(piece.data() + carried, kPiece);
            last = read < kPiece;
            const std::size_t size = carried + read;
            const std::size_t done = decoder.Decode(std::string_view(piece.data(), size), last, text);
            carried = size - done;
            std::memmove(piece.data(), piece.data() + done, carried);
        }
        decodes = decoder.Loss() == 0;
    }
    if (decodes) {
        document.text = std::move(text);
        takeBreaks(decoder.Breaks(), document);
        return document;
    }
    std::string().swap(text);
    std::string().swap(head);
    file.Rewind();
    std::string all;
    reserveForBytes(all, file.SizeWhenOpened());
    return readWhole(file, std::move(all), asked, maxBytes);
}

DocumentText readDocument(const QString& fileName, std::size_t maxBytes, std::optional<Encoding> asked)
{
    detail::ReadFile file(fileName);
    const std::size_t size = file.SizeWhenOpened();
    // No text within the capacity takes more than three bytes a character
    // in any form, but for a mark: the capacity applies to the text held.
    if (size / 3 > maxBytes + 1)
        throw Error(CapacityMessage());
    std::string bytes;
    if (size <= maxBytes)
        reserveForBytes(bytes, size);
    // A byte more than the file had, to find its end in the same read.
    const std::size_t wanted = std::min(size + 1, kHead);
    bytes.resize(wanted);
    bytes.resize(file.Read(bytes.data(), wanted));
    const bool whole = bytes.size() < wanted;

    std::optional<Encoding> encoding = asked;
    if (!encoding && (whole || cyrillic::DetectsFromHead(bytes)))
        encoding = cyrillic::DetectEncoding(bytes);
    if (encoding && isUtf8(*encoding))
        return readUtf8(file, std::move(bytes), whole, *encoding, asked, maxBytes);
    // A single-byte code page, or Russian found too far in to tell from
    // the head: the file is read whole (a UTF-8 one up to what its text
    // may take).
    const std::size_t limit = encoding ? maxBytes : 3 * maxBytes + 3;
    if (size > limit)
        throw Error(CapacityMessage());
    if (bytes.capacity() < size + 1)
        reserveForBytes(bytes, size);
    DocumentText document = readWhole(file, std::move(bytes), encoding, limit);
    return document;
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

bool encodingHasAll(Encoding encoding, const TextPieces& text)
{
    std::array<bool, 256> has{};
    for (int b = 0; b < 256; ++b)
        has[b] = cyrillic::EncodingHas(encoding, static_cast<unsigned char>(b));
    bool all = true;
    for (const std::string_view piece : text)
        for (const char c : piece)
            all &= has[static_cast<unsigned char>(c)];
    return all;
}

// The text encoded in its form as it is written, a slice at a time through
// one buffer: the file is never made whole in fresh pages beside the text,
// and each slice is written while the buffer is still in the cache.
class EncodedSlices : public ByteSlices {
public:
    EncodedSlices(const TextPieces& text, DocumentForm form) : m_text(text), m_form(form)
    {
        for (const std::string_view piece : text)
            m_total += piece.size();
        // Room for the most a slice of text can take (three bytes a
        // character in UTF-8), made once: its pages stay the process's.
        m_buffer.resize(cyrillic::ByteOrderMark(form.encoding).size() + cyrillic::EncodedRoom(form, kTextSlice));
    }
    void Rewind() override
    {
        m_piece = m_at = m_done = 0;
        m_begun = false;
    }
    std::string_view Next() override
    {
        std::size_t size = 0;
        if (!m_begun) {
            const std::string_view mark = cyrillic::ByteOrderMark(m_form.encoding);
            size = std::size_t(std::copy(mark.begin(), mark.end(), m_buffer.begin()) - m_buffer.begin());
        }
        m_begun = true;
        std::size_t taken = 0;
        while (taken < kTextSlice && m_piece < m_text.size()) {
            const std::string_view piece = m_text[m_piece].substr(m_at, kTextSlice - taken);
            // Lacking characters were refused before anything was written.
            size += cyrillic::EncodeInto(m_form, piece, m_buffer.data() + size);
            taken += piece.size();
            m_at += piece.size();
            if (m_at == m_text[m_piece].size()) {
                ++m_piece;
                m_at = 0;
            }
        }
        m_done += taken;
        return std::string_view(m_buffer.data(), size);
    }
    std::size_t Done() const override { return m_done; }
    std::size_t Total() const override { return m_total; }

private:
    // A slice of text, encoded, is at most three times as many bytes: well
    // under the progress watch's step.
    static constexpr std::size_t kTextSlice = std::size_t(1) << 20;

    const TextPieces& m_text;
    DocumentForm m_form;
    std::string m_buffer;
    std::size_t m_total = 0;
    std::size_t m_piece = 0; // the piece the next slice begins in
    std::size_t m_at = 0;    // and where in it
    std::size_t m_done = 0;  // bytes of text encoded
    bool m_begun = false;    // the mark has been given
};

} // namespace

DocumentText DecodeDocument(std::string bytes, std::optional<Encoding> encoding)
{
    DocumentText document;
    Encoding tried = encoding ? *encoding : cyrillic::DetectEncoding(bytes);
    Decoding result = decodeHeld(tried, bytes, document);
    if (result == Decoding::Invalid && !encoding) {
        // UTF-8 in its sample, but not throughout.
        tried = cyrillic::DetectEncoding(bytes, true);
        result = decodeHeld(tried, bytes, document);
    }
    if (result != Decoding::Exact)
        keepBytes(tried, result, std::move(bytes), document);
    return document;
}

namespace {

// The file read and its text within the capacity; a refusal names the
// file and the capacity, whichever step found the text too large.
DocumentText readWithin(const QString& fileName, qint64 maxBytes, std::optional<Encoding> encoding)
{
    const auto limit = static_cast<std::size_t>(maxBytes);
    try {
        DocumentText document = readDocument(fileName, limit, encoding);
        requireCapacity(document, limit);
        return document;
    } catch (const Error& error) {
        if (error.message() == CapacityMessage())
            detail::failOverCapacity(fileName, limit);
        throw;
    }
}

} // namespace

DocumentText ReadDocument(const QString& fileName, qint64 maxBytes)
{
    return readWithin(fileName, maxBytes, std::nullopt);
}

DocumentText ReadDocumentAs(const QString& fileName, qint64 maxBytes, Encoding encoding)
{
    return readWithin(fileName, maxBytes, encoding);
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
    if (cyrillic::IsSingleByte(form.encoding) && !encodingHasAll(form.encoding, text))
        refuseLacking(fileName, text, form.encoding);
    EncodedSlices bytes(text, form);
    WriteDocumentFile(fileName, bytes);
}

} // namespace files
