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
// Writes the pieces one after another from the start of the file.
bool writePieces(int fd, const TextPieces& text, size_t& reached);
size_t lengthOf(const TextPieces& text);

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
