// The text buffer and its line index against a plain byte-string model.

#include "engine/LineBreaks.h"
#include "engine/TextBuffer.h"

#include "DocumentRule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using engine::TextBuffer;

namespace {

// The model's lines: each starts just past a CR LF.
std::vector<size_t> lineStartsOf(const std::string& text)
{
    std::vector<size_t> starts{ 0 };
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            starts.push_back(i + 2);
    return starts;
}

// The last line starting at or before pos: an offset between CR and LF is
// still short of the next line's start, so it stays on the line the break ends.
size_t lineOfModel(const std::vector<size_t>& starts, size_t pos)
{
    return size_t(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

bool insideBreakModel(const std::string& text, size_t pos)
{
    return pos > 0 && pos < text.size() && text[pos - 1] == '\r' && text[pos] == '\n';
}

std::string wholeText(const TextBuffer& buffer)
{
    std::string text;
    for (const std::string_view piece : buffer.Pieces())
        text += piece;
    return text;
}

class Random {
public:
    explicit Random(unsigned startValue)
        : m_engine(startValue)
    {
    }
    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_engine); }
    bool chance(unsigned percent) { return below(100) < percent; }

    // Text that follows the line break rule: letters, CR LF pairs, Cyrillic
    // letters and any other byte but CR and LF.
    std::string normalizedSnippet(size_t tokens)
    {
        std::string out;
        for (size_t i = 0; i < tokens; ++i) {
            switch (below(4)) {
            case 0: out += char('a' + below(26)); break;
            case 1: out += "\r\n"; break;
            case 2: out += char(0xC0 + below(64)); break;
            default: {
                char c;
                do
                    c = char(below(256));
                while (c == '\r' || c == '\n');
                out += c;
            }
            }
        }
        return out;
    }

    // Raw file bytes: lone CRs and LFs and every pairing of them.
    std::string rawBytes(size_t length)
    {
        static const char kPool[] = { 'a', 'b', '\r', '\n', char(0xE0), char(0xFF), '\0', ' ' };
        std::string out;
        for (size_t i = 0; i < length; ++i)
            out += kPool[below(sizeof kPool)];
        return out;
    }

    // An offset of `text` that is not inside a line break.
    size_t validPos(const std::string& text)
    {
        size_t pos = below(text.size() + 1);
        return insideBreakModel(text, pos) ? pos - 1 : pos;
    }

private:
    std::mt19937 m_engine;
};

void expectLinesMatch(const TextBuffer& buffer, const std::string& model, Random& random)
{
    const std::vector<size_t> starts = lineStartsOf(model);
    ASSERT_EQ(buffer.LineCount(), starts.size());
    // Every line of small texts, a sample (with both ends) of large ones.
    const bool every = starts.size() <= 2000;
    for (size_t n = 0; n < (every ? starts.size() : 300); ++n) {
        const size_t line = every ? n : (n == 0 ? 0 : n == 1 ? starts.size() - 1 : random.below(starts.size()));
        const size_t end = line + 1 < starts.size() ? starts[line + 1] - 2 : model.size();
        ASSERT_EQ(buffer.LineStart(line), starts[line]) << "line " << line;
        ASSERT_EQ(buffer.LineEnd(line), end) << "line " << line;
        ASSERT_EQ(buffer.LineLength(line), end - starts[line]) << "line " << line;
    }
    const bool allOffsets = model.size() <= 300;
    for (size_t n = 0; n < (allOffsets ? model.size() + 1 : 200); ++n) {
        const size_t pos = allOffsets ? n : random.below(model.size() + 1);
        ASSERT_EQ(buffer.LineOf(pos), lineOfModel(starts, pos)) << "offset " << pos;
        ASSERT_EQ(buffer.InsideBreak(pos), insideBreakModel(model, pos)) << "offset " << pos;
    }
}

void expectBytesMatch(const TextBuffer& buffer, const std::string& model, Random& random)
{
    ASSERT_EQ(buffer.Size(), model.size());
    ASSERT_EQ(buffer.Empty(), model.empty());
    ASSERT_EQ(wholeText(buffer), model);
    ASSERT_EQ(buffer.Copy(0, model.size()), model);

    const size_t pos = random.below(model.size() + 2); // now and then past the end
    const size_t length = random.below(64);
    const std::string expected = pos < model.size() ? model.substr(pos, length) : std::string();
    EXPECT_EQ(buffer.Copy(pos, length), expected) << pos << "+" << length;
    if (pos < model.size()) {
        EXPECT_EQ(buffer.At(pos), model[pos]);
    }

    if (pos <= model.size()) {
        EXPECT_TRUE(buffer.Holds(pos, expected));
        if (!expected.empty()) {
            std::string altered = expected;
            altered[random.below(altered.size())] ^= 0x20;
            EXPECT_FALSE(buffer.Holds(pos, altered));
        }
    }
    EXPECT_FALSE(buffer.Holds(model.size(), "x")); // runs past the end
}

void expectMatchesModel(const TextBuffer& buffer, const std::string& model, Random& random)
{
    expectBytesMatch(buffer, model, random);
    expectLinesMatch(buffer, model, random);
}

// Swaps the case of Latin letters: same length, CR and LF untouched, as a
// code page table would.
char swapLatinCase(char c)
{
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? char(c ^ 0x20) : c;
}

// One random step on both the buffer and the model.
void randomStep(TextBuffer& buffer, std::string& model, Random& random, size_t sizeLimit)
{
    const size_t choice = random.below(100);
    if (choice < 2) {
        const std::string raw = random.rawBytes(random.below(400));
        buffer.Load(raw);
        model = testsupport::documentText(raw);
    } else if (choice < 4) {
        ASSERT_EQ(buffer.Contiguous(), model);
    } else if (choice < 7) {
        const size_t pos = random.below(model.size() + 1);
        const size_t length = random.below(model.size() - pos + 1);
        char* span = buffer.MutableSpan(pos, length);
        std::transform(span, span + length, span, swapLatinCase);
        std::transform(model.begin() + pos, model.begin() + pos + length, model.begin() + pos, swapLatinCase);
    } else {
        const size_t pos = random.validPos(model);
        // Shrink big texts back down; otherwise short spans as in typing.
        const size_t reach = model.size() > sizeLimit ? model.size() - pos : std::min<size_t>(model.size() - pos, 24);
        size_t end = pos + random.below(reach + 1);
        if (insideBreakModel(model, end))
            ++end;
        const std::string bytes = random.normalizedSnippet(random.chance(5) ? random.below(300) : random.below(8));
        buffer.Replace(pos, end - pos, bytes);
        model.replace(pos, end - pos, bytes);
    }
}

} // namespace

TEST(TextBuffer, EmptyBufferHasOneEmptyLine)
{
    TextBuffer buffer;
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_TRUE(buffer.Empty());
    EXPECT_EQ(buffer.LineCount(), 1u);
    EXPECT_EQ(buffer.LineStart(0), 0u);
    EXPECT_EQ(buffer.LineEnd(0), 0u);
    EXPECT_EQ(buffer.LineOf(0), 0u);
    EXPECT_EQ(buffer.Copy(0, 10), "");
    EXPECT_TRUE(buffer.Holds(0, ""));
    EXPECT_FALSE(buffer.Holds(0, "a"));
    EXPECT_EQ(buffer.Contiguous(), "");
    EXPECT_FALSE(buffer.InsideBreak(0));
}

TEST(TextBuffer, OffsetInsideBreakBelongsToTheLineItEnds)
{
    TextBuffer buffer;
    buffer.Load("ab\r\ncd\r\n");
    ASSERT_EQ(buffer.LineCount(), 3u);
    const size_t expectedLine[] = { 0, 0, 0, 0, 1, 1, 1, 1, 2 };
    for (size_t pos = 0; pos <= buffer.Size(); ++pos)
        EXPECT_EQ(buffer.LineOf(pos), expectedLine[pos]) << "offset " << pos;
    EXPECT_EQ(buffer.LineEnd(0), 2u);
    EXPECT_EQ(buffer.LineStart(1), 4u);
    EXPECT_EQ(buffer.LineEnd(1), 6u);
    EXPECT_EQ(buffer.LineStart(2), 8u);
    EXPECT_EQ(buffer.LineEnd(2), 8u);
    EXPECT_TRUE(buffer.InsideBreak(3));
    EXPECT_TRUE(buffer.InsideBreak(7));
    EXPECT_FALSE(buffer.InsideBreak(2));
    EXPECT_FALSE(buffer.InsideBreak(4));
    EXPECT_FALSE(buffer.InsideBreak(8));
}

// The line index is built in blocks of 64 bytes: breaks at the edges of a
// block, several in one, none for many blocks, and a tail shorter than a
// block are all found where the model finds them.
TEST(TextBuffer, LineIndexFindsEveryBreakWhereverItFallsInABlock)
{
    const auto lineOf = [](size_t length) { return std::string(length, 'x') + "\r\n"; };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a break first", "\r\nabc"},
        {"breaks across the first block's edge", lineOf(62) + lineOf(62)},
        {"a CR last in a block, its LF first in the next", lineOf(63) + "tail"},
        {"a CR first in the second block", lineOf(64) + "tail"},
        {"a block of nothing but breaks", std::string(32 * 2, '\r').replace(0, 64, [] {
             std::string pairs;
             for (int i = 0; i < 32; ++i)
                 pairs += "\r\n";
             return pairs;
         }())},
        {"a line over many blocks", lineOf(1000) + lineOf(5) + lineOf(1000)},
        {"no break, longer than a block", std::string(200, 'y')},
        {"a break in the tail after whole blocks", std::string(128, 'z') + "ab\r\nc"},
        {"bytes above 127 beside the breaks", lineOf(60) + "\xE0\xFF\r\n\x80" + lineOf(70)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextBuffer buffer;
        buffer.Load(c.text);
        const std::vector<size_t> starts = lineStartsOf(c.text);
        ASSERT_EQ(buffer.LineCount(), starts.size());
        for (size_t line = 0; line < starts.size(); ++line)
            EXPECT_EQ(buffer.LineStart(line), starts[line]) << "line " << line;
    }
}

TEST(TextBuffer, ReplaceMovesLinesAfterTheEdit)
{
    TextBuffer buffer;
    buffer.Load("one\r\ntwo\r\nthree");
    buffer.Replace(3, 2, "");             // join the first two lines
    EXPECT_EQ(buffer.Contiguous(), "onetwo\r\nthree");
    EXPECT_EQ(buffer.LineCount(), 2u);
    EXPECT_EQ(buffer.LineStart(1), 8u);
    buffer.Replace(0, 0, "zero\r\n\r\n"); // two lines in front
    EXPECT_EQ(buffer.LineCount(), 4u);
    EXPECT_EQ(buffer.LineStart(2), 8u);
    EXPECT_EQ(buffer.LineEnd(2), 14u);
    EXPECT_EQ(buffer.LineStart(3), 16u);
    EXPECT_EQ(buffer.LineOf(20), 3u);
    buffer.Replace(buffer.Size(), 0, "\r\n"); // a break at the very end
    EXPECT_EQ(buffer.LineCount(), 5u);
    EXPECT_EQ(buffer.LineStart(4), buffer.Size());
    EXPECT_EQ(buffer.LineOf(buffer.Size()), 4u);
}

// Bytes taken from the buffer itself, as when a line is duplicated: the
// pieces they come from may be split, merged or dropped by the edit.
TEST(TextBuffer, ReplaceWithItsOwnBytes)
{
    TextBuffer buffer;
    std::string model = "first line\r\nsecond";
    buffer.Load(model);
    for (int round = 0; round < 12; ++round) {
        const std::string_view whole = buffer.Contiguous();
        buffer.Replace(buffer.LineEnd(0), 0, whole);
        model.insert(model.find("\r\n"), model);
        ASSERT_EQ(wholeText(buffer), model);
    }
    buffer.Replace(3, 0, "x"); // the text is now in several pieces
    model.insert(3, "x");
    size_t start = 0;
    const std::string_view own = buffer.PieceAt(4, start).substr(4 - start, 20);
    buffer.Replace(0, 0, own);
    model.insert(0, model.substr(4, own.size()));
    EXPECT_EQ(wholeText(buffer), model);
    EXPECT_EQ(buffer.LineCount(), lineStartsOf(model).size());
}

TEST(TextBuffer, MutableSpanAcrossPiecesKeepsTextAndLines)
{
    TextBuffer buffer;
    buffer.Load("Alpha\r\nBeta\r\nGamma" + std::string(10000, '.'));
    buffer.Replace(9, 0, "x"); // the text is now in three pieces
    ASSERT_EQ(wholeText(buffer), "Alpha\r\nBexta\r\nGamma" + std::string(10000, '.'));
    char* span = buffer.MutableSpan(2, 15);
    std::transform(span, span + 15, span, swapLatinCase);
    EXPECT_EQ(wholeText(buffer), "AlPHA\r\nbEXTA\r\ngAMma" + std::string(10000, '.')); // bytes 2 to 16
    EXPECT_EQ(buffer.LineCount(), 3u);
    EXPECT_EQ(buffer.LineStart(1), 7u);
    EXPECT_EQ(buffer.LineStart(2), 14u);
}

struct BreakCase {
    const char* name;
    std::string raw;
    std::string expected;
};

std::string allByteValues()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

// All 256 byte values with LF (10) and CR (13) each standing alone.
std::string allByteValuesNormalized()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += (b == '\r' || b == '\n') ? std::string("\r\n") : std::string(1, char(b));
    return bytes;
}

const BreakCase kBreakCases[] = {
    { "crlf stays", "a\r\nb", "a\r\nb" },
    { "lone lf", "a\nb", "a\r\nb" },
    { "lone cr", "a\rb", "a\r\nb" },
    { "lf cr is two breaks", "a\n\rb", "a\r\n\r\nb" },
    { "cr crlf is two breaks", "a\r\r\nb", "a\r\n\r\nb" },
    { "crlf lf is two breaks", "a\r\n\nb", "a\r\n\r\nb" },
    { "trailing crlf", "a\r\n", "a\r\n" },
    { "trailing lone cr", "a\r", "a\r\n" },
    { "trailing lone lf", "a\n", "a\r\n" },
    { "empty", "", "" },
    { "lone lf only", "\n", "\r\n" },
    { "lone cr only", "\r", "\r\n" },
    { "lf lf", "\n\n", "\r\n\r\n" },
    { "cr cr", "\r\r", "\r\n\r\n" },
    { "no breaks", "plain", "plain" },
    { "nul bytes", std::string("a\0\nb", 4), std::string("a\0\r\nb", 5) },
    { "all byte values", allByteValues(), allByteValuesNormalized() },
};

TEST(LineBreakRule, Table)
{
    for (const BreakCase& c : kBreakCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::NormalizeBreaks(c.raw), c.expected);

        std::string inPlace = c.raw;
        engine::NormalizeBreaksInPlace(inPlace);
        EXPECT_EQ(inPlace, c.expected);

        TextBuffer buffer;
        buffer.Load(c.raw);
        EXPECT_EQ(wholeText(buffer), c.expected);
        EXPECT_EQ(buffer.LineCount(), lineStartsOf(c.expected).size());
    }
}

TEST(LineBreakRule, InPlaceLeavesNormalizedTextWhereItIs)
{
    std::string text = "one\r\ntwo\r\n" + std::string(1000, 'x');
    const char* before = text.data();
    engine::NormalizeBreaksInPlace(text);
    EXPECT_EQ(text.data(), before);
}

// The loaded bytes stay where they are: an edit anywhere, even at the very
// start, moves none of them.
TEST(TextBuffer, LoadTakesTheBytesOverAndEditsLeaveThemInPlace)
{
    std::string bytes = "one\r\ntwo" + std::string(10000, '.');
    const char* data = bytes.data();
    TextBuffer buffer;
    buffer.Load(std::move(bytes));
    EXPECT_EQ(buffer.Contiguous().data(), data);
    buffer.Replace(0, 0, "x");
    size_t start = 0;
    EXPECT_EQ(buffer.PieceAt(1, start).data(), data);
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(wholeText(buffer), "xone\r\ntwo" + std::string(10000, '.'));
    EXPECT_EQ(buffer.LineStart(1), 6u);
}

TEST(LineBreakRule, RandomBytesAgreeWithTheDocumentRule)
{
    Random random(7);
    for (int round = 0; round < 500; ++round) {
        const std::string raw = random.rawBytes(random.below(200));
        const std::string expected = testsupport::documentText(raw);
        ASSERT_EQ(engine::NormalizeBreaks(raw), expected);
        std::string inPlace = raw;
        engine::NormalizeBreaksInPlace(inPlace);
        ASSERT_EQ(inPlace, expected);
        // With room to spare, the spreading happens inside the string itself.
        std::string roomy = raw;
        roomy.reserve(raw.size() * 2 + 16);
        engine::NormalizeBreaksInPlace(roomy);
        ASSERT_EQ(roomy, expected);
    }
}

TEST(TextBuffer, RandomEditsMatchTheModel)
{
    for (unsigned startValue : { 1u, 2u, 3u, 4u }) {
        SCOPED_TRACE(startValue);
        Random random(startValue);
        TextBuffer buffer;
        std::string model;
        if (startValue % 2 == 0) {
            const std::string raw = random.rawBytes(500);
            buffer.Load(raw);
            model = testsupport::documentText(raw);
        }
        for (int step = 0; step < 3000; ++step) {
            SCOPED_TRACE(step);
            ASSERT_NO_FATAL_FAILURE(randomStep(buffer, model, random, 2000));
            ASSERT_NO_FATAL_FAILURE(expectMatchesModel(buffer, model, random));
        }
    }
}

// A text of thousands of lines edited at places far apart, so that it comes
// to be held in many pieces of several stores, small and large.
TEST(TextBuffer, LargeTextEditsMatchTheModel)
{
    Random random(11);
    std::string raw;
    while (raw.size() < 300000)
        raw += random.normalizedSnippet(20) + (random.chance(50) ? "\n" : "\r\n");
    TextBuffer buffer;
    buffer.Load(raw);
    std::string model = testsupport::documentText(raw);
    ASSERT_NO_FATAL_FAILURE(expectMatchesModel(buffer, model, random));
    size_t lines = lineStartsOf(model).size();

    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const size_t pos = random.validPos(model);
        size_t end = std::min(model.size(), pos + random.below(200));
        if (insideBreakModel(model, end))
            ++end;
        // Now and then a paste big enough for a store of its own.
        const std::string bytes = random.normalizedSnippet(random.chance(2) ? 50000 : random.below(100));
        lines -= size_t(std::count(model.begin() + pos, model.begin() + end, '\r'));
        lines += size_t(std::count(bytes.begin(), bytes.end(), '\r'));
        buffer.Replace(pos, end - pos, bytes);
        model.replace(pos, end - pos, bytes);

        // Around the edit at every step, the whole text now and then.
        ASSERT_EQ(buffer.Size(), model.size());
        ASSERT_EQ(buffer.LineCount(), lines);
        const size_t from = pos > 100 ? pos - 100 : 0;
        ASSERT_EQ(buffer.Copy(from, bytes.size() + 200), model.substr(from, bytes.size() + 200));
        for (size_t at : { pos, pos + bytes.size() }) {
            const size_t breakBefore = at < 2 ? std::string::npos : model.rfind("\r\n", at - 2);
            const size_t start = breakBefore == std::string::npos ? 0 : breakBefore + 2;
            ASSERT_EQ(buffer.LineStart(buffer.LineOf(at)), start) << "offset " << at;
        }
        if (step % 25 == 0) {
            ASSERT_NO_FATAL_FAILURE(expectMatchesModel(buffer, model, random));
        }
    }
    EXPECT_GT(buffer.PieceCount(), 100u);
    ASSERT_EQ(buffer.Contiguous(), model);
    EXPECT_EQ(buffer.PieceCount(), 1u);
}

TEST(TextBuffer, TypingAtTheEndAndDeletingBack)
{
    TextBuffer buffer;
    std::string model;
    for (int i = 0; i < 20000; ++i) {
        const std::string bytes = i % 50 == 49 ? "\r\n" : std::string(1, char('a' + i % 26));
        buffer.Replace(buffer.Size(), 0, bytes);
        model += bytes;
    }
    Random random(5);
    ASSERT_NO_FATAL_FAILURE(expectMatchesModel(buffer, model, random));
    size_t lines = lineStartsOf(model).size();
    while (!model.empty()) {
        const bool lineBreak = model.size() >= 2 && model.compare(model.size() - 2, 2, "\r\n") == 0;
        const size_t length = lineBreak ? 2 : 1;
        buffer.Replace(model.size() - length, length, "");
        model.resize(model.size() - length);
        if (lineBreak)
            --lines;
        ASSERT_EQ(buffer.LineCount(), lines);
        ASSERT_EQ(buffer.LineEnd(lines - 1), model.size());
    }
    ASSERT_NO_FATAL_FAILURE(expectMatchesModel(buffer, model, random));
}

// ---- The sparse index of CRs ----------------------------------------------

namespace {

// Lines of the given lengths (CR LF after each but the last), gaps that
// fall on either side of the index's reach and of its count of marks.
std::string linesOf(const std::vector<size_t>& lengths)
{
    std::string text;
    for (size_t i = 0; i < lengths.size(); ++i) {
        text.append(lengths[i], char('a' + i % 26));
        if (i + 1 < lengths.size())
            text += "\r\n";
    }
    return text;
}

// Every CR found by its number, and every offset's count of CRs before it,
// against a plain list of the CRs.
void expectIndexAgrees(const engine::BreakIndex& index, const std::string& bytes)
{
    std::vector<size_t> crs;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r')
            crs.push_back(i);
    ASSERT_EQ(index.Count(), crs.size());
    for (size_t n = 0; n < crs.size(); ++n)
        ASSERT_EQ(index.Nth(bytes, n), crs[n]) << "CR " << n;
    const auto before = [&crs](size_t offset) {
        return size_t(std::lower_bound(crs.begin(), crs.end(), offset) - crs.begin());
    };
    for (size_t offset = 0; offset <= bytes.size(); ++offset)
        ASSERT_EQ(index.CountBefore(bytes, offset), before(offset)) << "offset " << offset;
    // The same with the CR last found kept between questions: walks line by
    // line both ways, and jumps, in any mix of the two questions.
    engine::BreakIndex::Near near;
    for (size_t n = 0; n < crs.size(); ++n)
        ASSERT_EQ(index.Nth(bytes, n, &near), crs[n]) << "forward, CR " << n;
    for (size_t n = crs.size(); n-- > 0;)
        ASSERT_EQ(index.Nth(bytes, n, &near), crs[n]) << "backward, CR " << n;
    std::mt19937 random(5);
    for (int i = 0; i < 2000; ++i) {
        if (!crs.empty() && random() % 2 == 0) {
            const size_t n = random() % 3 == 0 ? random() % crs.size() : std::min(near.number + random() % 3, crs.size() - 1);
            ASSERT_EQ(index.Nth(bytes, n, &near), crs[n]) << "mixed, CR " << n;
        } else {
            const size_t offset = random() % 3 == 0 ? random() % (bytes.size() + 1)
                                                    : std::min(near.offset + random() % 200, bytes.size());
            ASSERT_EQ(index.CountBefore(bytes, offset, &near), before(offset)) << "mixed, offset " << offset;
        }
    }
}

} // namespace

TEST(BreakIndex, FindsEveryBreakAndCountsBeforeEveryOffset)
{
    const size_t reach = engine::BreakIndex::kReach;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no break", "no break at all"},
        {"empty", ""},
        {"breaks only", linesOf(std::vector<size_t>(200, 0))},
        {"a break first", "\r\nafter"},
        {"short lines", linesOf(std::vector<size_t>(300, 7))},
        {"lines at the reach", linesOf({reach - 2, reach - 1, reach, reach + 1, 3, reach - 2, 1, 1})},
        {"a long line among short ones", linesOf({5, 5, 5, 3 * reach, 5, 5, 5, 5, 10 * reach, 4})},
        {"marks by count and by reach", linesOf([] {
             std::vector<size_t> lengths;
             for (size_t i = 0; i < 400; ++i)
                 lengths.push_back(i % 37 == 0 ? 700 : i % 5);
             return lengths;
         }())},
        {"lone CRs", std::string("a\rb\r\r\rc") + std::string(3000, 'x') + "\r\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::BreakIndex whole;
        whole.AddFrom(c.bytes, 0);
        ASSERT_NO_FATAL_FAILURE(expectIndexAgrees(whole, c.bytes));
        // Taken in piece by piece, as typed bytes are: the same answers.
        std::mt19937 random(11);
        engine::BreakIndex typed;
        std::string held;
        while (held.size() < c.bytes.size()) {
            const size_t take = std::min(c.bytes.size() - held.size(), size_t(random() % 300 + 1));
            const size_t from = held.size();
            held.append(c.bytes, from, take);
            typed.AddFrom(held, from);
        }
        ASSERT_NO_FATAL_FAILURE(expectIndexAgrees(typed, c.bytes));
    }
}

// The point of the sparse index: a text of short lines costs a small part
// of four bytes a line.
TEST(BreakIndex, ShortLinesTakeAFewBytesPerHundredLines)
{
    const size_t lines = 100000;
    const std::string text = linesOf(std::vector<size_t>(lines, 40));
    engine::BreakIndex index;
    index.Reserve(lines);
    index.AddFrom(text, 0);
    EXPECT_EQ(index.Count(), lines - 1);
    EXPECT_LE(index.HeldBytes(), lines / 2); // half a byte a line at most
    EXPECT_EQ(index.Nth(text, lines - 2), text.rfind('\r'));
}

// Work over a long text tells how far it has come every few megabytes and
// stops when told to: a file of bare line breaks doubles as it is made CR
// LF, and Cancel must not wait for that. Told or not, the result is the
// same, whatever falls at a step's edge (a CR LF cut by it above all).
TEST(LineBreakRule, LongWorkTellsEachStepAndStopsWhenTold)
{
    // Steps of 64 KiB take the roads that steps of megabytes take in a
    // long file.
    const size_t usualStep = engine::StepBytes;
    engine::StepBytes = 64 * 1024;
    const struct Restore {
        size_t step;
        ~Restore() { engine::StepBytes = step; }
    } restore{usualStep};
    const size_t step = engine::StepBytes;
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"bare LFs", std::string(2 * step + 5, '\n')},
        {"bare CRs", std::string(2 * step + 5, '\r')},
        {"CR LF cut at a step's edge", std::string(step - 1, 'a') + "\r\n" + std::string(step, '\n') + "\r\nb\r"},
        {"CR LF already", [] {
             std::string t;
             while (t.size() < 2 * engine::StepBytes + 3)
                 t += "ab\r\n";
             return t;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::BreakCount plain = engine::CountBreaks(c.text);
        const std::string normalized = engine::NormalizeBreaks(c.text);
        size_t told = 0;
        const engine::Steps tell = [&told](size_t done, size_t total) {
            EXPECT_LE(done, total);
            ++told;
            return true;
        };
        engine::BreakCount count;
        ASSERT_TRUE(engine::CountBreaks(c.text, count, tell));
        EXPECT_EQ(count.breaks, plain.breaks);
        EXPECT_EQ(count.missing, plain.missing);
        EXPECT_GE(told, c.text.size() / step);
        // Made CR LF in a copy (no room) and where it lies (room enough).
        for (const size_t room : {size_t(0), c.text.size() + count.missing}) {
            std::string bytes = c.text;
            bytes.reserve(room);
            told = 0;
            ASSERT_TRUE(engine::NormalizeBreaksInPlace(bytes, count, 0, tell));
            EXPECT_TRUE(bytes == normalized);
            if (count.missing > 0)
                EXPECT_GE(told, c.text.size() / step - 1);
        }
        TextBuffer buffer;
        told = 0;
        ASSERT_TRUE(buffer.LoadNormalized(normalized, count.breaks, tell));
        EXPECT_GE(told, normalized.size() / step);
        const std::vector<size_t> starts = lineStartsOf(normalized);
        ASSERT_EQ(buffer.LineCount(), starts.size());
        for (size_t line = 0; line < starts.size(); line += 997)
            ASSERT_EQ(buffer.LineStart(line), starts[line]) << line;
        EXPECT_EQ(buffer.LineStart(starts.size() - 1), starts.back());

        // Stopped at the first step, each ends there and says so.
        size_t asked = 0;
        const engine::Steps stop = [&asked](size_t, size_t) {
            ++asked;
            return false;
        };
        EXPECT_FALSE(engine::CountBreaks(c.text, count, stop));
        EXPECT_EQ(asked, 1u);
        if (plain.missing > 0) {
            std::string bytes = c.text;
            asked = 0;
            EXPECT_FALSE(engine::NormalizeBreaksInPlace(bytes, plain, 0, stop));
            EXPECT_EQ(asked, 1u);
        }
        asked = 0;
        EXPECT_FALSE(buffer.LoadNormalized(normalized, plain.breaks, stop));
        EXPECT_EQ(asked, 1u);
        EXPECT_EQ(buffer.Size(), 0u);
        EXPECT_EQ(buffer.LineCount(), 1u);
    }
}
