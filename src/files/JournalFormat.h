#pragma once
// The recovery journal's bytes: what a journal of unsaved edits holds and
// how it is read back. No files here, only bytes, so that any input can be
// read safely.
//
// A journal is a fixed opening tag followed by records. Each record is its
// kind (one byte), its payload's length (4 bytes), the payload and a check
// of the three (4 bytes); numbers are little-endian. The first record
// describes the document; the others are a whole text, an edit, or a return
// to the text as it was after an earlier record (an undo or redo of a large
// step, which need not write that text again). A reader
// keeps every record up to the first that is cut short, fails its check or
// makes no sense: what comes after a damaged record is never guessed at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files::journal {

inline constexpr std::string_view kTag = "TALVEXJ1";

// A hash of bytes that can be fed in pieces: the identity of a document's
// text and the check of every record.
class Hasher {
public:
    void Add(std::string_view bytes);
    uint64_t Value() const;

private:
    // Four lanes of eight bytes each take a block of 32 bytes at a time, so
    // that a gigabyte is hashed at the speed memory is read; the bytes of a
    // block not yet whole wait in m_block.
    void mixBlock(const char* block);
    uint64_t m_lanes[4] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull, 0x9e3779b97f4a7c15ull, 0x7f4a7c159e3779b9ull};
    uint64_t m_count = 0;
    char m_block[32] = {};
    size_t m_pending = 0;
};
uint64_t HashOf(std::string_view bytes);

// The document a journal belongs to, and which process keeps it.
struct Header {
    std::string name;          // the document's file name as bytes; empty for an unnamed one
    std::string host;          // where the keeping process runs
    uint32_t pid = 0;
    // The file the edits apply to, as it was when the journal began.
    bool hasBase = false;
    uint64_t baseSize = 0;     // of the file on disk
    int64_t baseSeconds = 0;   // its modification time
    uint32_t baseNanoseconds = 0;
    uint64_t baseHash = 0;     // HashOf the text as read from it
    // The document's form, as cyrillic::StoreForm gives it: what a recovered
    // document is saved in. A journal written before forms were kept has
    // none, which reads as 0, 0: Windows-1251 with CR LF.
    uint8_t formEncoding = 0;
    uint8_t formBreaks = 0;
};

struct Edit {
    uint64_t pos = 0;
    uint64_t removed = 0;
    std::string inserted;
};

enum class RecordKind : char { Header = 'H', Text = 'T', Edit = 'E', Return = 'R' };

// Whole records, ready to be appended to a journal.
std::string HeaderRecord(const Header& header);
std::string TextRecord(std::string_view text);
std::string EditRecord(uint64_t pos, uint64_t removed, std::string_view inserted);
// The text is again what it was after the first `records` records that
// followed the header (0: the base file's text, or the empty text).
std::string ReturnRecord(uint64_t records);
// The same records in three pieces, so that a large text or insertion need
// not be copied: prefix, the bytes themselves, suffix.
void EditRecordFrame(uint64_t pos, uint64_t removed, std::string_view inserted, std::string& prefix,
                     std::string& suffix);
void TextRecordFrame(std::string_view text, std::string& prefix, std::string& suffix);
// A text or edit record whose bytes come in pieces, for a text that is not
// held in one place: its prefix (frame, and an edit's numbers) goes first,
// then each piece of the bytes, fed here as well, then its suffix.
class PieceRecord {
public:
    static PieceRecord Text(uint64_t length);
    static PieceRecord Edit(uint64_t pos, uint64_t removed, uint64_t insertedLength);
    const std::string& Prefix() const { return m_prefix; }
    void Add(std::string_view piece) { m_check.Add(piece); }
    std::string Suffix() const;

private:
    PieceRecord(RecordKind kind, std::string head, uint64_t length);
    std::string m_prefix;
    Hasher m_check;
};

// The bytes such a record takes in a journal.
uint64_t TextRecordSize(uint64_t textLength);
uint64_t EditRecordSize(uint64_t insertedLength);
uint64_t ReturnRecordSize();

// What a journal holds, up to its last whole record.
struct Contents {
    bool valid = false;              // the tag and the header were whole
    Header header;
    // The whole text at some point: the edits after it apply to it, and
    // the base file is not needed. Only the last one the returns lead
    // through counts.
    std::optional<std::string> text;
    // Those after it (or after the base) that lead to the last text, with
    // returns followed: an edit that a return went back before is not here.
    std::vector<Edit> edits;
    size_t wholeBytes = 0;           // how many bytes of the input were read as whole records
};

Contents Read(std::string_view bytes);
// The header alone, from the start of a journal (for finding one).
std::optional<Header> ReadHeader(std::string_view bytes);

// The text the journal leads to, from `base` (the base file's text) when it
// holds no whole text itself. Edits that do not fit the text end the
// replay: nothing after them is applied. Tells how many edits applied.
size_t Replay(const Contents& contents, std::string& text);

} // namespace files::journal
