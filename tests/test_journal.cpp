// The recovery journal without any window: its bytes read back up to the
// last whole record whatever happened to them, the writer's file on disk,
// and finding the journals a program left behind.

#include "engine/TextBuffer.h"
#include "files/Error.h"
#include "files/JournalFolder.h"
#include "files/JournalFormat.h"
#include "files/RecoveryJournal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// The same session going on with returns: an undo and redo of large steps
// that name an earlier record's text instead of writing it again.
Session returningSession()
{
    Session s = typingSession();
    const auto add = [&](const std::string& record, const std::string& after) {
        s.bytes += record;
        s.recordEnds.push_back(s.bytes.size());
        s.texts.push_back(after);
    };
    add(journal::ReturnRecord(2), "Jello!");
    add(journal::EditRecord(5, 1, "?"), "Jello?");
    add(journal::ReturnRecord(4), s.texts[4]);
    add(journal::ReturnRecord(6), "Jello?");
    add(journal::ReturnRecord(0), "hello");
    add(journal::EditRecord(0, 0, "O, "), "O, hello");
    return s;
}

// The message of the error a journal's start raises; "no error" when none.
std::string whyBeginFails(files::RecoveryJournal& writer)
{
    try {
        writer.Begin(headerOf("/a.txt"));
    } catch (const files::Error& e) {
        return e.message().toStdString();
    }
    return "no error";
}

size_t headerLength(const Session& s)
{
    return s.recordEnds.front() - journal::EditRecord(5, 0, "!").size();
}

} // namespace

TEST(JournalFormat, HeaderRoundTrip)
{
    journal::Header header = headerOf(std::string("/tmp/\xcf\xf0\xe8\xe2\xe5\xf2.txt"), 77, "box");
    header.formEncoding = 1; // UTF-8
    header.formBreaks = 1;   // LF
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
    EXPECT_EQ(contents.header.formEncoding, 1u);
    EXPECT_EQ(contents.header.formBreaks, 1u);
    EXPECT_FALSE(contents.text.has_value());
    EXPECT_TRUE(contents.edits.empty());
}

// A journal written before the form was kept in its header (the header
// ends after the base's hash) still reads: Windows-1251 with CR LF. Its
// bytes are spelt out here as that version wrote them.
TEST(JournalFormat, AHeaderWithoutTheFormReadsAsWindows1251CrLf)
{
    std::string payload;
    const auto put = [&payload](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            payload.push_back(char((value >> (8 * i)) & 0xff));
    };
    put(6, 4);
    payload += "/a.txt";
    put(3, 4);
    payload += "box";
    put(77, 4);                                 // pid
    put(1, 1);                                  // has a base
    put(5, 8);                                  // its size
    put(1700000000, 8);                         // seconds
    put(123456789, 4);                          // nanoseconds
    put(journal::HashOf("hello"), 8);
    std::string frame(1, 'H');
    for (int i = 0; i < 4; ++i)
        frame.push_back(char((payload.size() >> (8 * i)) & 0xff));
    journal::Hasher check;
    check.Add(frame);
    check.Add(payload);
    const uint64_t value = check.Value();
    std::string bytes = std::string(journal::kTag) + frame + payload;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((uint32_t(value ^ (value >> 32)) >> (8 * i)) & 0xff));
    const journal::Contents contents = journal::Read(bytes + journal::EditRecord(0, 0, "x"));
    ASSERT_TRUE(contents.valid);
    EXPECT_EQ(contents.header.name, "/a.txt");
    EXPECT_EQ(contents.header.pid, 77u);
    EXPECT_EQ(contents.header.formEncoding, 0u);
    EXPECT_EQ(contents.header.formBreaks, 0u);
    EXPECT_EQ(contents.edits.size(), 1u);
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

namespace {

// The sessions the next two tests cut and damage, by name.
std::vector<std::pair<const char*, Session>> sessions()
{
    return {{"typing", typingSession()}, {"typing, undone and redone", returningSession()}};
}

void expectEveryTruncationReadsToItsLastWholeRecord(const Session& s)
{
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

void expectEveryDamagedByteEndsTheReplayBeforeItsRecord(const Session& s)
{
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

} // namespace

// A kill in the middle of a write leaves any prefix of the journal: each
// reads as the text after its last whole record, never a mix.
TEST(JournalFormat, EveryTruncationGivesTheTextOfItsLastWholeRecord)
{
    for (const auto& [name, session] : sessions()) {
        SCOPED_TRACE(name);
        expectEveryTruncationReadsToItsLastWholeRecord(session);
    }
}

// A damaged byte ends the journal at the record it is in.
TEST(JournalFormat, EveryDamagedByteEndsTheReplayBeforeItsRecord)
{
    for (const auto& [name, session] : sessions()) {
        SCOPED_TRACE(name);
        expectEveryDamagedByteEndsTheReplayBeforeItsRecord(session);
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

// A return leads back to the text after the record it names, through a
// whole text and other returns; one that names itself, a later record or
// holds more than its number is damage, and ends the journal before it.
TEST(JournalFormat, AReturnLeadsBackToTheTextAfterTheRecordItNames)
{
    const auto edit = [](uint64_t pos, uint64_t removed, const char* inserted) {
        return journal::EditRecord(pos, removed, inserted);
    };
    // A return record framed and checked by hand around any payload: the
    // one made around its own number must be the writer's.
    const auto returnWith = [](const std::string& payload) {
        std::string record(1, 'R');
        const uint32_t length = uint32_t(payload.size());
        record.append(reinterpret_cast<const char*>(&length), 4);
        record += payload;
        const uint64_t check = journal::HashOf(record);
        const uint32_t folded = uint32_t(check ^ (check >> 32));
        record.append(reinterpret_cast<const char*>(&folded), 4);
        return record;
    };
    const std::string one("\x01\0\0\0\0\0\0\0", 8);
    ASSERT_EQ(returnWith(one), journal::ReturnRecord(1));
    const std::string longReturn = returnWith(one + "x");
    struct Case {
        const char* name;
        std::vector<std::string> records; // after the header; the base is "hello"
        const char* text;
        size_t whole; // records read
    } cases[] = {
        {"back to the base", {edit(0, 5, "bye"), journal::ReturnRecord(0)}, "hello", 2},
        {"back, then an edit", {edit(5, 0, "!"), edit(0, 0, "+"), journal::ReturnRecord(1), edit(0, 0, "-")},
         "-hello!", 4},
        {"back and forth", {edit(5, 0, "!"), journal::ReturnRecord(0), journal::ReturnRecord(1)}, "hello!", 3},
        {"through a whole text", {journal::TextRecord("privet"), edit(6, 0, "!"), journal::ReturnRecord(1)},
         "privet", 3},
        {"back before a whole text", {journal::TextRecord("privet"), journal::ReturnRecord(0)}, "hello", 2},
        {"a return that names itself", {edit(5, 0, "!"), journal::ReturnRecord(2), edit(0, 0, "never")},
         "hello!", 1},
        {"a return that names a later record", {edit(5, 0, "!"), journal::ReturnRecord(3), edit(0, 0, "x")},
         "hello!", 1},
        {"a return with a byte more", {edit(5, 0, "!"), longReturn}, "hello!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = journal::HeaderRecord(headerOf("/n"));
        const size_t header = bytes.size();
        std::vector<size_t> ends;
        for (const std::string& record : c.records) {
            bytes += record;
            ends.push_back(bytes.size());
        }
        const journal::Contents contents = journal::Read(bytes);
        ASSERT_TRUE(contents.valid);
        EXPECT_EQ(contents.wholeBytes, c.whole == 0 ? header : ends[c.whole - 1]);
        std::string text = "hello";
        journal::Replay(contents, text);
        EXPECT_EQ(text, c.text);
    }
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
// The writer reports nothing but the sync it was asked for, so the test
// waits, with a generous limit, for the edit to show in the file.
TEST_F(JournalTest, AnEditReachesTheDiskUnasked)
{
    files::RecoveryJournal writer;
    writer.Begin(headerOf("/a.txt"));
    writer.Record(0, 0, "typed");
    const std::string path = writer.FileName().toStdString();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string text = "hello";
    while (std::chrono::steady_clock::now() < limit) {
        text = "hello";
        journal::Replay(journal::Read(readFile(path)), text);
        if (text != "hello")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(text, "typedhello");
}

// The destructor is the window going without a decision (a lost
// session): what was queued stays on disk, and the journal stays locked
// until the program ends, for only then is it left behind.
TEST_F(JournalTest, AnOpenJournalIsLockedUntilItsProgramEnds)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            files::RecoveryJournal writer;
            writer.Begin(headerOf("/b.txt"));
            writer.Record(0, 0, "kept");
        }
        // The writer is gone, its program is not.
        const bool found = !journal::FindLeft("/b.txt").empty();
        ::_exit(found ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "offered while its program still ran";
    std::vector<journal::LeftJournal> left = journal::FindLeft("/b.txt");
    ASSERT_EQ(left.size(), 1u);
    std::string text = "hello";
    journal::Replay(left.front().Read(), text);
    EXPECT_EQ(text, "kepthello");
}

TEST_F(JournalTest, AJournalOfThisProcessIsLockedAgainstItself)
{
    files::RecoveryJournal writer;
    writer.Begin(headerOf("/c.txt"));
    writer.Sync();
    const int other = ::open(writer.FileName().toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    EXPECT_TRUE(journal::FindLeft("/c.txt").empty());
}

// Only the lock tells whether a journal's program lives: a header naming
// this very host and process number (numbers repeat in containers and
// after restarts) is found as well as any other.
TEST_F(JournalTest, FindingLeavesOtherDocumentsAndLockedJournalsAlone)
{
    journal::MakeFolder();
    writeFile(folder() + "/x-1-1.journal", journal::HeaderRecord(headerOf("/one.txt")));
    writeFile(folder() + "/x-2-1.journal", journal::HeaderRecord(headerOf("/two.txt")));
    writeFile(folder() + "/x-3-1.journal",
              journal::HeaderRecord(headerOf("/two.txt", journal::ThisProcess(), journal::ThisHost())));
    writeFile(folder() + "/x-4-1.journal", "not a journal");
    writeFile(folder() + "/notes.txt", journal::HeaderRecord(headerOf("/three.txt")));
    const timespec older[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder() + "/x-2-1.journal").c_str(), older, 0), 0);
    EXPECT_TRUE(journal::FindLeft("/three.txt").empty());
    EXPECT_TRUE(journal::FindLeft("").empty());
    std::vector<journal::LeftJournal> two = journal::FindLeft("/two.txt");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].path().toStdString(), folder() + "/x-3-1.journal"); // the newer
    EXPECT_EQ(two[0].header().pid, journal::ThisProcess());
    EXPECT_EQ(two[1].path().toStdString(), folder() + "/x-2-1.journal");
    // Held while they are looked at: nobody else finds them meanwhile.
    const int other = ::open((folder() + "/x-2-1.journal").c_str(), O_RDONLY);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    EXPECT_TRUE(journal::FindLeft("/two.txt").empty());
    two[1].Remove();
    two[0].Release();
    EXPECT_NE(::access((folder() + "/x-2-1.journal").c_str(), F_OK), 0);
    ASSERT_EQ(journal::FindLeft("/two.txt").size(), 1u);
    EXPECT_EQ(journal::FindAllLeft().size(), 2u); // /one.txt's and /two.txt's
}

// A kill while a journal is made or written anew can leave it empty or cut
// before its header is whole: such a journal of ours whose program has gone
// is removed when left journals are looked for, and never offered. One in
// use (locked), one not named as ours and one of another format stay.
TEST_F(JournalTest, AJournalCutBeforeItsHeaderIsRemovedWhenItsProgramHasGone)
{
    journal::MakeFolder();
    const std::string whole = journal::HeaderRecord(headerOf("/a.txt"));
    std::string damaged = whole;
    damaged[damaged.size() - 3] ^= 0x20;
    struct Case {
        const char* file;
        std::string bytes;
        bool locked;
        bool removed;
    } cases[] = {
        {"x-5-1.journal", "", false, true},
        {"x-5-2.journal", std::string(journal::kTag.substr(0, 4)), false, true},
        {"x-5-3.journal", std::string(journal::kTag), false, true},
        {"x-5-4.journal", whole.substr(0, whole.size() / 2), false, true},
        {"x-5-5.journal", whole.substr(0, whole.size() - 1), false, true},
        {"host-with-dash-77-12.journal", damaged, false, true},
        {"x-6-1.journal", "", true, false},                        // its program runs
        {"x-6-2.journal", whole.substr(0, whole.size() / 2), true, false},
        {"cut.journal", "", false, false},                         // not a name of ours
        {"x-6-.journal", "", false, false},
        {"x-y-1.journal", "", false, false},
        {"x-6-3.journal", "TALVEXJ9 another format", false, false},
        {"x-6-4.txt", "", false, false},
    };
    std::vector<int> locks;
    for (const Case& c : cases) {
        writeFile(folder() + "/" + c.file, c.bytes);
        if (c.locked) {
            const int fd = ::open((folder() + "/" + c.file).c_str(), O_RDONLY);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            locks.push_back(fd);
        }
    }
    writeFile(folder() + "/x-1-1.journal", whole);
    // Looking for another document's journals removes them as well.
    EXPECT_TRUE(journal::FindLeft("/b.txt").empty());
    for (const Case& c : cases)
        EXPECT_EQ(::access((folder() + "/" + c.file).c_str(), F_OK) != 0, c.removed) << c.file;
    std::vector<journal::LeftJournal> every = journal::FindAllLeft();
    ASSERT_EQ(every.size(), 1u);
    EXPECT_EQ(every[0].path().toStdString(), folder() + "/x-1-1.journal");
    every.clear(); // left for later
    for (const int fd : locks)
        ::close(fd);
    // Once their program has gone, the cut ones in use go as well.
    EXPECT_EQ(journal::FindAllLeft().size(), 1u);
    EXPECT_NE(::access((folder() + "/x-6-1.journal").c_str(), F_OK), 0);
    EXPECT_NE(::access((folder() + "/x-6-2.journal").c_str(), F_OK), 0);
}

TEST_F(JournalTest, EveryLeftJournalIsFoundNewestFirst)
{
    journal::MakeFolder();
    writeFile(folder() + "/old.journal", journal::HeaderRecord(headerOf("")));
    writeFile(folder() + "/named.journal", journal::HeaderRecord(headerOf("/n.txt")));
    writeFile(folder() + "/new.journal", journal::HeaderRecord(headerOf("")));
    const timespec oldest[2] = {{1000000000, 0}, {1000000000, 0}};
    const timespec middle[2] = {{1100000000, 0}, {1100000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder() + "/old.journal").c_str(), oldest, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder() + "/named.journal").c_str(), middle, 0), 0);
    std::vector<journal::LeftJournal> unnamed = journal::FindLeft("");
    ASSERT_EQ(unnamed.size(), 2u);
    EXPECT_EQ(unnamed[0].path().toStdString(), folder() + "/new.journal");
    unnamed.clear();
    const std::vector<journal::LeftJournal> every = journal::FindAllLeft();
    ASSERT_EQ(every.size(), 3u);
    EXPECT_EQ(every[0].path().toStdString(), folder() + "/new.journal");
    EXPECT_EQ(every[1].path().toStdString(), folder() + "/named.journal");
    EXPECT_EQ(every[2].path().toStdString(), folder() + "/old.journal");
}

// A folder someone else could have made or could enter is never used nor
// read from: journals hold the user's text, and one planted there must not
// be offered as the user's own.
TEST_F(JournalTest, AFolderOpenToOthersOrALinkIsRefusedAndNotRead)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> make;
        const char* reason;
    } cases[] = {
        {"open to others", [](const std::string& f) { ::mkdir(f.c_str(), 0700); ::chmod(f.c_str(), 0777); },
         "other users may open it (mode 777)"},
        {"readable by the group", [](const std::string& f) { ::mkdir(f.c_str(), 0700); ::chmod(f.c_str(), 0750); },
         "other users may open it (mode 750)"},
        {"a symbolic link", [this](const std::string& f) {
             const std::string real = m_state + "/elsewhere";
             ::mkdir(real.c_str(), 0700);
             ASSERT_EQ(::symlink(real.c_str(), f.c_str()), 0);
         }, "it is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string command = "rm -rf '" + folder() + "' '" + m_state + "/elsewhere'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        c.make(folder());
        writeFile(folder() + "/planted.journal",
                  journal::HeaderRecord(headerOf("/mine.txt")) + journal::TextRecord("someone else's"));
        EXPECT_TRUE(journal::FindLeft("/mine.txt").empty());
        EXPECT_TRUE(journal::FindAllLeft().empty());
        files::RecoveryJournal writer;
        EXPECT_EQ(whyBeginFails(writer), "Cannot use folder " + folder() + "\n" + folder() + ": " + c.reason);
        EXPECT_FALSE(writer.Active());
    }
}

// As root the test can give a journal to another user: it is never read,
// even in the user's own folder.
TEST_F(JournalTest, AJournalOfAnotherUserIsNeverRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    journal::MakeFolder();
    const std::string path = folder() + "/theirs.journal";
    writeFile(path, journal::HeaderRecord(headerOf("/mine.txt")) + journal::TextRecord("someone else's"));
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(journal::FindLeft("/mine.txt").empty());
    ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
    EXPECT_EQ(journal::FindLeft("/mine.txt").size(), 1u);
}

// Without $HOME the folder is in the home the password database gives,
// never in a shared folder.
TEST_F(JournalTest, WithoutHomeTheFolderIsInThePasswordDatabasesHome)
{
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("HOME");
    const QByteArray folder = journal::Folder();
    if (home)
        ::setenv("HOME", savedHome.c_str(), 1);
    ::setenv("XDG_STATE_HOME", m_state.c_str(), 1);
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(folder.toStdString(), std::string(user->pw_dir) + "/.local/state/talvex");
    EXPECT_EQ(folder.indexOf("/tmp"), -1);
}

// A journal never grows past its bound: written anew, it holds the text
// whole, and the old file goes only once the new one is on disk.
TEST_F(JournalTest, ARewriteReplacesTheJournalWithTheWholeText)
{
    files::RecoveryJournal writer;
    writer.Begin(headerOf("/big.txt"));
    writer.Record(5, 0, std::string(1000, 'x'));
    writer.Sync();
    const std::string old = writer.FileName().toStdString();
    EXPECT_EQ(writer.Size(), readFile(old).size());
    engine::TextBuffer whole;
    whole.Load("the whole text");
    writer.Rewrite(headerOf("/big.txt"), std::make_shared<const engine::TextBuffer>(whole.Snapshot()));
    writer.Sync();
    const std::string now = writer.FileName().toStdString();
    EXPECT_NE(now, old);
    EXPECT_NE(::access(old.c_str(), F_OK), 0);
    const std::string bytes = readFile(now);
    EXPECT_EQ(writer.Size(), bytes.size());
    const journal::Contents contents = journal::Read(bytes);
    ASSERT_TRUE(contents.text.has_value());
    EXPECT_EQ(*contents.text, "the whole text");
    EXPECT_EQ(contents.wholeBytes, bytes.size());
}

// The writer names the text after each count of records by the caller's
// number, finds it again, and a return to it costs a few bytes and leads
// back to it; a journal begun or written anew forgets the old names.
TEST_F(JournalTest, AReturnFindsALabelledTextAndLeadsBackToIt)
{
    files::RecoveryJournal writer;
    EXPECT_FALSE(writer.RecordsFor(10).has_value());
    writer.Begin(headerOf("/big.txt"));
    writer.Label(10); // the file's text, "hello"
    writer.Record(5, 0, " world");
    writer.Label(11);
    engine::TextBuffer large;
    large.Load(std::string(200000, 'y'));
    writer.RecordFrom(0, 11, large.Size(), std::make_shared<const engine::TextBuffer>(large.Snapshot()));
    writer.Label(12);
    EXPECT_EQ(writer.Records(), 2u);
    EXPECT_EQ(writer.RecordsFor(10), std::optional<uint64_t>(0));
    EXPECT_EQ(writer.RecordsFor(11), std::optional<uint64_t>(1));
    EXPECT_EQ(writer.RecordsFor(12), std::optional<uint64_t>(2));
    EXPECT_FALSE(writer.RecordsFor(13).has_value());
    EXPECT_FALSE(writer.RecordsFor(0).has_value()); // no name at all

    const uint64_t before = writer.Size();
    writer.RecordReturn(1);
    writer.Label(11);
    EXPECT_EQ(writer.Size() - before, journal::ReturnRecordSize());
    EXPECT_EQ(writer.RecordsFor(11), std::optional<uint64_t>(3)); // the latest count that leads there
    writer.Sync();
    const std::string bytes = readFile(writer.FileName().toStdString());
    EXPECT_EQ(writer.Size(), bytes.size());
    std::string text = "hello";
    journal::Replay(journal::Read(bytes), text);
    EXPECT_EQ(text, "hello world");

    engine::TextBuffer whole;
    whole.Load("the whole text");
    writer.Rewrite(headerOf("/big.txt"), std::make_shared<const engine::TextBuffer>(whole.Snapshot()));
    EXPECT_EQ(writer.Records(), 1u);
    EXPECT_FALSE(writer.RecordsFor(11).has_value());
    writer.Label(14);
    EXPECT_EQ(writer.RecordsFor(14), std::optional<uint64_t>(1));
    writer.Discard();
    EXPECT_FALSE(writer.RecordsFor(14).has_value());
    writer.Sync();
}

// Records written from a snapshot of the text, in the pieces it is held
// in, read back as the same records copied bytes would give, and stay what
// they were when the text is edited after them.
TEST_F(JournalTest, RecordsFromASnapshotAreTheTextAsItWas)
{
    engine::TextBuffer text;
    text.Load("hello world, hello pieces");
    text.Replace(5, 0, " there");          // three pieces now
    text.Replace(0, 1, "J");
    const std::string whole = text.Copy(0, text.Size());
    files::RecoveryJournal writer;
    writer.Begin(headerOf("/snap.txt"));
    writer.RecordText(std::make_shared<const engine::TextBuffer>(text.Snapshot()));
    writer.RecordFrom(3, 0, 10, std::make_shared<const engine::TextBuffer>(text.Snapshot()));
    text.Replace(0, text.Size(), "gone"); // the snapshots are not
    writer.Sync();
    const std::string bytes = readFile(writer.FileName().toStdString());
    EXPECT_EQ(writer.Size(), bytes.size());
    const journal::Contents contents = journal::Read(bytes);
    ASSERT_TRUE(contents.text.has_value());
    EXPECT_EQ(*contents.text, whole);
    ASSERT_EQ(contents.edits.size(), 1u);
    EXPECT_EQ(contents.edits[0].pos, 3u);
    EXPECT_EQ(contents.edits[0].inserted, whole.substr(3, 10));
    EXPECT_EQ(contents.wholeBytes, bytes.size());
    EXPECT_EQ(bytes, journal::HeaderRecord(headerOf("/snap.txt")) + journal::TextRecord(whole)
                         + journal::EditRecord(3, 0, whole.substr(3, 10)));
}

// Letters, so that a byte out of place shows, of a text of a few megabytes:
// long enough to go to the disk directly in whole blocks.
std::string longLetters(size_t size)
{
    std::string text(size, 'a');
    uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = char('a' + (state >> 16) % 26);
    }
    return text;
}

// A long record goes to the disk past the page cache, its first bytes up to
// a block's edge and its last part block the usual way: whatever offset it
// starts at and however the text is held, the journal holds exactly the
// records, in order.
TEST_F(JournalTest, ALongTextIsWrittenWholeAtAnyOffset)
{
    engine::TextBuffer text;
    text.Load(longLetters(9 * 1024 * 1024 + 4099));
    text.Replace(1000, 0, "xyz"); // held in pieces
    const std::string whole = text.Copy(0, text.Size());
    for (const size_t before : {0, 1, 4090, 5000}) {
        files::RecoveryJournal writer;
        writer.Begin(headerOf("/long.txt"));
        writer.Record(0, 0, std::string(before, 'e'));
        writer.RecordText(std::make_shared<const engine::TextBuffer>(text.Snapshot()));
        writer.RecordText(std::string(whole));
        writer.RecordFrom(7, 0, whole.size() - 9, std::make_shared<const engine::TextBuffer>(text.Snapshot()));
        writer.Sync();
        const std::string bytes = readFile(writer.FileName().toStdString());
        EXPECT_EQ(writer.Size(), bytes.size()) << before;
        const std::string expected = journal::HeaderRecord(headerOf("/long.txt"))
            + journal::EditRecord(0, 0, std::string(before, 'e')) + journal::TextRecord(whole)
            + journal::TextRecord(whole) + journal::EditRecord(7, 0, whole.substr(7, whole.size() - 9));
        EXPECT_TRUE(bytes == expected) << before;
        const journal::Contents contents = journal::Read(bytes);
        ASSERT_TRUE(contents.text.has_value()) << before;
        EXPECT_TRUE(*contents.text == whole) << before;
        EXPECT_EQ(contents.wholeBytes, bytes.size()) << before;
        writer.Discard();
    }
}

// A write that fails (here a file size limit, as a full disk would) keeps
// what the journal held before it, adds nothing more, and says why once: a
// short edit, and a long text cut partway through its direct writes.
TEST_F(JournalTest, AFailedWriteKeepsTheJournalUpToIt)
{
    struct Case {
        const char* name;
        std::function<void(files::RecoveryJournal&)> write;
        size_t room; // left under the limit
    };
    const Case cases[] = {
        {"an edit", [](files::RecoveryJournal& w) { w.Record(0, 0, std::string(1000, 'y')); }, 100},
        {"a long text", [](files::RecoveryJournal& w) { w.RecordText(longLetters(9 << 20)); }, (5 << 20) + 100},
    };
    for (const Case& c : cases) {
        files::RecoveryJournal writer;
        writer.Begin(headerOf("/full.txt"));
        writer.RecordText("kept text");
        writer.Sync();
        const std::string path = writer.FileName().toStdString();
        const std::string before = readFile(path);
        rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = before.size() + c.room;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        c.write(writer);
        writer.Sync();
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, oldHandler);
        const QString failure = writer.TakeFailure();
        EXPECT_TRUE(failure.endsWith(QStringLiteral("File too large"))) << c.name << ": " << failure.toStdString();
        EXPECT_TRUE(writer.TakeFailure().isEmpty()) << c.name; // said once
        writer.Record(0, 0, "more");
        writer.Sync();
        const std::string after = readFile(path);
        std::string text;
        journal::Replay(journal::Read(after), text);
        EXPECT_EQ(text, "kept text") << c.name;
        EXPECT_EQ(after.size(), before.size() + c.room) << c.name; // cut where the limit was, nothing after
        writer.Discard();
    }
}

TEST_F(JournalTest, AFolderThatCannotBeMadeSaysWhy)
{
    writeFile(m_state + "/file", "in the way");
    ::setenv("XDG_STATE_HOME", (m_state + "/file/state").c_str(), 1);
    files::RecoveryJournal writer;
    const std::string message = whyBeginFails(writer);
    EXPECT_EQ(message.rfind("Cannot create folder " + m_state + "/file/state", 0), 0u) << message;
    EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
    EXPECT_FALSE(writer.Active());
    writer.Record(0, 0, "ignored"); // editing goes on
}
