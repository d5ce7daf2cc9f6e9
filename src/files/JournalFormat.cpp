/*
 * Turns a journal's header, texts, edits and returns into checked byte records, and such bytes
 * back into a text and the edits that follow it. The writers join a frame, a payload and a check
 * made by Hasher, whole or in pieces, and both ways give the same bytes. Reading runs in stages:
 * recordAt() cuts out one checked record, stepFrom() gives it meaning, followReturns() drops the
 * edits that were gone back over, and Replay() applies the rest to a text.
 */
#include "JournalFormat.h"

#include <cstring>
#include <initializer_list>

namespace files::journal {

namespace {

// Part of the format: each record's check depends on it, so with another value the journals
// already on disk would no longer read.
constexpr uint64_t kPrime = 0x100000001b3ull;
constexpr size_t kFrame = 1 + 4;      // kind and length
constexpr size_t kCheck = 4;
// No record's payload is larger: a text of the editor's capacity and a
// little more for an edit's numbers.
constexpr uint64_t kMaxPayload = (uint64_t(1) << 30) + 64;

// Lowest byte first, whatever the machine's own order: 300 in 4 bytes is 2c 01 00 00. Bits above
// the given width are dropped without a word.
void putNumber(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

void putBytes(std::string& out, std::string_view bytes)
{
    putNumber(out, bytes.size(), 4);
    out.append(bytes);
}

// Reads from a record's payload; every read past its end fails, and so
// does everything after it.
class Cursor {
public:
    // Only a view is kept, so the bytes must outlive the cursor.
    explicit Cursor(std::string_view bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }
    uint64_t number(int bytes)
    {
        // A failed read gives 0, so a caller may read a whole row of fields and ask ok() once at
        // the end.
        if (!take(size_t(bytes)))
            return 0;
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= uint64_t(uint8_t(m_bytes[m_at - size_t(bytes) + size_t(i)])) << (8 * i);
        return value;
    }
    std::string_view bytes(size_t length)
    {
        if (!take(length))
            return {};
        return m_bytes.substr(m_at - length, length);
    }
    std::string_view rest() { return bytes(m_bytes.size() - m_at); }

private:
    // m_at never passes the end, so the subtraction cannot wrap, even for a huge length taken from
    // the input. A failed take leaves m_at where it was.
    bool take(size_t length)
    {
        if (!m_ok || m_bytes.size() - m_at < length)
            return m_ok = false;
        m_at += length;
        return true;
    }
    std::string_view m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

// The check of a record: its frame and payload, given in pieces.
uint32_t checkOf(std::initializer_list<std::string_view> pieces)
{
    Hasher hasher;
    for (const std::string_view piece : pieces)
        hasher.Add(piece);
    const uint64_t value = hasher.Value();
    // Both halves of the 64-bit hash are folded into the 32 bits that a record has room for.
    return uint32_t(value ^ (value >> 32));
}

std::string frameOf(RecordKind kind, uint64_t payloadLength)
{
    std::string frame(1, char(kind));
    putNumber(frame, payloadLength, 4);
    return frame;
}

std::string record(RecordKind kind, std::string_view payload)
{
    std::string out = frameOf(kind, payload.size());
    // Made before the payload is appended: `out` is still the frame alone here, and later the
    // payload would be hashed twice.
    const uint32_t check = checkOf({out, payload});
    out.append(payload);
    putNumber(out, check, 4);
    return out;
}

std::string editNumbers(uint64_t pos, uint64_t removed)
{
    std::string numbers;
    putNumber(numbers, pos, 8);
    putNumber(numbers, removed, 8);
    return numbers;
}

// The fields carry no marks of their own, so their order and widths must match HeaderRecord()
// exactly. A length that runs past the payload fails the cursor, and the one test at the end
// catches it.
std::optional<Header> headerFrom(std::string_view payload)
{
    Cursor cursor(payload);
    Header header;
    header.name = std::string(cursor.bytes(size_t(cursor.number(4))));
    header.host = std::string(cursor.bytes(size_t(cursor.number(4))));
    header.pid = uint32_t(cursor.number(4));
    const uint64_t hasBase = cursor.number(1);
    header.baseSize = cursor.number(8);
    header.baseSeconds = int64_t(cursor.number(8));
    header.baseNanoseconds = uint32_t(cursor.number(4));
    header.baseHash = cursor.number(8);
    if (!cursor.atEnd()) { // the form, in journals that keep it
        header.formEncoding = uint8_t(cursor.number(1));
        header.formBreaks = uint8_t(cursor.number(1));
    }
    // Bytes left over are refused as well as missing ones, and so is a flag other than 0 or 1.
    if (!cursor.ok() || !cursor.atEnd() || hasBase > 1)
        return std::nullopt;
    header.hasBase = hasBase == 1;
    return header;
}

// One whole record from the start of `bytes`, or none when it is cut short
// or fails its check.
struct Record {
    RecordKind kind;
    // Points into the bytes given to recordAt(), which must stay alive as long as it is used.
    std::string_view payload;
    size_t length; // of the whole record
};

std::optional<Record> recordAt(std::string_view bytes)
{
    if (bytes.size() < kFrame)
        return std::nullopt;
    Cursor frame(bytes.substr(0, kFrame));
    const auto kind = RecordKind(char(frame.number(1)));
    const uint64_t length = frame.number(4);
    // The limit comes first, so a damaged length is turned down before it is used. The sum is done
    // in 64 bits and cannot overflow.
    if (length > kMaxPayload || bytes.size() - kFrame < length + kCheck)
        return std::nullopt;
    const std::string_view payload = bytes.substr(kFrame, size_t(length));
    Cursor check(bytes.substr(kFrame + size_t(length), kCheck));
    if (uint32_t(check.number(4)) != checkOf({bytes.substr(0, kFrame), payload}))
        return std::nullopt;
    // The length leads to the next record: a payload of 3 bytes makes 5 + 3 + 4 = 12.
    return Record{kind, payload, kFrame + size_t(length) + kCheck};
}

// A record whose payload is `head` then `body`, without the body: the
// frame and head before it, the check after it.
void frameAround(RecordKind kind, std::string_view head, std::string_view body, std::string& prefix,
                 std::string& suffix)
{
    prefix = frameOf(kind, head.size() + body.size());
    prefix.append(head);
    // `prefix` already ends with the head, so only its first kFrame bytes are hashed as the frame.
    // The body is read for the check but never copied.
    suffix.clear();
    putNumber(suffix, checkOf({std::string_view(prefix).substr(0, kFrame), head, body}), 4);
}

} // namespace

// Four interleaved FNV-1a lanes: the same spread as one, without one long
// chain of multiplications through the whole text.
void Hasher::mixBlock(const char* block)
{
    for (int lane = 0; lane < 4; ++lane) {
        uint64_t word = 0;
        // Copied rather than read through a cast pointer, as the block may lie at any address in
        // the caller's text.
        std::memcpy(&word, block + 8 * lane, 8);
        const uint64_t mixed = (m_lanes[lane] ^ word) * kPrime;
        // A rotation left by 31 bits. Multiplication carries changes only upwards, so this brings
        // the high bits down to where the next multiplication can spread them.
        m_lanes[lane] = (mixed << 31) | (mixed >> 33);
    }
}

// The result depends on the bytes alone, not on how they were cut into pieces. Between calls
// m_pending stays below 32: with 10 bytes waiting, a piece of 40 gives 22 to complete the block
// and leaves 18 waiting.
void Hasher::Add(std::string_view bytes)
{
    if (bytes.empty()) // an empty view may hold no pointer at all
        return;
    m_count += bytes.size();
    const char* p = bytes.data();
    size_t left = bytes.size();
    if (m_pending > 0) {
        const size_t take = std::min(left, sizeof m_block - m_pending);
        std::memcpy(m_block + m_pending, p, take);
        m_pending += take;
        p += take;
        left -= take;
        if (m_pending < sizeof m_block)
            return;
        mixBlock(m_block);
        m_pending = 0;
    }
    // Whole blocks are mixed straight from the caller's bytes, without passing through m_block.
    for (; left >= sizeof m_block; p += sizeof m_block, left -= sizeof m_block)
        mixBlock(p);
    if (left > 0)
        std::memcpy(m_block, p, left);
    m_pending = left;
}

uint64_t Hasher::Value() const
{
    // The lanes are copied, so asking for the value changes nothing and more bytes may be added
    // afterwards.
    uint64_t lanes[4] = {m_lanes[0], m_lanes[1], m_lanes[2], m_lanes[3]};
    for (size_t i = 0; i < m_pending; ++i) {
        uint64_t& lane = lanes[i & 3];
        lane = (lane ^ uint8_t(m_block[i])) * kPrime;
    }
    // Starting from the count makes the length part of the hash, beside the bytes themselves.
    uint64_t value = m_count;
    for (const uint64_t lane : lanes)
        value = (value ^ lane) * kPrime ^ (lane >> 29);
    return value;
}

uint64_t HashOf(std::string_view bytes)
{
    Hasher hasher;
    hasher.Add(bytes);
    return hasher.Value();
}

std::string HeaderRecord(const Header& header)
{
    std::string payload;
    putBytes(payload, header.name);
    putBytes(payload, header.host);
    putNumber(payload, header.pid, 4);
    putNumber(payload, header.hasBase ? 1 : 0, 1);
    putNumber(payload, header.baseSize, 8);
    putNumber(payload, uint64_t(header.baseSeconds), 8);
    putNumber(payload, header.baseNanoseconds, 4);
    putNumber(payload, header.baseHash, 8);
    putNumber(payload, header.formEncoding, 1);
    putNumber(payload, header.formBreaks, 1);
    // The tag stands before the record and outside its check, so this belongs only at the very
    // start of a journal.
    return std::string(kTag) + record(RecordKind::Header, payload);
}

std::string TextRecord(std::string_view text)
{
    return record(RecordKind::Text, text);
}

std::string EditRecord(uint64_t pos, uint64_t removed, std::string_view inserted)
{
    std::string prefix, suffix;
    EditRecordFrame(pos, removed, inserted, prefix, suffix);
    return prefix + std::string(inserted) + suffix;
}

std::string ReturnRecord(uint64_t records)
{
    std::string payload;
    putNumber(payload, records, 8);
    return record(RecordKind::Return, payload);
}

void EditRecordFrame(uint64_t pos, uint64_t removed, std::string_view inserted, std::string& prefix,
                     std::string& suffix)
{
    frameAround(RecordKind::Edit, editNumbers(pos, removed), inserted, prefix, suffix);
}

void TextRecordFrame(std::string_view text, std::string& prefix, std::string& suffix)
{
    frameAround(RecordKind::Text, {}, text, prefix, suffix);
}

// The frame goes out before the bytes, so their total length must be known now. The pieces added
// later must come to exactly `length`, or a reader will look for the check in the wrong place.
PieceRecord::PieceRecord(RecordKind kind, std::string head, uint64_t length)
    : m_prefix(frameOf(kind, head.size() + length))
{
    m_prefix += head;
    m_check.Add(m_prefix);
}

PieceRecord PieceRecord::Text(uint64_t length)
{
    return PieceRecord(RecordKind::Text, std::string(), length);
}

PieceRecord PieceRecord::Edit(uint64_t pos, uint64_t removed, uint64_t insertedLength)
{
    return PieceRecord(RecordKind::Edit, editNumbers(pos, removed), insertedLength);
}

// The same check as checkOf() gives the frame, head and bytes in one go.
std::string PieceRecord::Suffix() const
{
    // Folded just as in checkOf(), since recordAt() compares with that one.
    const uint64_t value = m_check.Value();
    std::string suffix;
    putNumber(suffix, uint32_t(value ^ (value >> 32)), 4);
    return suffix;
}

uint64_t TextRecordSize(uint64_t textLength)
{
    return kFrame + textLength + kCheck;
}

uint64_t EditRecordSize(uint64_t insertedLength)
{
    // The 16 are the two 8-byte numbers before the inserted bytes: inserting 3 bytes takes 5 + 16
    // + 3 + 4 = 28.
    return kFrame + 16 + insertedLength + kCheck;
}

uint64_t ReturnRecordSize()
{
    return kFrame + 8 + kCheck;
}

std::optional<Header> ReadHeader(std::string_view bytes)
{
    // This must come before the next substr(), which throws when it starts past the end; input
    // shorter than the tag simply compares unequal here.
    if (bytes.substr(0, kTag.size()) != kTag)
        return std::nullopt;
    const std::optional<Record> first = recordAt(bytes.substr(kTag.size()));
    if (!first || first->kind != RecordKind::Header)
        return std::nullopt;
    return headerFrom(first->payload);
}

namespace {

// A record after the header, as read: a whole text, an edit, or a return
// to the text after the first `target` of them.
struct Step {
    RecordKind kind;
    std::optional<std::string> text;
    Edit edit;
    uint64_t target = 0;
};

// `index` is the record's own number, counted from 1 after the header. None means that the record
// makes no sense, which ends the reading in Read() even though its check was right.
std::optional<Step> stepFrom(const Record& record, uint64_t index)
{
    Step step{record.kind};
    Cursor cursor(record.payload);
    switch (record.kind) {
    case RecordKind::Text:
        step.text = std::string(record.payload);
        return step;
    case RecordKind::Edit:
        // Whether the position fits the text cannot be told here; Replay() tests that.
        step.edit.pos = cursor.number(8);
        step.edit.removed = cursor.number(8);
        step.edit.inserted = std::string(cursor.rest());
        break;
    case RecordKind::Return:
        step.target = cursor.number(8);
        // The third record may name 0, 1 or 2. As a target is always smaller than its record's
        // number, the walk in followReturns() must come to an end.
        if (!cursor.atEnd() || step.target >= index) // only back, to a point that was
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    if (!cursor.ok())
        return std::nullopt;
    return step;
}

// Walks back from the last step, jumping at each return to the point it
// names, until a whole text or the start: the edits passed on the way,
// in order, lead to the last text.
void followReturns(std::vector<Step>& steps, Contents& contents)
{
    std::vector<size_t> taken;
    // `at` counts the records still in force, so steps[at - 1] is the last of them. For edit A,
    // edit B, return to 1, edit C, it takes C at 4, jumps from 3 to 1, takes A and stops at 0: the
    // edits are A, C.
    for (size_t at = steps.size(); at > 0;) {
        Step& step = steps[at - 1];
        if (step.kind == RecordKind::Text) {
            contents.text = std::move(step.text);
            break;
        }
        if (step.kind == RecordKind::Return) {
            at = size_t(step.target);
            continue;
        }
        taken.push_back(at - 1);
        --at;
    }
    contents.edits.reserve(taken.size());
    // Taken from last to first, so turned round here. No step is visited twice, so each can be
    // moved from.
    for (auto index = taken.rbegin(); index != taken.rend(); ++index)
        contents.edits.push_back(std::move(steps[*index].edit));
}

} // namespace

Contents Read(std::string_view bytes)
{
    Contents contents;
    const std::optional<Header> header = ReadHeader(bytes);
    if (!header)
        return contents;
    contents.valid = true;
    contents.header = *header;
    // ReadHeader() has just read this same record, so it is there to be measured.
    size_t at = kTag.size() + recordAt(bytes.substr(kTag.size()))->length;
    contents.wholeBytes = at;
    std::vector<Step> steps;
    while (const std::optional<Record> next = recordAt(bytes.substr(at))) {
        std::optional<Step> step = stepFrom(*next, steps.size() + 1);
        if (!step)
            break;
        steps.push_back(std::move(*step));
        at += next->length;
        // Moves on only after the record was understood, so it marks the end of the last one kept.
        contents.wholeBytes = at;
    }
    followReturns(steps, contents);
    return contents;
}

size_t Replay(const Contents& contents, std::string& text)
{
    // Without a whole text, `text` stays as the caller filled it, with the base file's text.
    if (contents.text)
        text = *contents.text;
    size_t applied = 0;
    for (const Edit& edit : contents.edits) {
        // The position is tested first, so the subtraction cannot wrap; adding pos and removed
        // instead could overflow with numbers from a journal.
        if (edit.pos > text.size() || edit.removed > text.size() - edit.pos)
            break;
        text.replace(size_t(edit.pos), size_t(edit.removed), edit.inserted);
        ++applied;
    }
    // Fewer than contents.edits.size() means that the replay stopped early, with `text` as the
    // last fitting edit left it.
    return applied;
}

} // namespace files::journal
