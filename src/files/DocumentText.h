#pragma once
// Document files read and written through their form: the encoding and line
// breaks a file comes in are found on reading and the text decoded into
// Windows-1251 with CR LF; saving encodes it back in the document's form. A
// file is decoded only when its bytes survive the way there and back
// exactly; otherwise it is read as Windows-1251 bytes, as it always was,
// and the note says why.

#include "DocumentFile.h"
#include "engine/LineBreaks.h"
#include "text/forms.h"

#include <QString>
#include <optional>
#include <string>

namespace files {

struct DocumentText {
    // Windows-1251, line breaks as in the file, or already CR LF when it
    // was decoded from UTF-8: `count` tells what the editor's CR LF rule
    // makes of them (nothing missing then).
    std::string text;
    engine::BreakCount count;
    cyrillic::DocumentForm form;
    // The encoding the file seemed to be in when it did not decode in it
    // exactly, and how it failed; the text is then the file's bytes.
    std::optional<cyrillic::Encoding> notDecoded;
    cyrillic::Decoding failure = cyrillic::Decoding::Exact;
    // The file had lone CRs or LFs beside CR LF, which become CR LF.
    bool mixedBreaks = false;
};

// Reads the file and finds its form. Raises what ReadDocumentFile raises,
// and "Text exceeds memo capacity" when the text with its breaks made CR LF
// holds more than maxBytes.
DocumentText ReadDocument(const QString& fileName, qint64 maxBytes);
// The same in the encoding given, for when the guess was wrong.
DocumentText ReadDocumentAs(const QString& fileName, qint64 maxBytes, cyrillic::Encoding encoding);

// The same for bytes already read: what ReadDocument does after reading.
DocumentText DecodeDocument(std::string bytes, std::optional<cyrillic::Encoding> encoding);

// What the status bar says of a file not read in its form exactly
// ("UTF-8 with characters Windows-1251 lacks: opened as bytes, saved
// unchanged."); empty when it was.
QString ReadNote(const DocumentText& document);

// The encoding's name in menus and messages ("Windows-1251", "UTF-8 with BOM").
QString EncodingName(cyrillic::Encoding encoding);

// Writes the text, whose line breaks are CR LF, encoded in the form, as
// WriteDocumentFile writes. When the encoding lacks characters of the text,
// raises Error naming them before anything is written.
void WriteDocument(const QString& fileName, const TextPieces& text, cyrillic::DocumentForm form);

} // namespace files
