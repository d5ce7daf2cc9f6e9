// Helper of bench/gigabyte_commands.sh, compiled by it (not part of the CMake
// build): makes the test file and measures two of the floors the whole-process
// figures stand beside.
//   gigabyte_floor make FILE MIB   Russian prose in Windows-1251, CR LF lines
//                                  of 40-85 bytes, exactly MIB MiB; the word
//                                  "Финал" only on the last line.
//   gigabyte_floor read FILE       one read of the file into fresh memory
//   gigabyte_floor scan FILE       memchr over the file's bytes held in memory,
//                                  for a byte it lacks
//   gigabyte_floor fold FILE       the same scan for a case-blind search: each
//                                  byte looked up in a 256-byte fold table
// read, scan and fold print "WALL_MS CPU_MS" of the measured part.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// UTF-8 Cyrillic (А..я, ё, Ё) to Windows-1251; other bytes pass unchanged.
std::string to1251(const char* utf8)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        if (*p < 0x80) {
            out += char(*p++);
            continue;
        }
        const unsigned code = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        p += 2;
        if (code == 0x401)
            out += char(0xA8);
        else if (code == 0x451)
            out += char(0xB8);
        else
            out += char(0xC0 + (code - 0x410));
    }
    return out;
}

// Everyday words; "ст" is frequent among them, and none holds "финал".
const char* const kWords[] = {
    "и", "в", "не", "на", "с", "что", "как", "по", "но", "к", "у", "из", "за", "от", "о", "же",
    "стол", "стена", "город", "старый", "стоял", "просто", "место", "стало", "вместе", "честно",
    "быстро", "часто", "после", "листья", "утро", "вечер", "окно", "дорога", "снег", "дождь",
    "тихо", "сосед", "страница", "история", "письмо", "столица", "станция", "поезд", "мост",
    "лес", "река", "берег", "небо", "солнце", "ветер", "долго", "сегодня", "завтра", "вчера",
    "книга", "слово", "память", "радость", "молодость", "пространство", "настроение",
    "шёл", "смотрел", "говорил", "думала", "пришёл", "ответила", "спросил", "увидел", "знаю",
    "костёр", "чистый", "густой", "светлый", "тёмный", "холодный", "тёплый", "зелёный",
    "ещё", "уже", "всегда", "никогда", "теперь", "потом", "здесь", "там", "куда", "откуда",
    "дом", "сад", "мама", "отец", "брат", "сестра", "друг", "гость", "хозяин", "работа",
    "улица", "площадь", "трамвай", "вокзал", "простор", "счастье", "тишина", "звезда",
};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

struct Random { // xorshift64: the same file on every machine
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t below(size_t n) { return size_t(next() % n); }
};

// One sentence-like line of `target` content bytes or a little less (never
// under 38), with a full stop; a capital first letter unless it goes on
// after another word.
std::string proseLine(const std::vector<std::string>& words, Random& random, size_t target, bool capital = true)
{
    std::string line;
    for (int misses = 0; misses < 5;) {
        const std::string& word = words[random.below(words.size())];
        if (line.size() + (line.empty() ? 0 : 1) + word.size() + 1 > target) {
            ++misses;
            continue;
        }
        if (!line.empty())
            line += random.below(9) == 0 ? ", " : " ";
        if (line.size() + word.size() + 1 > target) { // the comma took the room
            line.pop_back();
            line.pop_back();
            break;
        }
        line += word;
    }
    while (line.size() + 3 <= target && line.size() + 1 < 38)
        line += " и";
    line += '.';
    if (capital && static_cast<unsigned char>(line[0]) >= 0xE0)
        line[0] = char(line[0] - 0x20); // а..я -> А..Я
    return line;
}

int make(const char* path, long mib)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < kWordCount; ++i)
        words.push_back(to1251(kWords[i]));
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return std::perror(path), 1;
    const size_t total = size_t(mib) << 20;
    const std::string marker = to1251("Финал");
    Random random;
    size_t left = total;
    std::string block;
    auto put = [&](const std::string& line) {
        block += line;
        block += "\r\n";
        left -= line.size() + 2;
        if (block.size() >= (1u << 20)) {
            std::fwrite(block.data(), 1, block.size(), file);
            block.clear();
        }
    };
    // Exactly `size` bytes with the CR LF: spaces make up the rest before
    // the full stop.
    auto exactLine = [&](std::string line, size_t size) {
        while (line.size() + 2 < size)
            line.insert(line.size() - 1, " ");
        return line;
    };
    // Lines of 40-85 bytes with their CR LF, until 86-170 bytes are left
    // for the last two, the marker word opening the very last.
    while (left > 170)
        put(proseLine(words, random, 39 + random.below(45)));
    const size_t first = left / 2, second = left - first;
    put(exactLine(proseLine(words, random, first - 2), first));
    put(exactLine(marker + " " + proseLine(words, random, second - 2 - marker.size() - 1, false), second));
    std::fwrite(block.data(), 1, block.size(), file);
    if (std::fclose(file) != 0 || left != 0)
        return std::fprintf(stderr, "%s: not written whole\n", path), 1;
    return 0;
}

double wallMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Reads the whole file into a new allocation; the kernel gives it fresh
// pages as read() fills them.
char* readWhole(const char* path, size_t& size)
{
    const int fd = open(path, O_RDONLY);
    struct stat info{};
    if (fd < 0 || fstat(fd, &info) != 0)
        return std::perror(path), nullptr;
    size = size_t(info.st_size);
    char* bytes = static_cast<char*>(std::malloc(size + 1));
    size_t done = 0;
    while (bytes && done < size) {
        const ssize_t got = ::read(fd, bytes + done, size - done);
        if (got <= 0)
            return std::perror(path), nullptr;
        done += size_t(got);
    }
    close(fd);
    return bytes;
}

int readFloor(const char* path)
{
    const double wall = wallMs(), cpu = cpuMs();
    size_t size = 0;
    char* bytes = readWhole(path, size);
    if (!bytes)
        return 1;
    std::printf("%.1f %.1f\n", wallMs() - wall, cpuMs() - cpu);
    std::free(bytes);
    return 0;
}

int scanFloor(const char* path)
{
    size_t size = 0;
    char* bytes = readWhole(path, size);
    if (!bytes)
        return 1;
    const double wall = wallMs(), cpu = cpuMs();
    const void* found = std::memchr(bytes, 0, size); // prose holds no NUL
    const double wallTaken = wallMs() - wall, cpuTaken = cpuMs() - cpu;
    if (found)
        return std::fprintf(stderr, "%s: holds a NUL byte\n", path), 1;
    std::printf("%.1f %.1f\n", wallTaken, cpuTaken);
    std::free(bytes);
    return 0;
}

// The floor of a case-blind search: every byte read through a table that
// folds capitals (Latin and Cyrillic) to small letters, for a byte the
// prose lacks.
int foldScanFloor(const char* path)
{
    size_t size = 0;
    char* bytes = readWhole(path, size);
    if (!bytes)
        return 1;
    unsigned char fold[256];
    for (int b = 0; b < 256; ++b)
        fold[b] = static_cast<unsigned char>((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF) ? b + 32 : b);
    fold[0xA8] = 0xB8; // Ё
    const double wall = wallMs(), cpu = cpuMs();
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    size_t at = 0;
    while (at < size && fold[text[at]] != 0)
        ++at;
    const double wallTaken = wallMs() - wall, cpuTaken = cpuMs() - cpu;
    if (at < size)
        return std::fprintf(stderr, "%s: holds a NUL byte\n", path), 1;
    std::printf("%.1f %.1f\n", wallTaken, cpuTaken);
    std::free(bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "make") == 0)
        return make(argv[2], std::atol(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "read") == 0)
        return readFloor(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "scan") == 0)
        return scanFloor(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "fold") == 0)
        return foldScanFloor(argv[2]);
    std::fprintf(stderr, "usage: %s make FILE MIB | read FILE | scan FILE | fold FILE\n", argv[0]);
    return 2;
}
