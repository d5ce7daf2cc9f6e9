#include "TextBuffer.h"

#include "LargeBytes.h"
#include "LineBreaks.h"

#include <cassert>
#include <cstring>

namespace engine {

namespace {

// Typed bytes go into blocks of this size, so that typing never copies
// what was typed before.
constexpr size_t kAppendBlock = 1024 * 1024;
// Bytes inserted at once beyond this size get a store of their own.
constexpr size_t kOwnStore = 64 * 1024;
// Neighbouring pieces all smaller than this are copied into one after an
// edit, which keeps the table short through a session of scattered edits.
constexpr size_t kSmallPiece = 4 * 1024;

} // namespace

TextBuffer::TextBuffer() = default;
TextBuffer::~TextBuffer() = default;
TextBuffer::TextBuffer(TextBuffer&&) noexcept = default;
TextBuffer& TextBuffer::operator=(TextBuffer&&) noexcept = default;

void TextBuffer::Load(std::string bytes)
{
    // The old text goes first, so that two texts are never held at once.
    m_pieces.clear();
    m_append.reset();
    const BreakCount count = CountBreaks(bytes);
    NormalizeBreaksInPlace(bytes, count, 0);
    LoadNormalized(std::move(bytes), count.breaks);
}

void TextBuffer::LoadNormalized(std::string bytes, size_t breaks)
{
    LoadNormalized(std::move(bytes), breaks, nullptr);
}

bool TextBuffer::LoadNormalized(std::string bytes, size_t breaks, const std::function<bool(size_t, size_t)>& steps)
{
    assert(FollowsBreakRule(bytes));
    m_pieces.clear();
    m_append.reset();
    auto store = std::make_shared<Store>();
    store->bytes = std::move(bytes);
    store->breaks.Reserve(breaks);
    const std::string_view held = store->bytes;
    for (size_t at = 0; at < held.size();) {
        const size_t end = std::min(held.size(), at + StepBytes);
        store->breaks.AddRange(held, at, end);
        at = end;
        if (steps && !steps(at, held.size())) {
            setWhole(std::make_shared<Store>());
            return false;
        }
    }
    setWhole(std::move(store));
    return true;
}

void TextBuffer::setWhole(std::shared_ptr<Store> store)
{
    m_pieces.clear();
    if (!store->bytes.empty())
        m_pieces.push_back(makePiece(store, 0, store->bytes.size()));
    m_hint = 0;
    updateFrom(0);
}

char TextBuffer::At(size_t pos) const
{
    assert(pos < m_size);
    const size_t i = pieceAt(pos);
    const Piece& piece = m_pieces[i];
    return piece.store->bytes[piece.start + (pos - m_starts[i])];
}

void TextBuffer::CopyTo(size_t pos, size_t length, char* out) const
{
    ForEachPiece(pos, length, [&out](std::string_view bytes) {
        std::memcpy(out, bytes.data(), bytes.size());
        out += bytes.size();
        return true;
    });
}

std::string TextBuffer::Copy(size_t pos, size_t length) const
{
    if (pos >= m_size)
        return {};
    std::string out(std::min(length, m_size - pos), '\0');
    CopyTo(pos, out.size(), &out[0]);
    return out;
}

bool TextBuffer::Holds(size_t pos, std::string_view bytes) const
{
    if (pos > m_size || bytes.size() > m_size - pos)
        return false;
    bool same = true;
    ForEachPiece(pos, bytes.size(), [&](std::string_view piece) {
        same = std::memcmp(piece.data(), bytes.data(), piece.size()) == 0;
        bytes.remove_prefix(piece.size());
        return same;
    });
    return same;
}

std::vector<std::string_view> TextBuffer::Pieces() const
{
    std::vector<std::string_view> pieces;
    pieces.reserve(m_pieces.size());
    for (const Piece& piece : m_pieces)
        pieces.push_back(bytesOf(piece));
    return pieces;
}

std::string_view TextBuffer::PieceAt(size_t pos, size_t& pieceStart) const
{
    assert(pos < m_size);
    const size_t i = pieceAt(pos);
    pieceStart = m_starts[i];
    return bytesOf(m_pieces[i]);
}

std::string_view TextBuffer::Contiguous()
{
    if (m_pieces.size() > 1)
        setWhole(joinedStore());
    return m_pieces.empty() ? std::string_view() : bytesOf(m_pieces.front());
}

std::shared_ptr<TextBuffer::Store> TextBuffer::joinedStore() const
{
    auto store = std::make_shared<Store>();
    ReserveLargeBytes(store->bytes, m_size);
    store->bytes.resize(m_size);
    CopyTo(0, m_size, store->bytes.data());
    store->breaks.Reserve(m_breakCount);
    store->indexFrom(0);
    return store;
}

TextBuffer TextBuffer::Joined() const
{
    TextBuffer joined;
    if (m_size != 0)
        joined.setWhole(joinedStore());
    return joined;
}

std::string TextBuffer::Take()
{
    std::string text;
    if (m_pieces.size() == 1 && m_pieces.front().store.use_count() == 1 && m_pieces.front().store != m_append
        && m_pieces.front().start == 0) {
        // The text is one store of its own: give its string away as it is.
        text = std::move(m_pieces.front().store->bytes);
        text.resize(m_size);
    } else {
        text = Copy(0, m_size);
    }
    Load(std::string());
    return text;
}

TextBuffer TextBuffer::Snapshot() const
{
    TextBuffer copy;
    copy.m_pieces = m_pieces;
    copy.m_starts = m_starts;
    copy.m_breaksBefore = m_breaksBefore;
    copy.m_size = m_size;
    copy.m_breakCount = m_breakCount;
    // Typing into the copy starts a block of its own.
    return copy;
}

bool TextBuffer::sharedElsewhere(const std::shared_ptr<Store>& store) const
{
    long here = store == m_append ? 1 : 0;
    for (const Piece& piece : m_pieces)
        here += piece.store == store ? 1 : 0;
    return store.use_count() > here;
}

// The line index stays valid only while the caller keeps every CR and LF
// where it is; the code page tables map both to themselves. Bytes a
// snapshot shares are copied before they are written.
char* TextBuffer::MutableSpan(size_t pos, size_t length)
{
    assert(pos <= m_size && length <= m_size - pos);
    if (length == 0)
        return nullptr;
    size_t i = pieceAt(pos);
    if (pos + length > m_starts[i] + m_pieces[i].length || sharedElsewhere(m_pieces[i].store)) {
        // The span lies across pieces, or in bytes a snapshot holds too: its
        // bytes become one piece of their own.
        const std::string joined = Copy(pos, length);
        const size_t first = splitAt(pos);
        const size_t last = splitAt(pos + length);
        const Piece piece = appendBytes(joined);
        m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first), m_pieces.begin() + std::ptrdiff_t(last));
        m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(first), piece);
        updateFrom(first);
        i = first;
    }
    Piece& piece = m_pieces[i];
    return &piece.store->bytes[piece.start + (pos - m_starts[i])];
}

void TextBuffer::Replace(size_t pos, size_t length, std::string_view bytes)
{
    assert(pos <= m_size && length <= m_size - pos);
    assert(!InsideBreak(pos) && !InsideBreak(pos + length));
    if (length == 0 && bytes.empty())
        return;
    if (length == 0 && pos > 0) {
        // Typing on: the piece before the caret grows, nothing else moves.
        const size_t before = pieceAt(pos - 1);
        if (m_starts[before] + m_pieces[before].length == pos && extendsAppendBlock(before, bytes.size())) {
            extendPiece(before, bytes);
            return;
        }
    }
    // The new bytes are stored before any piece goes, since they may be the
    // text's own bytes (a duplicated line, say).
    Piece inserted;
    if (!bytes.empty())
        inserted = appendBytes(bytes);
    const size_t first = splitAt(pos);
    const size_t last = splitAt(pos + length);
    m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first), m_pieces.begin() + std::ptrdiff_t(last));
    if (!bytes.empty())
        m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(first), std::move(inserted));
    updateFrom(first);
    mergeSmallAround(first);
}

size_t TextBuffer::LineStart(size_t line) const
{
    assert(line < LineCount());
    if (line == 0)
        return 0;
    // The piece holding the line's break: the last one with fewer breaks
    // before it than the break's number.
    const size_t index = line - 1;
    const size_t i = size_t(std::upper_bound(m_breaksBefore.begin(), m_breaksBefore.end(), index)
                            - m_breaksBefore.begin()) - 1;
    const Piece& piece = m_pieces[i];
    const size_t cr = piece.store->breaks.Nth(piece.store->bytes, piece.firstBreak + (index - m_breaksBefore[i]), &m_nearByLine);
    return m_starts[i] + (cr - piece.start) + 2;
}

size_t TextBuffer::LineEnd(size_t line) const
{
    assert(line < LineCount());
    return line < m_breakCount ? LineStart(line + 1) - 2 : m_size;
}

size_t TextBuffer::LineOf(size_t pos) const
{
    // A line starts two bytes past the CR before it, so pos lies on the line
    // after every break whose CR is at most pos - 2.
    return pos < 2 ? 0 : breaksBefore(pos - 1);
}

size_t TextBuffer::breaksBefore(size_t pos) const
{
    if (pos >= m_size)
        return m_breakCount;
    const size_t i = pieceAt(pos);
    const Piece& piece = m_pieces[i];
    const size_t inStore = piece.start + (pos - m_starts[i]);
    return m_breaksBefore[i] + (piece.store->breaks.CountBefore(piece.store->bytes, inStore, &m_nearByOffset) - piece.firstBreak);
}

std::string_view TextBuffer::bytesOf(const Piece& piece) const
{
    return std::string_view(piece.store->bytes.data() + piece.start, piece.length);
}

size_t TextBuffer::pieceAt(size_t pos) const
{
    if (pos >= m_size)
        return m_pieces.size();
    // Walks go piece by piece: the last piece or the next one usually holds pos.
    for (size_t i = m_hint; i < m_pieces.size() && i <= m_hint + 1; ++i) {
        if (pos - m_starts[i] < m_pieces[i].length) {
            m_hint = i;
            return i;
        }
    }
    m_hint = size_t(std::upper_bound(m_starts.begin(), m_starts.end(), pos) - m_starts.begin()) - 1;
    return m_hint;
}

size_t TextBuffer::splitAt(size_t pos)
{
    if (pos >= m_size)
        return m_pieces.size();
    const size_t i = pieceAt(pos);
    const size_t offset = pos - m_starts[i];
    if (offset == 0)
        return i;
    const Piece whole = m_pieces[i];
    m_pieces[i] = makePiece(whole.store, whole.start, offset);
    Piece right = makePiece(whole.store, whole.start + offset, whole.length - offset);
    m_starts.insert(m_starts.begin() + std::ptrdiff_t(i + 1), pos);
    m_breaksBefore.insert(m_breaksBefore.begin() + std::ptrdiff_t(i + 1), m_breaksBefore[i] + m_pieces[i].breaks);
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(i + 1), std::move(right));
    return i + 1;
}

TextBuffer::Piece TextBuffer::makePiece(const std::shared_ptr<Store>& store, size_t start, size_t length) const
{
    Piece piece;
    piece.store = store;
    piece.start = start;
    piece.length = length;
    piece.firstBreak = store->breaks.CountBefore(store->bytes, start);
    piece.breaks = store->breaks.CountBefore(store->bytes, start + length) - piece.firstBreak;
    return piece;
}

TextBuffer::Piece TextBuffer::appendBytes(std::string_view bytes)
{
    if (bytes.size() > kOwnStore) {
        auto store = std::make_shared<Store>();
        ReserveLargeBytes(store->bytes, bytes.size());
        store->bytes.assign(bytes.data(), bytes.size());
        store->indexFrom(0);
        return makePiece(store, 0, bytes.size());
    }
    if (!m_append || m_append->bytes.capacity() - m_append->bytes.size() < bytes.size()) {
        // A fresh block; the old one lives on in the pieces that use it.
        m_append = std::make_shared<Store>();
        m_append->bytes.reserve(kAppendBlock);
    }
    // Within the reserved block, appending never moves what is stored.
    const size_t at = m_append->bytes.size();
    m_append->bytes.append(bytes.data(), bytes.size());
    m_append->indexFrom(at);
    return makePiece(m_append, at, bytes.size());
}

bool TextBuffer::extendsAppendBlock(size_t index, size_t length) const
{
    const Piece& piece = m_pieces[index];
    return m_append && piece.store == m_append && piece.start + piece.length == m_append->bytes.size()
        && length <= kOwnStore && m_append->bytes.capacity() - m_append->bytes.size() >= length;
}

void TextBuffer::extendPiece(size_t index, std::string_view bytes)
{
    Piece& piece = m_pieces[index];
    const size_t at = m_append->bytes.size();
    m_append->bytes.append(bytes.data(), bytes.size());
    m_append->indexFrom(at);
    piece.length += bytes.size();
    piece.breaks = m_append->breaks.Count() - piece.firstBreak;
    updateFrom(index + 1);
}

void TextBuffer::mergeSmallAround(size_t index)
{
    const size_t count = m_pieces.size();
    if (count < 2)
        return;
    const auto small = [this](size_t i) { return m_pieces[i].length < kSmallPiece; };
    size_t first = std::min(index, count - 1);
    size_t last = first + 1;
    if (!small(first))
        return;
    if (first > 0 && small(first - 1))
        --first;
    if (last < count && small(last))
        ++last;
    if (last - first < 2)
        return;
    const std::string joined = Copy(m_starts[first], m_starts[last - 1] + m_pieces[last - 1].length - m_starts[first]);
    Piece piece = appendBytes(joined);
    m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first), m_pieces.begin() + std::ptrdiff_t(last));
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(first), std::move(piece));
    updateFrom(first);
}

void TextBuffer::updateFrom(size_t index)
{
    const size_t count = m_pieces.size();
    m_starts.resize(count);
    m_breaksBefore.resize(count);
    size_t start = 0;
    size_t breaks = 0;
    if (index > 0 && index <= count) {
        start = m_starts[index - 1] + m_pieces[index - 1].length;
        breaks = m_breaksBefore[index - 1] + m_pieces[index - 1].breaks;
    } else {
        index = 0;
    }
    for (size_t i = index; i < count; ++i) {
        m_starts[i] = start;
        m_breaksBefore[i] = breaks;
        start += m_pieces[i].length;
        breaks += m_pieces[i].breaks;
    }
    m_size = start;
    m_breakCount = breaks;
    m_nearByLine.Forget(); // a store they name may have gone
    m_nearByOffset.Forget();
    if (m_hint >= count)
        m_hint = 0;
}

} // namespace engine
