#pragma once
// The form of a document file: the encoding its bytes are in and the line
// breaks it uses. The text of the editor is always Windows-1251 with CR LF;
// reading decodes a file's bytes into that text and writing encodes it back.
// A file is decoded only when the way back gives its bytes exactly.
//
// Plain C++ on byte strings: no Qt, no I/O.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cyrillic {

// The values are stored (a journal keeps them): never renumber them.
enum class Encoding : unsigned char {
    Windows1251 = 0,
    Utf8 = 1,
    Utf8Bom = 2, // UTF-8 after a byte-order mark
    Koi8R = 3,
    Dos866 = 4,
    Iso88595 = 5,
    MacCyrillic = 6,
};
constexpr int kEncodingCount = 7;

// The values are stored (a journal keeps them): never renumber them.
enum class LineBreaks : unsigned char {
    CrLf = 0,
    Lf = 1,
};

struct DocumentForm {
    Encoding encoding = Encoding::Windows1251;
    LineBreaks breaks = LineBreaks::CrLf;
};
inline bool operator==(DocumentForm a, DocumentForm b) { return a.encoding == b.encoding && a.breaks == b.breaks; }
inline bool operator!=(DocumentForm a, DocumentForm b) { return !(a == b); }

// A form in two bytes, encoding then line breaks, for a header that stores
// it; nullopt for bytes that name no form.
struct StoredForm {
    unsigned char encoding;
    unsigned char breaks;
};
StoredForm StoreForm(DocumentForm form);
std::optional<DocumentForm> LoadForm(StoredForm stored);

// How decoding a file's bytes went.
enum class Decoding : unsigned char {
    Exact,   // the text encodes back to exactly these bytes
    Lacking, // well formed, but with characters Windows-1251 lacks
    Invalid, // not this encoding at all (malformed UTF-8, a BOM missing)
};

// Decodes the bytes into Windows-1251 text in `text` (its storage reused),
// line breaks as they are. For Utf8Bom the bytes begin with the mark, which
// is not part of the text. Only when the result is Exact does `text` hold
// the whole text; otherwise its content is unspecified.
Decoding DecodeBytes(Encoding encoding, std::string_view bytes, std::string& text);

// Whether decoding keeps the length (a single-byte code page), so that it
// can be done in place.
bool IsSingleByte(Encoding encoding);
// The single-byte decoding in place; `bytes` is unchanged unless Exact.
Decoding DecodeInPlace(Encoding encoding, std::string& bytes);

// Appends the Windows-1251 piece of text, whose line breaks are CR LF,
// encoded in the form (line breaks included) to `out`; the byte-order mark
// is not written here (see ByteOrderMark). Returns false, with `out`
// unspecified, when the encoding lacks a character of the piece.
bool AppendEncoded(DocumentForm form, std::string_view piece, std::string& out);
// The same written to `out`, which has room for EncodedRoom(form,
// piece.size()) bytes (it may overwrite a few past the result), for a
// caller that encodes slice after slice into one buffer. Characters the
// encoding lacks are left out: check with EncodingHas first. Returns how
// many bytes the encoded piece takes.
std::size_t EncodedRoom(DocumentForm form, std::size_t size);
std::size_t EncodeInto(DocumentForm form, std::string_view piece, char* out);
// The bytes a file in the encoding begins with: the mark of Utf8Bom, else
// none.
std::string_view ByteOrderMark(Encoding encoding);
// The encoded size of a piece, for one allocation.
std::size_t EncodedSize(DocumentForm form, std::string_view piece);

// Whether the encoding has the Windows-1251 character `byte`.
bool EncodingHas(Encoding encoding, unsigned char byte);

// Guesses the encoding of a file's bytes from a bounded sample, so that it
// takes the same short time on any size. Bytes holding a byte above 7F
// whose sample is valid UTF-8 are UTF-8 (Utf8Bom when they begin with the
// mark); the caller confirms that by decoding them, and on Invalid asks
// again with `notUtf8`. Anything else is read as Windows-1251 unless the
// text scorer of Repair finds that another single-byte code page reads
// clearly better as Russian.
Encoding DetectEncoding(std::string_view bytes, bool notUtf8 = false);

// Whether DetectEncoding of `head`, the first bytes of a longer file, is
// what it would be of the whole file: its sample lies inside the head.
bool DetectsFromHead(std::string_view head);

// The line breaks a file's bytes use.
enum class BreakStyle : unsigned char {
    None,  // no CR, no LF
    CrLf,  // every CR followed by LF, every LF after a CR
    Lf,    // LF only, no CR
    Mixed, // anything else: lone CRs, or CR LF beside lone LF
};
// The style from counts a caller has taken already: how many line breaks
// the bytes hold (a CR LF counting one), how many of them are a lone CR or
// LF, and whether any byte is a CR.
BreakStyle BreakStyleOf(std::size_t breaks, std::size_t lone, bool anyCr);

// The form's line breaks for a file of this break style and encoding: LF for
// LF files, and for a file without breaks in UTF-8; CR LF otherwise.
LineBreaks BreaksFor(BreakStyle style, Encoding encoding);

} // namespace cyrillic
