#pragma once
// A document file opened for reading in pieces, so that a file whose text is
// decoded as it comes (UTF-8) is never held whole beside its text. For
// src/files/ only.

#include "SystemCalls.h"

#include <QString>
#include <string>

namespace files::detail {

class ReadFile {
public:
    // Opens the file; a directory, FIFO or device is refused at once
    // ("Cannot open file %s"), never waited on.
    explicit ReadFile(const QString& fileName);

    // The size the file had when opened; it may grow or shrink meanwhile.
    size_t SizeWhenOpened() const { return m_size; }
    // Reads up to `most` bytes into `into` from where the last read ended;
    // fewer only at the end of the file. Tells the progress watch as it
    // goes. Raises "Stream read error" (the watch said stop: ECANCELED).
    size_t Read(char* into, size_t most);
    // Appends the rest of the file to `bytes` (room reserved already).
    // Raises "Text exceeds memo capacity" when it grows past maxBytes.
    void ReadRest(std::string& bytes, size_t maxBytes);
    // Back to the first byte, to read the file again.
    void Rewind();

private:
    QString m_fileName;
    FileDescriptor m_fd;
    size_t m_size = 0;
    size_t m_position = 0; // for the progress watch
};

} // namespace files::detail
