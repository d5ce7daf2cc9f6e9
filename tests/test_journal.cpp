// The recovery journal without any window: its bytes read back up to the
// last whole record whatever happened to them, the writer's file on disk,
// and finding the journals a program left behind.

#include "files/Error.h"
#include "files/JournalFolder.h"
#include "files/JournalFormat.h"
#include "files/RecoveryJournal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journal = files::journal;

namespace {

// Every test keeps its journals in a state folder of its own.
class JournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/talvex-journal-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_state = pattern;
        ::setenv("XDG_STATE_HOME", m_state.c_str(), 1);
    }
    void TearDown() override
    {
        const std::string command = "rm -rf '" + m_state + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string folder() const { return m_state + "/talvex"; }
    std::string m_state;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

journal::Header headerOf(const std::string& name, uint32_t pid = 4242, const std::string& host = "elsewhere")
{
    journal::Header header;
    header.name = name;
    header.host = host;
    header.pid = pid;
    header.hasBase = !name.empty();
    header.baseSize = 5;
    header.baseSeconds = 1700000000;
    header.baseNanoseconds = 123456789;
    header.baseHash = journal::HashOf("hello");
    return header;
}

// A journal of a short typing session and the text after each record.
struct Session {
    std::string bytes;
    std::vector<size_t> recordEnds;   // where each whole record ends
    std::vector<std::string> texts;   // texts[k]: after the first k records past the header
};

Session typingSession()
{
    Session s;
    std::string text = "hello";
    s.bytes = journal::HeaderRecord(headerOf("/home/u/note.txt"));
    s.texts.push_back(text);
    const auto add = [&](const std::string& record, const std::string& after) {
        s.bytes += record;
        s.recordEnds.push_back(s.bytes.size());
        s.texts.push_back(after);
    };
    add(journal::EditRecord(5, 0, "!"), "hello!");
    add(journal::EditRecord(0, 1, "J"), "Jello!");
    add(journal::EditRecord(6, 0, std::string("\r\n\xc0\0\xff", 5)), std::string("Jello!\r\n\xc0\0\xff", 11));
    add(journal::EditRecord(1, 4, ""), std::string("J!\r\n\xc0\0\xff", 7));
    return s;
}

size_t headerLength(const Session& s)
{
    return s.recordEnds.front() - journal::EditRecord(5, 0, "!").size();
}

} // namespace

TEST(JournalFormat, HeaderRoundTrip)
{
    const journal::Header header = headerOf(std::string("/tmp/\xcf\xf0\xe8\xe2\xe5\xf2.txt"), 77, "box");
    const journal::Contents contents = journal::Read(journal::HeaderRecord(header));
    ASSERT_TRUE(contents.valid);
    EXPECT_EQ(contents.header.name, header.name);
    EXPECT_EQ(contents.header.host, "box");
    EXPECT_EQ(contents.header.pid, 77u);
    EXPECT_TRUE(contents.header.hasBase);
    EXPECT_EQ(contents.header.baseSize, 5u);
    EXPECT_EQ(contents.header.baseSeconds, 1700000000);
    EXPECT_EQ(contents.header.baseNanoseconds, 123456789u);
    EXPECT_EQ(contents.header.baseHash, journal::HashOf("hello"));
    EXPECT_FALSE(contents.text.has_value());
    EXPECT_TRUE(contents.edits.empty());
}

TEST(JournalFormat, ReplayFollowsEveryEdit)
{
    const Session s = typingSession();
    const journal::Contents contents = journal::Read(s.bytes);
    ASSERT_TRUE(contents.valid);
    EXPECT_EQ(contents.wholeBytes, s.bytes.size());
    std::string text = "hello";
    EXPECT_EQ(journal::Replay(contents, text), 4u);
    EXPECT_EQ(text, s.texts.back());
}

// A kill in the middle of a write leaves any prefix of the journal: each
// reads as the text after its last whole record, never a mix.
TEST(JournalFormat, EveryTruncationGivesTheTextOfItsLastWholeRecord)
{
    const Session s = typingSession();
    const size_t header = headerLength(s);
    for (size_t length = 0; length <= s.bytes.size(); ++length) {
        const journal::Contents contents = journal::Read(std::string_view(s.bytes).substr(0, length));
        if (length < header) {
            EXPECT_FALSE(contents.valid) << "length " << length;
            continue;
        }
        ASSERT_TRUE(contents.valid) << "length " << length;
        size_t whole = 0;
        while (whole < s.recordEnds.size() && s.recordEnds[whole] <= length)
            ++whole;
        std::string text = "hello";
        journal::Replay(contents, text);
        EXPECT_EQ(text, s.texts[whole]) << "length " << length;
        EXPECT_EQ(contents.wholeBytes, whole == 0 ? header : s.recordEnds[whole - 1]) << "length " << length;
    }
}

// A damaged byte ends the journal at the record it is in.
TEST(JournalFormat, EveryDamagedByteEndsTheReplayBeforeItsRecord)
{
    const Session s = typingSession();
    const size_t header = headerLength(s);
    for (size_t at = 0; at < s.bytes.size(); ++at) {
        std::string damaged = s.bytes;
        damaged[at] = char(damaged[at] ^ 0x5a);
        const journal::Contents contents = journal::Read(damaged);
        if (at < header) {
            EXPECT_FALSE(contents.valid) << "byte " << at;
            continue;
        }
        ASSERT_TRUE(contents.valid) << "byte " << at;
        size_t whole = 0;
        while (s.recordEnds[whole] <= at)
            ++whole;
        std::string text = "hello";
        journal::Replay(contents, text);
        EXPECT_EQ(text, s.texts[whole]) << "byte " << at;
    }
}

TEST(JournalFormat, AWholeTextNeedsNoBaseAndStartsTheEditsAgain)
{
    std::string bytes = journal::HeaderRecord(headerOf(""));
    bytes += journal::EditRecord(0, 0, "lost");
    bytes += journal::TextRecord("privet");
    bytes += journal::EditRecord(6, 0, "!");
    const journal::Contents contents = journal::Read(bytes);
    ASSERT_TRUE(contents.text.has_value());
    EXPECT_EQ(*contents.text, "privet");
    ASSERT_EQ(contents.edits.size(), 1u);
    std::string text = "whatever the base";
    journal::Replay(contents, text);
    EXPECT_EQ(text, "privet!");
}

TEST(JournalFormat, AnEditOutsideTheTextEndsTheReplay)
{
    struct Case {
        uint64_t pos, removed;
    } cases[] = {{7, 0}, {6, 1}, {1, 6}, {~uint64_t(0), 1}, {1, ~uint64_t(0)}}; // on "+hello"
    for (const Case& c : cases) {
        std::string bytes = journal::HeaderRecord(headerOf("/n"));
        bytes += journal::EditRecord(0, 0, "+");
        bytes += journal::EditRecord(c.pos, c.removed, "x");
        bytes += journal::EditRecord(0, 0, "never");
        std::string text = "hello";
        EXPECT_EQ(journal::Replay(journal::Read(bytes), text), 1u) << c.pos << " " << c.removed;
        EXPECT_EQ(text, "+hello");
    }
}

TEST(JournalFormat, GarbageIsNoJournal)
{
    for (const std::string bytes : {std::string(), std::string("TALVEXJ1"), std::string("TALVEXJ2") + "H",
                                    std::string(100, '\0'), std::string("TALVEXJ1E\x04\0\0\0abcd\0\0\0\0", 21)})
        EXPECT_FALSE(journal::Read(bytes).valid);
}

TEST(JournalFormat, TheHashSeesEveryByteAndItsPlace)
{
    const std::string text = "abcdefgh";
    EXPECT_NE(journal::HashOf(text), journal::HashOf("abcdefgi"));
    EXPECT_NE(journal::HashOf(text), journal::HashOf("bacdefgh"));
    EXPECT_NE(journal::HashOf(text), journal::HashOf(text + '\0'));
    journal::Hasher pieces;
    pieces.Add("abc");
    pieces.Add("defgh");
    EXPECT_EQ(pieces.Value(), journal::HashOf(text));
}

// Past a block of 32 bytes and across blocks, in pieces cut anywhere.
TEST(JournalFormat, TheHashOfALongTextIsTheSameInAnyPieces)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += char('a' + i % 26);
    const uint64_t whole = journal::HashOf(text);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        journal::Hasher pieces;
        pieces.Add(std::string_view(text).substr(0, cut));
        pieces.Add(std::string_view(text).substr(cut, 7));
        if (cut + 7 < text.size())
            pieces.Add(std::string_view(text).substr(cut + 7));
        ASSERT_EQ(pieces.Value(), whole) << "cut at " << cut;
    }
    for (size_t at = 0; at < text.size(); ++at) {
        std::string changed = text;
        changed[at] = '#';
        ASSERT_NE(journal::HashOf(changed), whole) << "byte " << at;
    }
}

TEST_F(JournalTest, TheWriterKeepsEveryEditOnDiskInAPrivateFile)
{
    files::RecoveryJournal writer;
    writer.Begin(headerOf("/a.txt", journal::ThisProcess(), journal::ThisHost()));
    writer.RecordText("abc");
    writer.Record(3, 0, "d");
    writer.Record(0, 1, "");
    writer.Sync();
    const std::string path = writer.FileName().toStdString();
    ASSERT_EQ(path.rfind(folder() + "/", 0), 0u) << path;
    struct stat st {};
    ASSERT_EQ(::stat(folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const journal::Contents contents = journal::Read(readFile(path));
    ASSERT_TRUE(contents.valid);
    EXPECT_EQ(contents.header.name, "/a.txt");
    std::string text;
    journal::Replay(contents, text);
    EXPECT_EQ(text, "bcd");

    writer.Discard();
    writer.Sync();
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

// Nobody waits on Sync here: the writer's own delay brings the edit to disk.
TEST_F(JournalTest, AnEditReachesTheDiskWithinTwoSecondsUnasked)
{
    files::RecoveryJournal writer;
    writer.Begin(headerOf("/a.txt"));
    writer.Record(0, 0, "typed");
    const std::string path = writer.FileName().toStdString();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string text = "hello";
    while (std::chrono::steady_clock::now() < deadline) {
        text = "hello";
        journal::Replay(journal::Read(readFile(path)), text);
        if (text != "hello")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(text, "typedhello");
}

// The destructor is the program ending without a decision (a lost
// session): what was queued stays on disk, the lock goes.
TEST_F(JournalTest, AnOpenJournalIsLockedAndOutlivesItsWriter)
{
    std::string path;
    {
        files::RecoveryJournal writer;
        writer.Begin(headerOf("/b.txt"));
        writer.Record(0, 0, "kept");
        path = writer.FileName().toStdString();
        const int other = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
        EXPECT_FALSE(journal::FindLeft("/b.txt").has_value()); // still kept by its program
    }
    const std::optional<journal::LeftJournal> left = journal::FindLeft("/b.txt");
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->path().toStdString(), path);
    std::string text = "hello";
    journal::Replay(left->Read(), text);
    EXPECT_EQ(text, "kepthello");
}

TEST_F(JournalTest, FindingLeavesOtherDocumentsAndThisProcessAlone)
{
    journal::MakeFolder();
    writeFile(folder() + "/x-1-1.journal", journal::HeaderRecord(headerOf("/one.txt")));
    writeFile(folder() + "/x-2-1.journal", journal::HeaderRecord(headerOf("/two.txt")));
    writeFile(folder() + "/x-3-1.journal",
              journal::HeaderRecord(headerOf("/two.txt", journal::ThisProcess(), journal::ThisHost())));
    writeFile(folder() + "/x-4-1.journal", "not a journal");
    writeFile(folder() + "/notes.txt", journal::HeaderRecord(headerOf("/three.txt")));
    EXPECT_FALSE(journal::FindLeft("/three.txt").has_value());
    EXPECT_FALSE(journal::FindLeft("").has_value());
    std::optional<journal::LeftJournal> two = journal::FindLeft("/two.txt");
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->path().toStdString(), folder() + "/x-2-1.journal");
    // Held while it is looked at: nobody else finds it meanwhile.
    const int other = ::open((folder() + "/x-2-1.journal").c_str(), O_RDONLY);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    two->Remove();
    EXPECT_NE(::access((folder() + "/x-2-1.journal").c_str(), F_OK), 0);
    EXPECT_FALSE(journal::FindLeft("/two.txt").has_value());
}

TEST_F(JournalTest, TheNewestLeftJournalIsOffered)
{
    journal::MakeFolder();
    writeFile(folder() + "/old.journal", journal::HeaderRecord(headerOf("")));
    writeFile(folder() + "/new.journal", journal::HeaderRecord(headerOf("")));
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder() + "/old.journal").c_str(), times, 0), 0);
    const std::optional<journal::LeftJournal> left = journal::FindLeft("");
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->path().toStdString(), folder() + "/new.journal");
}

TEST_F(JournalTest, AFolderThatCannotBeMadeSaysWhy)
{
    writeFile(m_state + "/file", "in the way");
    ::setenv("XDG_STATE_HOME", (m_state + "/file/state").c_str(), 1);
    files::RecoveryJournal writer;
    try {
        writer.Begin(headerOf("/a.txt"));
        FAIL() << "no error";
    } catch (const files::Error& e) {
        const std::string message = e.message().toStdString();
        EXPECT_EQ(message.rfind("Cannot create folder " + m_state + "/file/state", 0), 0u) << message;
        EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
    }
    EXPECT_FALSE(writer.Active());
    writer.Record(0, 0, "ignored"); // editing goes on
}
