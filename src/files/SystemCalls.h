#pragma once
// The system's file calls as reading and writing document files use them:
// a descriptor that closes itself, whole writes and reads that go on when
// interrupted, and following a name to the file it leads to. For src/files/
// only.

#include "DocumentFile.h"

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>

#include <unistd.h>

namespace files::detail {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { if (m_fd >= 0) ::close(m_fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Writes the bytes at the offset; `reached` grows to the furthest byte the
// file may have been changed to. On failure errno tells why.
bool writeAt(int fd, std::string_view bytes, size_t offset, size_t& reached);
// Writes the slices, from the first, one after another from the start of
// the file; `written` tells how many bytes they made. Each slice is told to
// the progress watch: when it says stop, fails with ECANCELED.
bool writeSlices(int fd, ByteSlices& bytes, size_t& reached, size_t& written);
// The same into a new, empty file, for long bytes: past the page cache
// where the file system allows (DirectWrite.h).
bool writeSlicesDirect(int fd, ByteSlices& bytes, size_t& written);

// The pieces of a text as byte slices, each at most kWatchedStep.
class PieceSlices : public ByteSlices {
public:
    explicit PieceSlices(const TextPieces& text);
    void Rewind() override;
    std::string_view Next() override;
    size_t Done() const override { return m_done; }
    size_t Total() const override { return m_total; }

private:
    const TextPieces& m_text;
    size_t m_total = 0;
    size_t m_piece = 0; // the piece the next slice comes from
    size_t m_at = 0;    // and where in it
    size_t m_done = 0;
};

// Not every file system can sync; that alone is no failure.
bool syncFile(int fd);

// Reads the whole file into the empty `bytes`, whatever the descriptor's
// offset. On failure errno tells why.
bool readAll(int fd, std::string& bytes);

// The folder a name is in: "." for a name without one.
QByteArray folderOf(const QByteArray& name);

// The file a name leads to: a link, or a chain of them, is followed to its
// end, which need not exist yet. Whatever stops the walk is left for the
// calls that use the name to report.
QByteArray finalTarget(QByteArray name);

} // namespace files::detail
