// Recoding texts from KOI8-R and UTF-8 into Windows-1251 and from Windows-1251
// into UTF-8, by tables made at compile time.

#include "recoding.h"

#include "cyrillic.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace cyrillic {

// Letters to their Windows letters, ё Ё and the few signs both code pages
// have to theirs. Box-drawing pieces follow DosToWin: a piece whose line runs
// on both up and down (│ ├ ┤ ┼ ║ ╞ ╟ ╠ ╡ ╢ ╣ ╪ ╫ ╬) becomes '|', every other
// line piece '-', shades and blocks (▀ ▄ █ ▌ ▐ ░ ▒ ▓ ■) '#'. The rest
// (⌠ ⌡ ∙ √ ≈ ≤ ≥ ² ÷) has no Windows-1251 character and becomes '?'.
constexpr unsigned char KoiToWin[128] = {
    // 80-8F: ─ │ ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼ ▀ ▄ █ ▌ ▐
    0x2D, 0x7C, 0x2D, 0x2D, 0x2D, 0x2D, 0x7C, 0x7C,
    0x2D, 0x2D, 0x7C, 0x23, 0x23, 0x23, 0x23, 0x23,
    // 90-9F: ░ ▒ ▓ ⌠ ■ ∙ √ ≈ ≤ ≥ no-break-space ⌡ ° ² · ÷
    0x23, 0x23, 0x23, 0x3F, 0x23, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0xA0, 0x3F, 0xB0, 0x3F, 0xB7, 0x3F,
    // A0-AF: ═ ║ ╒ ё ╓ ╔ ╕ ╖ ╗ ╘ ╙ ╚ ╛ ╜ ╝ ╞
    0x2D, 0x7C, 0x2D, 0xB8, 0x2D, 0x2D, 0x2D, 0x2D,
    0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x7C,
    // B0-BF: ╟ ╠ ╡ Ё ╢ ╣ ╤ ╥ ╦ ╧ ╨ ╩ ╪ ╫ ╬ ©
    0x7C, 0x7C, 0x7C, 0xA8, 0x7C, 0x7C, 0x2D, 0x2D,
    0x2D, 0x2D, 0x2D, 0x2D, 0x7C, 0x7C, 0x7C, 0xA9,
    // C0-DF: ю а б ц д е ф г х и й к л м н о п я р с т у ж в ь ы з ш э щ ч ъ
    0xFE, 0xE0, 0xE1, 0xF6, 0xE4, 0xE5, 0xF4, 0xE3,
    0xF5, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,
    0xEF, 0xFF, 0xF0, 0xF1, 0xF2, 0xF3, 0xE6, 0xE2,
    0xFC, 0xFB, 0xE7, 0xF8, 0xFD, 0xF9, 0xF7, 0xFA,
    // E0-FF: the same capitals
    0xDE, 0xC0, 0xC1, 0xD6, 0xC4, 0xC5, 0xD4, 0xC3,
    0xD5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE,
    0xCF, 0xDF, 0xD0, 0xD1, 0xD2, 0xD3, 0xC6, 0xC2,
    0xDC, 0xDB, 0xC7, 0xD8, 0xDD, 0xD9, 0xD7, 0xDA,
};

// Windows-1251 80-BF: other Cyrillic letters, quotes, dashes and signs;
// C0-FF are А..я in alphabet order, U+0410..U+044F.
constexpr char16_t WindowsCodePoints[128] = {
    // 80-8F
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    // 90-9F
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    // A0-AF
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    // B0-BF
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // C0-FF
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

namespace {

// ---------------------------------------------------------------------------
// Tables derived at compile time

using ByteTable = std::array<unsigned char, 256>;

constexpr ByteTable koiTable()
{
    ByteTable table{};
    for (int b = 0; b < 128; ++b) {
        table[b] = static_cast<unsigned char>(b);
        table[b + 128] = KoiToWin[b];
    }
    return table;
}

constexpr ByteTable kKoiToWin = koiTable();

// The Windows byte of a code point from 80 hex up, or '?' when there is none.
constexpr unsigned char windowsByte(char32_t codePoint)
{
    for (int b = 0; b < 128; ++b)
        if (WindowsCodePoints[b] == codePoint)
            return static_cast<unsigned char>(b + 128);
    return '?';
}

// Two-byte sequences by their 5 + 6 payload bits, lead bytes C0..DF. The
// overlong leads C0 and C1 hold 0: no sequence that is kept gives byte 0.
using TwoByteTable = std::array<unsigned char, 32 * 64>;

constexpr TwoByteTable twoByteTable()
{
    TwoByteTable table{};
    for (int index = 2 * 64; index < 32 * 64; ++index)
        table[index] = windowsByte(static_cast<char32_t>(index));
    return table;
}

constexpr TwoByteTable kTwoByte = twoByteTable();

// Every Windows character above U+07FF lies in U+2000..U+21FF, so a longer
// sequence is looked up only when it falls in that range.
constexpr bool longCharactersInOneRange()
{
    for (char16_t c : WindowsCodePoints)
        if (c >= 0x800 && (c < 0x2000 || c > 0x21FF))
            return false;
    return true;
}

static_assert(longCharactersInOneRange(), "the long-sequence search assumes U+2000..U+21FF");

// A byte's UTF-8 encoding: up to three bytes and its length, four bytes wide
// so that the writing loop does one 4-byte store.
struct alignas(4) Utf8Bytes {
    unsigned char text[3];
    unsigned char length;
};

using Utf8Table = std::array<Utf8Bytes, 256>;

constexpr Utf8Bytes encode(char32_t c)
{
    if (c < 0x80)
        return Utf8Bytes{{static_cast<unsigned char>(c), 0, 0}, 1};
    if (c < 0x800)
        return Utf8Bytes{{static_cast<unsigned char>(0xC0 | (c >> 6)),
                          static_cast<unsigned char>(0x80 | (c & 0x3F)), 0},
                         2};
    return Utf8Bytes{{static_cast<unsigned char>(0xE0 | (c >> 12)),
                      static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)),
                      static_cast<unsigned char>(0x80 | (c & 0x3F))},
                     3};
}

constexpr Utf8Table utf8Table()
{
    Utf8Table table{};
    for (int b = 0; b < 256; ++b)
        table[b] = encode(b < 128 ? static_cast<char32_t>(b) : WindowsCodePoints[b - 128]);
    return table;
}

constexpr Utf8Table kUtf8 = utf8Table();

// ---------------------------------------------------------------------------
// UTF-8 -> Windows-1251

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed sequence of three or four bytes at `in`, 0 when
// there is none (lead bytes and second-byte ranges as Unicode defines them:
// no overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t longSequence(const unsigned char* in, std::size_t left, char32_t& codePoint)
{
    const unsigned char lead = in[0];
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3)
            return 0;
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        if (in[1] < low || in[1] > high || !isContinuation(in[2]))
            return 0;
        codePoint = (char32_t(lead & 0x0F) << 12) | (char32_t(in[1] & 0x3F) << 6) | (in[2] & 0x3F);
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4)
            return 0;
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        if (in[1] < low || in[1] > high || !isContinuation(in[2]) || !isContinuation(in[3]))
            return 0;
        codePoint = (char32_t(lead & 0x07) << 18) | (char32_t(in[1] & 0x3F) << 12)
            | (char32_t(in[2] & 0x3F) << 6) | (in[3] & 0x3F);
        return 4;
    }
    return 0;
}

unsigned char longCharacterByte(char32_t codePoint)
{
    return codePoint >= 0x2000 && codePoint <= 0x21FF ? windowsByte(codePoint) : '?';
}

// Decodes the character or kept byte at in[i], whatever its kind, and adds
// to `loss` what did not decode exactly.
void decodeOne(const unsigned char* in, std::size_t size, std::size_t& i, unsigned char* out, std::size_t& o,
               unsigned& loss)
{
    const unsigned char lead = in[i];
    const std::size_t left = size - i;
    if (lead < 0x80) {
        out[o++] = lead;
        i += 1;
    } else if (left >= 2 && static_cast<unsigned char>(lead - 0xC2) < 30 && isContinuation(in[i + 1])) {
        const unsigned char b = kTwoByte[((lead & 0x1F) << 6) | (in[i + 1] & 0x3F)];
        loss |= b == '?' ? kLacking : 0u; // no two-byte sequence is '?' itself
        out[o++] = b;
        i += 2;
    } else {
        char32_t codePoint = 0;
        const std::size_t length = longSequence(in + i, left, codePoint);
        const unsigned char b = length == 0 ? lead : longCharacterByte(codePoint); // a byte of no sequence is kept
        loss |= length == 0 ? kMalformed : (b == '?' ? kLacking : 0u);
        out[o++] = b;
        i += length == 0 ? 1 : length;
    }
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x80 * kOnes;

// Eight bytes at once when they are only what Russian text is made of:
// ASCII, the letters А..я (D0 90..D1 8F), whose Windows bytes C0..FF follow
// the code points in order, and Ё ё (D0 81, D1 91 -> A8, B8). Each letter's
// value is made in its continuation byte; `dropped` marks the lead bytes
// (bit 7 of each byte), and a lead in the last byte waits for the next
// eight. False for anything else.
struct Eight {
    std::uint64_t value;
    std::uint64_t dropped;
    std::size_t used;
};

// Bit 7 set in each byte of the word that is zero, exactly.
constexpr std::uint64_t zeroBytes(std::uint64_t x)
{
    return ~(((x & (0x7F * kOnes)) + 0x7F * kOnes) | x) & kHighBits;
}

inline bool decodeEight(const unsigned char* in, Eight& eight)
{
    std::uint64_t word;
    std::memcpy(&word, in, 8);
    const std::uint64_t high = word & kHighBits;
    const std::uint64_t leads = zeroBytes((word & (0xFE * kOnes)) ^ (0xD0 * kOnes)); // D0, D1
    const std::uint64_t continuations = high & ~(word << 1);                         // 10xxxxxx
    const std::uint64_t lastLead = leads & (std::uint64_t(0x80) << 56);
    // Bit 7 where the lead before the byte is D1.
    const std::uint64_t odd = ((word << 8) & kOnes) << 7;
    // Ё is 81 after D0, ё 91 after D1: bit 4 follows the lead.
    const std::uint64_t yo = zeroBytes((word & (0xEF * kOnes)) ^ (0x81 * kOnes)) & continuations
        & ~(((word << 3) & kHighBits) ^ odd);
    // After D1 only 80..8F (р..я), after D0 only 90..BF (А..п): bits 4-5 of
    // the continuation are clear exactly when its lead is D1.
    const std::uint64_t letters = continuations & ~yo;
    const std::uint64_t upper = (((word & (0x30 * kOnes)) + 0x30 * kOnes) & (0x40 * kOnes)) << 1;
    if (high != (leads | continuations) || ((leads ^ lastLead) << 8) != continuations
        || ((odd ^ upper) & letters) != letters)
        return false;
    // D0 9x..Bx -> C0..EF is +30, D1 8x -> F0..FF is +70, 81 91 -> A8 B8 is
    // +27; no byte carries into the next.
    eight.value = word + (letters >> 7) * 0x30 + ((odd & letters) >> 1) + (yo >> 7) * 0x27;
    eight.dropped = leads;
    eight.used = lastLead ? 7 : 8;
    return true;
}

// Stores the bytes of eight.value that are not dropped, without a branch.
inline std::size_t storeKept(const Eight& eight, unsigned char* out)
{
    std::size_t o = 0;
    for (int k = 0; k < 8; ++k) {
        out[o] = static_cast<unsigned char>(eight.value >> (8 * k));
        o += ((eight.dropped >> (8 * k + 7)) & 1) ^ 1;
    }
    return o;
}

// Writes the Windows text of `in` to `out` (room for size bytes); returns
// its length.
std::size_t utf8ToWindowsPortable(const unsigned char* in, std::size_t size, unsigned char* out, unsigned& loss)
{
    std::size_t i = 0;
    std::size_t o = 0;
    Eight eight{};
    while (i < size) {
        if (size - i >= 8 && decodeEight(in + i, eight)) {
            o += storeKept(eight, out + o);
            i += eight.used;
        } else {
            decodeOne(in, size, i, out, o, loss);
        }
    }
    return o;
}

// The first position from `at` on where a character starts: no sequence,
// well-formed or not, goes on over a byte that is not a continuation byte.
std::size_t boundaryFrom(const unsigned char* in, std::size_t size, std::size_t at)
{
    while (at < size && isContinuation(in[at]))
        ++at;
    return at;
}

// The text decoded in two runs: [0, firstEnd) and [secondBegin, secondEnd)
// of the output.
struct TwoRuns {
    std::size_t firstEnd;
    std::size_t secondBegin;
    std::size_t secondEnd;
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALVEX_HAS_PEXT 1
#define TALVEX_GATHER __attribute__((target("bmi2,popcnt,ssse3")))

// Sixteen bytes of ASCII, А..я and Ё ё at once, as decodeEight does with
// eight, in vector registers: false for anything else; else their Windows
// values in place of the continuation bytes and the lead bytes, which are
// dropped, as a bit mask.
TALVEX_GATHER inline bool russianSixteen(__m128i v, __m128i& value, unsigned& dropped)
{
    const auto bytes = [](int b) { return _mm_set1_epi8(static_cast<char>(b)); };
    const auto where = [&bytes](__m128i x, int mask, int wanted) {
        return _mm_cmpeq_epi8(_mm_and_si128(x, bytes(mask)), bytes(wanted));
    };
    const __m128i before = _mm_slli_si128(v, 1); // each byte's predecessor
    const __m128i leadsV = where(v, 0xFE, 0xD0);
    const __m128i continuationsV = where(v, 0xC0, 0x80);
    const __m128i oddV = where(before, 0x01, 0x01);
    const __m128i yoV = _mm_andnot_si128(_mm_xor_si128(where(v, 0x10, 0x10), oddV),
                                         _mm_and_si128(where(v, 0xEF, 0x81), continuationsV));
    const __m128i lettersV = _mm_andnot_si128(yoV, continuationsV);
    const __m128i lowerHalfV = where(v, 0x30, 0x00); // 80..8F: after D1 only
    const int high = _mm_movemask_epi8(v);
    const int leads = _mm_movemask_epi8(leadsV);
    const int continuations = _mm_movemask_epi8(continuationsV);
    const int misplaced = _mm_movemask_epi8(_mm_and_si128(lettersV, _mm_xor_si128(oddV, lowerHalfV)));
    const int lastLead = leads & 0x8000;
    if (high != (leads | continuations) || (((leads ^ lastLead) << 1) & 0xFFFF) != continuations
        || misplaced != 0)
        return false;
    const __m128i add = _mm_or_si128(
        _mm_and_si128(lettersV, _mm_or_si128(bytes(0x30), _mm_and_si128(oddV, bytes(0x40)))),
        _mm_and_si128(yoV, bytes(0x27)));
    value = _mm_add_epi8(v, add);
    dropped = static_cast<unsigned>(leads);
    return true;
}

// For each set of kept bytes among eight, the byte shuffle that closes
// them up at the start.
using PackTable = std::array<std::array<unsigned char, 8>, 256>;

constexpr PackTable packTable()
{
    PackTable table{};
    for (int kept = 0; kept < 256; ++kept) {
        int o = 0;
        for (int k = 0; k < 8; ++k)
            if (kept & (1 << k))
                table[kept][o++] = static_cast<unsigned char>(k);
        for (; o < 8; ++o)
            table[kept][o] = 0x80; // a zero byte
    }
    return table;
}

alignas(64) constexpr PackTable kPack = packTable();

// Stores the bytes of `value` whose bit in `kept` is set, closed up by a
// byte shuffle per half: sixteen bytes are stored at `out`. Returns how
// many are kept.
TALVEX_GATHER inline std::size_t storeKeptSixteen(__m128i value, unsigned kept, unsigned char* out)
{
    const unsigned low = kept & 0xFF;
    const unsigned high = (kept >> 8) & 0xFF;
    // The high half's shuffle picks bytes 8..15.
    const __m128i shuffle = _mm_add_epi8(
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack[low].data())),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack[high].data()))),
        _mm_set_epi64x(0x0808080808080808ll, 0));
    const __m128i packed = _mm_shuffle_epi8(value, shuffle);
    const auto lowCount = static_cast<std::size_t>(__builtin_popcount(low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + lowCount), _mm_unpackhi_epi64(packed, packed));
    return lowCount + static_cast<std::size_t>(__builtin_popcount(high));
}

// Sixteen bytes of ASCII, А..я and Ё ё decoded at once; a lead in the last
// byte waits for the next sixteen. Stores sixteen bytes at `out`.
TALVEX_GATHER inline bool decodeSixteen(const unsigned char* in, unsigned char* out, std::size_t& used,
                                        std::size_t& stored)
{
    __m128i value;
    unsigned dropped = 0;
    if (!russianSixteen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), value, dropped))
        return false;
    stored = storeKeptSixteen(value, ~dropped & 0xFFFF, out);
    // From the byte itself rather than the vector work, so that the next
    // step's address waits for one load only.
    used = (in[15] & 0xFE) == 0xD0 ? 15 : 16;
    return true;
}

// One of the two lanes the fast decoder works on side by side. The loop
// keeps it in registers: the text is written through a pointer that may
// alias anything, which would otherwise send it through memory every step.
struct Lane {
    std::size_t i;
    std::size_t end;
    std::size_t o;
    unsigned loss;
};

// The slow way for one character, out of line and on copies, so that the
// part's own positions never have their address taken.
__attribute__((noinline)) Lane decodeSlowly(const unsigned char* in, unsigned char* out, Lane part)
{
    decodeOne(in, part.end, part.i, out, part.o, part.loss);
    return part;
}

TALVEX_GATHER __attribute__((always_inline)) inline void decodeStep(const unsigned char* in, unsigned char* out,
                                                                    Lane& part)
{
    std::size_t used = 0;
    std::size_t stored = 0;
    if (part.end - part.i >= 16 && decodeSixteen(in + part.i, out + part.o, used, stored)) {
        part.i += used;
        part.o += stored;
    } else {
        part = decodeSlowly(in, out, part);
    }
}

// Two halves of the text are decoded side by side, so that each one's wait
// for its next bytes overlaps the other's work. Each half writes where it
// begins in `out`, which its result cannot overrun, and sixteen bytes may be
// stored past a result, which the room of `size` bytes always holds.
TALVEX_GATHER TwoRuns utf8ToWindowsGatherRuns(const unsigned char* in, std::size_t size, unsigned char* out,
                                              unsigned& loss)
{
    const std::size_t middle = boundaryFrom(in, size, size / 2);
    Lane first{0, middle, 0, 0};
    Lane second{middle, size, middle, 0};
    while (first.i < first.end && second.i < second.end) {
        decodeStep(in, out, first);
        decodeStep(in, out, second);
    }
    while (first.i < first.end)
        decodeStep(in, out, first);
    while (second.i < second.end)
        decodeStep(in, out, second);
    loss |= first.loss | second.loss;
    return TwoRuns{first.o, middle, second.o};
}

// The same, the second run moved up to follow the first.
TALVEX_GATHER std::size_t utf8ToWindowsGather(const unsigned char* in, std::size_t size, unsigned char* out,
                                              unsigned& loss)
{
    const TwoRuns runs = utf8ToWindowsGatherRuns(in, size, out, loss);
    std::memmove(out + runs.firstEnd, out + runs.secondBegin, runs.secondEnd - runs.secondBegin);
    return runs.firstEnd + (runs.secondEnd - runs.secondBegin);
}
#endif

std::size_t utf8ToWindowsBy(bool gather, const unsigned char* in, std::size_t size, unsigned char* out,
                            unsigned& loss)
{
#ifdef TALVEX_HAS_PEXT
    if (gather)
        return utf8ToWindowsGather(in, size, out, loss);
#endif
    (void)gather;
    return utf8ToWindowsPortable(in, size, out, loss);
}

bool processorGathers()
{
#ifdef TALVEX_HAS_PEXT
    static const bool gathers = __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt")
        && __builtin_cpu_supports("ssse3");
    return gathers;
#else
    return false;
#endif
}

std::size_t utf8ToWindows(const unsigned char* in, std::size_t size, unsigned char* out, unsigned& loss)
{
    return utf8ToWindowsBy(processorGathers(), in, size, out, loss);
}

// ---------------------------------------------------------------------------
// Line breaks made CR LF on the way from the decoder's text to the document

// Where the breaks of a text being copied stand between two pieces of it.
struct BreakState {
    bool pendingCr = false; // the last byte was a CR whose LF is still to come
    BreakTally tally;
};

inline unsigned bitsIn(unsigned x)
{
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}

// One byte the slow way; returns how many bytes it wrote.
inline std::size_t copyBreakByte(unsigned char b, unsigned char* out, BreakState& state)
{
    std::size_t o = 0;
    if (state.pendingCr) {
        state.pendingCr = false;
        out[o++] = '\n';
        if (b == '\n') {
            ++state.tally.pairs;
            return o;
        }
        ++state.tally.loneCr; // its LF is the one just written
    }
    if (b == '\n') {
        out[o++] = '\r';
        ++state.tally.loneLf;
    } else if (b == '\r') {
        state.pendingCr = true;
    }
    out[o++] = b;
    return o;
}

// Copies the text to `out` with every lone CR or LF made CR LF, counting the
// breaks as they came; returns the length written. `out` has room for
// twice the text and 16 bytes more. A decoded text holds CR and LF only
// where the UTF-8 had them: no character decodes to either.
std::size_t copyMakingBreaks(const unsigned char* in, std::size_t size, unsigned char* out, BreakState& state)
{
    std::size_t i = 0;
    std::size_t o = 0;
#if defined(__x86_64__)
    for (; size - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        if (state.pendingCr || (crs != 0 && ((crs << 1) != lfs || (crs & 0x8000) != 0))) {
            // A break across the edge, or lone CRs: byte by byte.
            for (int k = 0; k < 16; ++k)
                o += copyBreakByte(in[i + k], out + o, state);
            continue;
        }
        if (crs != 0 || lfs == 0) { // every break a CR LF already, or none
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v);
            o += 16;
            state.tally.pairs += bitsIn(crs);
            continue;
        }
        // Lone LFs: the run before each, then CR LF.
        unsigned from = 0;
        while (lfs != 0) {
            const auto at = static_cast<unsigned>(__builtin_ctz(lfs));
            lfs &= lfs - 1;
            ++state.tally.loneLf;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + from)));
            o += at - from;
            out[o++] = '\r';
            out[o++] = '\n';
            from = at + 1;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + from)));
        o += 16 - from;
    }
#endif
    for (; i < size; ++i)
        o += copyBreakByte(in[i], out + o, state);
    return o;
}

#ifdef TALVEX_HAS_PEXT
// ---------------------------------------------------------------------------
// UTF-8 decoded with its line breaks made CR LF in the same pass

// One of the two parts the fused decoder works on side by side, with the
// breaks it has met; kept in registers as Lane is.
struct BreakLane {
    std::size_t i;
    std::size_t end;
    std::size_t o;
    unsigned loss;
    bool pendingCr; // a CR ended the bytes: written, its LF still to come
    BreakTally tally;
};

// One character or break the slow way, out of line and on copies. A CR
// looks at the byte after it, so that it is left pending only at the end.
__attribute__((noinline)) BreakLane decodeSlowlyMakingBreaks(const unsigned char* in, unsigned char* out,
                                                             BreakLane part)
{
    const unsigned char b = in[part.i];
    if (part.pendingCr) {
        part.pendingCr = false;
        out[part.o++] = '\n';
        if (b == '\n') {
            ++part.tally.pairs;
            ++part.i;
            return part;
        }
        ++part.tally.loneCr; // its LF is the one just written
    }
    if (b == '\n') {
        out[part.o++] = '\r';
        out[part.o++] = '\n';
        ++part.tally.loneLf;
        ++part.i;
    } else if (b == '\r') {
        out[part.o++] = '\r';
        if (part.i + 1 == part.end) {
            part.pendingCr = true;
            ++part.i;
        } else {
            out[part.o++] = '\n';
            const bool pair = in[part.i + 1] == '\n';
            part.tally.pairs += pair;
            part.tally.loneCr += !pair;
            part.i += pair ? 2 : 1;
        }
    } else {
        decodeOne(in, part.end, part.i, out, part.o, part.loss);
    }
    return part;
}

// Sixteen bytes of ASCII, А..я and Ё ё decoded as decodeSixteen does, up to
// the first CR or LF among them, which is written as CR LF with the LF of
// a CR LF; a CR in the last byte waits for the next sixteen. Stores up to
// sixteen bytes past the end of the result.
TALVEX_GATHER __attribute__((always_inline)) inline bool decodeSixteenMakingBreaks(const unsigned char* in,
                                                                                   unsigned char* out,
                                                                                   BreakLane& part)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + part.i));
    __m128i value;
    unsigned dropped = 0;
    if (!russianSixteen(v, value, dropped))
        return false;
    const unsigned kept = ~dropped & 0xFFFF;
    const auto breaks = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))));
    const std::size_t stored = storeKeptSixteen(value, kept, out + part.o);
    if (breaks == 0) {
        part.o += stored;
        part.i += (in[part.i + 15] & 0xFE) == 0xD0 ? 15 : 16;
        return true;
    }
    // No lead stands before a break: it would not have passed.
    const auto at = static_cast<unsigned>(__builtin_ctz(breaks));
    part.o += static_cast<std::size_t>(__builtin_popcount(kept & ((1u << at) - 1)));
    const unsigned char* const b = in + part.i + at;
    if (*b == '\r' && at == 15) {
        part.i += 15;
        return true;
    }
    std::memcpy(out + part.o, "\r\n", 2);
    part.o += 2;
    const bool pair = b[0] == '\r' && b[1] == '\n';
    part.tally.pairs += pair;
    part.tally.loneCr += b[0] == '\r' && !pair;
    part.tally.loneLf += b[0] == '\n';
    part.i += at + (pair ? 2 : 1);
    return true;
}

TALVEX_GATHER __attribute__((always_inline)) inline void decodeStepMakingBreaks(const unsigned char* in,
                                                                                unsigned char* out,
                                                                                BreakLane& part)
{
    if (part.end - part.i < 16 || !decodeSixteenMakingBreaks(in, out, part))
        part = decodeSlowlyMakingBreaks(in, out, part);
}

// Where the second part begins: at a character, and not after a CR, so that
// a break is never cut between the two.
std::size_t breakBoundaryFrom(const unsigned char* in, std::size_t size, std::size_t at)
{
    while (at < size && (isContinuation(in[at]) || (at > 0 && in[at - 1] == '\r')))
        ++at;
    return at;
}

// The two parts of a slice the fused decoders work on side by side.
struct Halves {
    BreakLane first;
    BreakLane second;
};

// The bytes split into two parts, the second written at twice its start
// and 16 more: every byte makes at most two, and a step stores past its
// end. A break begun before these bytes is finished the slow way.
Halves splitForBreaks(const unsigned char* in, std::size_t size, unsigned char* out, const BreakState& state)
{
    const std::size_t middle = breakBoundaryFrom(in, size, size / 2);
    Halves halves{{0, middle, 0, 0, state.pendingCr, {}},
                  {middle, size, 2 * middle + 16, 0, middle == 0 && state.pendingCr, {}}};
    for (BreakLane* part : {&halves.first, &halves.second})
        if (part->pendingCr && part->i < part->end)
            *part = decodeSlowlyMakingBreaks(in, out, *part);
    return halves;
}

// What the two parts found, told to `loss` and `state`; where they wrote.
TwoRuns joinHalves(const Halves& halves, std::size_t size, unsigned& loss, BreakState& state)
{
    const BreakLane& first = halves.first;
    const BreakLane& second = halves.second;
    loss |= first.loss | second.loss;
    state.pendingCr = first.end < size ? second.pendingCr : first.pendingCr;
    for (const BreakTally& tally : {first.tally, second.tally}) {
        state.tally.pairs += tally.pairs;
        state.tally.loneLf += tally.loneLf;
        state.tally.loneCr += tally.loneCr;
    }
    return TwoRuns{first.o, 2 * first.end + 16, second.o};
}

// The bytes decoded into `out` with their breaks made CR LF, in two parts
// side by side as utf8ToWindowsGatherRuns does; `out` has room for twice
// the bytes and 64 more. `state` comes in as the bytes before left it and
// goes out as these leave it.
TALVEX_GATHER TwoRuns utf8ToWindowsMakingBreaks(const unsigned char* in, std::size_t size, unsigned char* out,
                                                unsigned& loss, BreakState& state)
{
    Halves halves = splitForBreaks(in, size, out, state);
    BreakLane first = halves.first;
    BreakLane second = halves.second;
    while (first.i < first.end && second.i < second.end) {
        decodeStepMakingBreaks(in, out, first);
        decodeStepMakingBreaks(in, out, second);
    }
    while (first.i < first.end)
        decodeStepMakingBreaks(in, out, first);
    while (second.i < second.end)
        decodeStepMakingBreaks(in, out, second);
    return joinHalves({first, second}, size, loss, state);
}

// ---------------------------------------------------------------------------
// Thirty-two bytes at a step, for processors with the wide vector registers

#define TALVEX_WIDE __attribute__((target("avx2,bmi2,popcnt")))

TALVEX_WIDE inline __m256i wideBytes(int b) { return _mm256_set1_epi8(static_cast<char>(b)); }

TALVEX_WIDE inline std::uint32_t signsOf(__m256i x) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(x)); }

inline std::uint64_t packShuffle(std::uint32_t kept)
{
    std::uint64_t shuffle;
    std::memcpy(&shuffle, kPack[kept & 0xFF].data(), 8);
    return shuffle;
}

// The bytes of `value` whose bit in `kept` is set, closed up within each
// group of eight by a byte shuffle per lane.
TALVEX_WIDE inline __m256i packGroups(__m256i value, std::uint32_t kept)
{
    constexpr auto kSecondHalf = static_cast<long long>(0x0808080808080808ull); // bytes 8..15 of a lane
    const __m256i shuffle = _mm256_add_epi8(
        _mm256_setr_epi64x(static_cast<long long>(packShuffle(kept)), static_cast<long long>(packShuffle(kept >> 8)),
                           static_cast<long long>(packShuffle(kept >> 16)),
                           static_cast<long long>(packShuffle(kept >> 24))),
        _mm256_setr_epi64x(0, kSecondHalf, 0, kSecondHalf));
    return _mm256_shuffle_epi8(value, shuffle);
}

inline std::size_t keptIn(std::uint32_t kept) { return static_cast<std::size_t>(__builtin_popcount(kept & 0xFF)); }

// Stores the four groups one after another; 32 bytes may be stored at
// `out`. Returns how many are kept.
TALVEX_WIDE inline std::size_t storeGroups(__m256i packed, std::uint32_t kept, unsigned char* out)
{
    const __m128i low = _mm256_castsi256_si128(packed);
    const __m128i high = _mm256_extracti128_si256(packed, 1);
    std::size_t o = 0;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
    o += keptIn(kept);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_unpackhi_epi64(low, low));
    o += keptIn(kept >> 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), high);
    o += keptIn(kept >> 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_unpackhi_epi64(high, high));
    return o + keptIn(kept >> 24);
}

// Places in the decoded text where a CR is still to go, before an LF.
struct Marks {
    std::uint32_t* at;
    std::size_t count;
};

// Room past the text a copy in chunks of 128 bytes may write.
constexpr std::size_t kCopyRoom = 128;

// How many kept bytes stand before the first bit of `bits` (all of them
// when there is none).
inline std::size_t keptBelow(std::uint32_t kept, std::uint32_t bits)
{
    return static_cast<std::size_t>(__builtin_popcount(kept & ((bits & (0u - bits)) - 1)));
}

// Thirty-two bytes of ASCII, А..я and Ё ё decoded at a step from in[i], as
// long as they are and 32 bytes are left: each lone LF marked for a CR
// before it, each CR LF kept. A step stops at anything else, a lone CR among the bytes or
// a CR last, whose LF may be the next byte. Steps follow each other by 32
// bytes whatever they hold, so that the next one's address never waits for
// this one's bytes: a letter cut between two is finished by the second.
// Each continuation byte steps to its Windows byte by
// 30 after D0 and by 70 after D1, so that the letters land on C0..FF and
// anything else off it but Ё and ё, which are put right. Stores up to 32
// bytes past what it writes. The part's positions stay in registers.
TALVEX_WIDE __attribute__((always_inline)) inline void decodeWideRun(const unsigned char* in, unsigned char* out,
                                                                   BreakLane& part, Marks& marks)
{
    __m256i leadBits = wideBytes(0xFE); // D0 and D1 alike
    __m256i leadByte = wideBytes(0xD0);
    __m256i letters = wideBytes(0xC0); // the first letter; signed, above every continuation byte
    __m256i one = wideBytes(0x01);
    __m256i letterStep = wideBytes(0x30); // D0 90..BF -> C0..EF; after D1 0x40 more
    __m256i capitalYo = wideBytes(0xB1);  // D0 81 once stepped; D1 91 becomes 01
    __m256i capitalYoFix = wideBytes(0xA8 - 0xB1);
    __m256i smallYoFix = wideBytes(0xB8 - 0x01);
    __m256i cr = wideBytes('\r');
    __m256i lf = wideBytes('\n');
    // Made once: without this the compiler makes each again at every step.
    asm("" : "+x"(leadBits), "+x"(leadByte), "+x"(letters), "+x"(one), "+x"(letterStep));
    asm("" : "+x"(capitalYo), "+x"(capitalYoFix), "+x"(smallYoFix), "+x"(cr), "+x"(lf));
    std::size_t i = part.i;
    std::size_t o = part.o;
    std::size_t lfs = 0; // LFs and CRs met, every CR the first of a CR LF
    std::size_t crs = 0;
    // The bytes of the step before; none at first, as a run begins at a
    // character.
    __m256i last = _mm256_setzero_si256();
    std::uint32_t leads = 0;
    std::uint32_t* marked = marks.at + marks.count;
    while (part.end - i >= 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        // Each byte's predecessor, the first one's from the step before.
        const __m256i before = _mm256_alignr_epi8(v, _mm256_permute2x128_si256(last, v, 0x21), 15);
        const __m256i continuationsV = _mm256_cmpgt_epi8(letters, v);
        const __m256i leadsV = _mm256_cmpeq_epi8(_mm256_and_si256(v, leadBits), leadByte);
        const __m256i afterLeadV = _mm256_cmpeq_epi8(_mm256_and_si256(before, leadBits), leadByte);
        const __m256i step = _mm256_or_si256(letterStep, _mm256_slli_epi16(_mm256_and_si256(before, one), 6));
        const __m256i stepped = _mm256_add_epi8(v, _mm256_and_si256(continuationsV, step));
        // Only a continuation byte can be B1; 01 is also ASCII.
        const __m256i capitalYoV = _mm256_cmpeq_epi8(stepped, capitalYo);
        const __m256i smallYoV = _mm256_and_si256(_mm256_cmpeq_epi8(stepped, one), continuationsV);
        const __m256i letterV = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(stepped, letters), stepped),
                                                _mm256_or_si256(capitalYoV, smallYoV));
        // Wrong: a continuation byte where no lead stands before, a lead
        // with none after, a byte above 7F that is neither, a continuation
        // byte that is no letter.
        const __m256i wrong = _mm256_or_si256(
            _mm256_or_si256(_mm256_xor_si256(continuationsV, afterLeadV),
                            _mm256_andnot_si256(_mm256_or_si256(leadsV, continuationsV), v)),
            _mm256_andnot_si256(letterV, continuationsV));
        const std::uint32_t crsHere = signsOf(_mm256_cmpeq_epi8(v, cr));
        const std::uint32_t lfsHere = signsOf(_mm256_cmpeq_epi8(v, lf));
        if ((signsOf(wrong) | (crsHere & ~(lfsHere >> 1))) != 0)
            break;
        const __m256i value = _mm256_add_epi8(
            stepped, _mm256_or_si256(_mm256_and_si256(capitalYoV, capitalYoFix), _mm256_and_si256(smallYoV, smallYoFix)));
        leads = signsOf(leadsV);
        const std::uint32_t kept = ~leads;
        const std::uint32_t loneLfs = lfsHere & ~(crsHere << 1);
        // Where each lone LF lands, for its CR to be put in as the text is
        // copied out: a slot is always written, and kept only for an LF,
        // so that a step with none or one takes no branch.
        marked[0] = static_cast<std::uint32_t>(o + keptBelow(kept, loneLfs));
        marked += loneLfs != 0;
        for (std::uint32_t more = loneLfs & (loneLfs - 1); more != 0; more &= more - 1)
            *marked++ = static_cast<std::uint32_t>(o + keptBelow(kept, more));
        o += storeGroups(packGroups(value, kept), kept, out + o);
        lfs += static_cast<std::size_t>(__builtin_popcount(lfsHere));
        crs += static_cast<std::size_t>(__builtin_popcount(crsHere));
        // A lead last is dropped here and its letter made at the next step
        // from the lead in `last`.
        last = v;
        i += 32;
    }
    // The lead of a letter the steps did not finish is given back.
    part.i = i - (leads >> 31);
    marks.count = static_cast<std::size_t>(marked - marks.at);
    part.o = o;
    part.tally.pairs += crs;
    part.tally.loneLf += lfs - crs;
}

// Runs of wide steps, and between them sixteen bytes or one character the
// narrower way.
TALVEX_WIDE __attribute__((always_inline)) inline void decodeWideLane(const unsigned char* in, unsigned char* out,
                                                                    BreakLane& part, Marks& marks)
{
    while (part.i < part.end) {
        decodeWideRun(in, out, part, marks);
        if (part.i < part.end)
            decodeStepMakingBreaks(in, out, part);
    }
}

// utf8ToWindowsMakingBreaks thirty-two bytes at a step; the two parts one
// after the other, which leaves the registers to one. The LFs the wide
// steps leave lone are told in `first` and `second`, one for each part,
// each with room for a place a byte of its part and one more.
TALVEX_WIDE TwoRuns utf8ToWindowsMakingBreaksWide(const unsigned char* in, std::size_t size, unsigned char* out,
                                                  unsigned& loss, BreakState& state, Marks& first, Marks& second)
{
    Halves halves = splitForBreaks(in, size, out, state);
    decodeWideLane(in, out, halves.first, first);
    decodeWideLane(in, out, halves.second, second);
    return joinHalves(halves, size, loss, state);
}

// Copies `size` bytes 128 at a time: a line's run of text is most often
// one such copy, so that the number of copies rarely surprises the
// processor. Reads and writes up to 127 bytes past the end.
TALVEX_WIDE inline void copyInChunks(const unsigned char* from, std::size_t size, unsigned char* to)
{
    std::size_t k = 0;
    do {
        for (std::size_t c = 0; c < 128; c += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k + c),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k + c)));
        k += 128;
    } while (k < size);
}

// Appends decoded[from, to) to the text with a CR before each LF at the
// marked places; `decoded` has 128 bytes to read past `to`.
TALVEX_WIDE void appendMakingCrs(const unsigned char* decoded, std::size_t from, std::size_t to, const Marks& marks,
                                 std::string& text)
{
    const std::size_t start = text.size();
    text.resize(start + (to - from) + marks.count + kCopyRoom);
    auto* const begin = reinterpret_cast<unsigned char*>(text.data() + start);
    unsigned char* out = begin;
    for (std::size_t k = 0; k < marks.count; ++k) {
        const std::size_t at = marks.at[k];
        copyInChunks(decoded + from, at - from, out);
        out += at - from;
        *out++ = '\r';
        from = at;
    }
    copyInChunks(decoded + from, to - from, out);
    out += to - from;
    text.resize(start + static_cast<std::size_t>(out - begin));
}

bool processorIsWide()
{
    static const bool wide = processorGathers() && __builtin_cpu_supports("avx2");
    return wide;
}
#endif

// How much of the bytes ends on a whole character: a sequence cut off by
// the end is left out. Four continuation bytes in a row are no character
// whatever follows, and are left for the decoder to find.
std::size_t wholeCharacters(const unsigned char* in, std::size_t size)
{
    std::size_t back = 0;
    while (back < 3 && back < size && isContinuation(in[size - 1 - back]))
        ++back;
    if (back == size)
        return size;
    const unsigned char lead = in[size - 1 - back];
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return back + 1 < length ? size - 1 - back : size;
}

// ---------------------------------------------------------------------------
// Windows-1251 -> UTF-8

std::size_t utf8Size(const unsigned char* in, std::size_t size)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < size; ++i)
        total += kUtf8[in[i]].length;
    return total;
}

// Writes all four table bytes every time and advances by the real length, so
// out needs three spare bytes past the result.
void windowsToUtf8(const unsigned char* in, std::size_t size, unsigned char* out)
{
    std::size_t i = 0;
    while (i < size) {
        if (size - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            if ((word & kHighBits) == 0) {
                std::memcpy(out, &word, 8);
                i += 8;
                out += 8;
                continue;
            }
        }
        const Utf8Bytes bytes = kUtf8[in[i++]];
        std::memcpy(out, &bytes, 4);
        out += bytes.length;
    }
}

// The same with the CR of each CR LF left out when `dropCr` (a text whose
// every CR is the first half of a CR LF, written with LF).
std::size_t utf8SizePortable(const unsigned char* in, std::size_t size, bool dropCr)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < size; ++i)
        total += (dropCr && in[i] == '\r') ? 0 : kUtf8[in[i]].length;
    return total;
}

std::size_t windowsToUtf8Portable(const unsigned char* in, std::size_t size, unsigned char* out, bool dropCr)
{
    unsigned char* const start = out;
    for (std::size_t i = 0; i < size; ++i) {
        const Utf8Bytes bytes = kUtf8[in[i]];
        std::memcpy(out, &bytes, 4);
        out += (dropCr && in[i] == '\r') ? 0 : bytes.length;
    }
    return static_cast<std::size_t>(out - start);
}

#ifdef TALVEX_HAS_PEXT
// Sixteen bytes at a time: each byte above 7F counts one more, the signs of
// three bytes (80..BF only) one more again, and a CR left out one less.
TALVEX_GATHER std::size_t utf8SizeGather(const unsigned char* in, std::size_t size, bool dropCr)
{
    std::size_t total = 0;
    std::size_t i = 0;
    const __m128i cr = _mm_set1_epi8('\r');
    for (; size - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
        total += 16 + static_cast<std::size_t>(__builtin_popcount(high));
        if (dropCr)
            total -= static_cast<std::size_t>(__builtin_popcount(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))));
        // 80..BF: bit 7 set and bit 6 clear.
        auto signs = high & ~static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(v, 1)));
        for (; signs != 0; signs &= signs - 1)
            total += kUtf8[in[i + static_cast<std::size_t>(__builtin_ctz(signs))]].length == 3;
    }
    return total + utf8SizePortable(in + i, size - i, dropCr);
}

// Eight bytes of ASCII and the letters А..я, Ё ё at a time: А..п become
// D0 90..D0 BF, р..я D1 80..D1 8F, Ё D0 81 and ё D1 91. Each byte is laid
// out as a pair (the byte or the lead, then the continuation) and the pairs
// are closed up with the bit gather. Writes sixteen bytes; false for
// anything else (the signs and the other letters of 80..BF).
TALVEX_GATHER inline bool encodeEight(const unsigned char* in, unsigned char* out, bool dropCr, std::size_t& stored)
{
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    const auto bytes = [](int b) { return _mm_set1_epi8(static_cast<char>(b)); };
    const __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128()); // 80..FF
    const __m128i letters = _mm_cmpeq_epi8(_mm_and_si128(v, bytes(0xC0)), bytes(0xC0)); // C0..FF
    const __m128i smallYo = _mm_cmpeq_epi8(v, bytes(0xB8));
    const __m128i yo = _mm_or_si128(smallYo, _mm_cmpeq_epi8(v, bytes(0xA8)));
    if (_mm_movemask_epi8(_mm_xor_si128(high, _mm_or_si128(letters, yo))) != 0)
        return false;
    const __m128i late = _mm_cmpeq_epi8(_mm_and_si128(v, bytes(0xF0)), bytes(0xF0)); // р..я
    const __m128i lead = _mm_or_si128(bytes(0xD0), _mm_and_si128(_mm_or_si128(late, smallYo), bytes(0x01)));
    const __m128i first = _mm_or_si128(_mm_and_si128(high, lead), _mm_andnot_si128(high, v));
    const __m128i less = _mm_or_si128(_mm_and_si128(letters, _mm_or_si128(bytes(0x30), _mm_and_si128(late, bytes(0x40)))),
                                      _mm_and_si128(yo, bytes(0x27)));
    const __m128i second = _mm_sub_epi8(v, less);
    const __m128i dropped = dropCr ? _mm_cmpeq_epi8(v, bytes('\r')) : _mm_setzero_si128();
    const auto keptFirst = static_cast<unsigned>(~_mm_movemask_epi8(dropped)) & 0xFF;
    const auto keptSecond = static_cast<unsigned>(_mm_movemask_epi8(high)) & 0xFF;
    const std::uint64_t kept = _pdep_u64(keptFirst, 0x5555) | _pdep_u64(keptSecond, 0xAAAA);
    const __m128i pairs = _mm_unpacklo_epi8(first, second);
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(pairs));
    const auto highHalf = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pairs, pairs)));
    const std::uint64_t lowPacked = _pext_u64(low, _pdep_u64(kept & 0xFF, kOnes) * 0xFF);
    const std::uint64_t highPacked = _pext_u64(highHalf, _pdep_u64(kept >> 8, kOnes) * 0xFF);
    const auto lowCount = static_cast<std::size_t>(__builtin_popcountll(kept & 0xFF));
    std::memcpy(out, &lowPacked, 8);
    std::memcpy(out + lowCount, &highPacked, 8);
    stored = lowCount + static_cast<std::size_t>(__builtin_popcountll(kept >> 8));
    return true;
}

TALVEX_GATHER inline std::size_t encodeEightAnyway(const unsigned char* in, unsigned char* out, bool dropCr)
{
    std::uint64_t word;
    std::memcpy(&word, in, 8);
    if ((word & kHighBits) == 0 && (!dropCr || zeroBytes(word ^ (0x0D * kOnes)) == 0)) {
        std::memcpy(out, &word, 8);
        return 8;
    }
    std::size_t stored = 0;
    if (encodeEight(in, out, dropCr, stored))
        return stored;
    return windowsToUtf8Portable(in, 8, out, dropCr);
}

// Sixteen bytes of ASCII with no CR to leave out are copied as they are,
// a run of Latin text or blanks at once; anything else eight at a time.
TALVEX_GATHER std::size_t windowsToUtf8Gather(const unsigned char* in, std::size_t size, unsigned char* out,
                                              bool dropCr)
{
    std::size_t i = 0;
    std::size_t o = 0;
    const __m128i cr = _mm_set1_epi8(dropCr ? '\r' : 0);
    for (; size - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, cr))) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v);
            o += 16;
            continue;
        }
        o += encodeEightAnyway(in + i, out + o, dropCr);
        o += encodeEightAnyway(in + i + 8, out + o, dropCr);
    }
    for (; size - i >= 8; i += 8)
        o += encodeEightAnyway(in + i, out + o, dropCr);
    return o + windowsToUtf8Portable(in + i, size - i, out + o, dropCr);
}
#endif

} // namespace

void RecodeKoi8(char* text, std::size_t length)
{
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = kKoiToWin[bytes[i]];
}

void RecodeKoi8(std::string& text)
{
    RecodeKoi8(text.data(), text.size());
}

void Utf8ToWindows(std::string_view text, std::string& windows)
{
    Utf8ToWindowsTelling(text, windows);
}

unsigned Utf8ToWindowsTelling(std::string_view text, std::string& windows)
{
    unsigned loss = 0;
    windows.reserve(text.size() + kRoomForEdits);
    windows.resize(text.size());
    windows.resize(utf8ToWindows(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                 reinterpret_cast<unsigned char*>(windows.data()), loss));
    return loss;
}

std::string detail::Utf8ToWindowsPortable(std::string_view text)
{
    std::string windows(text.size(), '\0');
    unsigned loss = 0;
    windows.resize(utf8ToWindowsBy(false, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                   reinterpret_cast<unsigned char*>(windows.data()), loss));
    return windows;
}

// A slice of this size, and its text in the scratch, stay in the cache.
constexpr std::size_t kDecodeSlice = 64 * 1024;
constexpr std::size_t kScratchRoom = 64; // stores past a result

std::size_t Utf8Decoder::Decode(std::string_view bytes, bool last, std::string& text)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = last ? bytes.size() : wholeCharacters(in, bytes.size());
    // Slices end on whole characters, so that none is cut between two.
    std::size_t done = 0;
    while (done < size) {
        std::size_t slice = std::min(kDecodeSlice, size - done);
        if (done + slice < size)
            slice = wholeCharacters(in + done, slice);
        if (slice == 0) // a run of continuation bytes: malformed anyway
            slice = std::min(kDecodeSlice, size - done);
        decodeSlice(in + done, slice, text);
        done += slice;
    }
    if (last && m_pendingCr) {
        text.push_back('\n');
        ++m_breaks.loneCr;
        m_pendingCr = false;
    }
    return size;
}

// Decoded with the line breaks made CR LF in one pass into the scratch,
// which stays in the cache, and appended to the text; with the wide steps
// the CRs of lone LFs are put in as the text is appended. The decoder for
// processors without a bit gather decodes first and makes the breaks in a
// second copy.
void Utf8Decoder::decodeSlice(const unsigned char* in, std::size_t size, std::string& text)
{
    BreakState state{m_pendingCr, {}};
#ifdef TALVEX_HAS_PEXT
    if (m_steps != Steps::Portable && processorGathers()) {
        if (m_scratch.size() < 2 * size + kScratchRoom + kCopyRoom)
            m_scratch.resize(2 * size + kScratchRoom + kCopyRoom);
        auto* decoded = reinterpret_cast<unsigned char*>(m_scratch.data());
        if (m_steps == Steps::Best && processorIsWide()) {
            // A place for each byte of either part and one more each.
            if (m_marks.size() < 2 * size + 2)
                m_marks.resize(2 * size + 2);
            Marks first{m_marks.data(), 0};
            Marks second{m_marks.data() + size + 1, 0};
            const TwoRuns runs = utf8ToWindowsMakingBreaksWide(in, size, decoded, m_loss, state, first, second);
            appendMakingCrs(decoded, 0, runs.firstEnd, first, text);
            appendMakingCrs(decoded, runs.secondBegin, runs.secondEnd, second, text);
        } else {
            const TwoRuns runs = utf8ToWindowsMakingBreaks(in, size, decoded, m_loss, state);
            text.append(reinterpret_cast<const char*>(decoded), runs.firstEnd);
            text.append(reinterpret_cast<const char*>(decoded + runs.secondBegin),
                        runs.secondEnd - runs.secondBegin);
        }
    } else
#endif
    {
        if (m_scratch.size() < size + kScratchRoom)
            m_scratch.resize(size + kScratchRoom);
        auto* decoded = reinterpret_cast<unsigned char*>(m_scratch.data());
        const std::size_t length = utf8ToWindowsPortable(in, size, decoded, m_loss);
        // Made long enough for every LF to become CR LF, then cut back.
        const std::size_t start = text.size();
        text.resize(start + 2 * length + kScratchRoom);
        auto* made = reinterpret_cast<unsigned char*>(text.data() + start);
        text.resize(start + copyMakingBreaks(decoded, length, made, state));
    }
    m_pendingCr = state.pendingCr;
    m_breaks.pairs += state.tally.pairs;
    m_breaks.loneLf += state.tally.loneLf;
    m_breaks.loneCr += state.tally.loneCr;
}

bool Utf8Decoder::Wide()
{
#ifdef TALVEX_HAS_PEXT
    return processorIsWide();
#else
    return false;
#endif
}

std::string Utf8ToWindows(std::string_view text)
{
    std::string windows;
    Utf8ToWindows(text, windows);
    return windows;
}

Lacked LackedInUtf8(std::string_view text, std::size_t most)
{
    Lacked lacked;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        if (in[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t from = i;
        unsigned char out = 0;
        std::size_t o = 0;
        unsigned loss = 0;
        decodeOne(in, text.size(), i, &out, o, loss);
        // A byte of no sequence is kept, never '?'.
        if ((loss & kLacking) == 0)
            continue;
        ++lacked.count;
        const std::string_view character = text.substr(from, i - from);
        if (lacked.first.size() < most
            && std::find(lacked.first.begin(), lacked.first.end(), character) == lacked.first.end())
            lacked.first.emplace_back(character);
    }
    return lacked;
}

std::size_t Utf8Size(std::string_view text, bool dropCr)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
#ifdef TALVEX_HAS_PEXT
    if (processorGathers())
        return utf8SizeGather(in, text.size(), dropCr);
#endif
    return utf8SizePortable(in, text.size(), dropCr);
}

void AppendUtf8(std::string_view text, bool dropCr, std::string& out)
{
    // Measured first, while the slice is in the cache, so that only the
    // room the text takes is cleared, with the stores past its end.
    const std::size_t start = out.size();
    out.resize(start + Utf8Size(text, dropCr) + 16);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* at = reinterpret_cast<unsigned char*>(out.data() + start);
    std::size_t size = 0;
#ifdef TALVEX_HAS_PEXT
    if (processorGathers())
        size = windowsToUtf8Gather(in, text.size(), at, dropCr);
    else
#endif
        size = windowsToUtf8Portable(in, text.size(), at, dropCr);
    out.resize(start + size);
}

std::size_t EncodeUtf8(std::string_view text, bool dropCr, char* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* at = reinterpret_cast<unsigned char*>(out);
#ifdef TALVEX_HAS_PEXT
    if (processorGathers())
        return windowsToUtf8Gather(in, text.size(), at, dropCr);
#endif
    return windowsToUtf8Portable(in, text.size(), at, dropCr);
}

namespace detail {
void AppendUtf8Portable(std::string_view text, bool dropCr, std::string& out)
{
    const std::size_t start = out.size();
    const std::size_t size = utf8SizePortable(reinterpret_cast<const unsigned char*>(text.data()), text.size(), dropCr);
    out.resize(start + size + 4);
    windowsToUtf8Portable(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                          reinterpret_cast<unsigned char*>(out.data() + start), dropCr);
    out.resize(start + size);
}
} // namespace detail

void WindowsToUtf8(std::string_view text, std::string& utf8)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = utf8Size(in, text.size());
    utf8.reserve(size + 3 + kRoomForEdits);
    utf8.resize(size + 3);
    windowsToUtf8(in, text.size(), reinterpret_cast<unsigned char*>(utf8.data()));
    utf8.resize(size);
}

std::string WindowsToUtf8(std::string_view text)
{
    std::string utf8;
    WindowsToUtf8(text, utf8);
    return utf8;
}

std::string ApplyRecoding(Recoding recoding, std::string_view text)
{
    switch (recoding) {
    case Recoding::Utf8:
        return Utf8ToWindows(text);
    case Recoding::Koi8:
    case Recoding::Dos:
        break;
    }
    std::string windows;
    windows.reserve(text.size() + kRoomForEdits);
    windows.assign(text);
    if (recoding == Recoding::Koi8)
        RecodeKoi8(windows);
    else
        Recode(windows, false);
    return windows;
}

} // namespace cyrillic
