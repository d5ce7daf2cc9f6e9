#pragma once
// Reading and writing whole document files, byte for byte. What the bytes
// mean (the encoding, the line breaks) is DocumentText's business, not this.
//
// Every error's text is the message on its first line and, after "\n", the
// file's name with the system's reason for the call that failed
// ("notes.txt: Permission denied").

#include <QString>
#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// A text as consecutive pieces, so that a caller need not join them first.
using TextPieces = std::vector<std::string_view>;

// A file's bytes made a slice at a time as they are written, so that they
// are never held whole (the text encoded in another form, say).
class ByteSlices {
public:
    virtual ~ByteSlices() = default;
    // Back to the first slice: a save may have to write the bytes twice.
    virtual void Rewind() = 0;
    // The next slice, empty after the last; valid until the next call.
    // At most kWatchedStep bytes (ProgressWatch.h), so that the progress
    // watch is told often enough. May raise Error.
    virtual std::string_view Next() = 0;
    // How far the slices given so far have come, out of how far they go,
    // in any unit: for the progress watch.
    virtual size_t Done() const = 0;
    virtual size_t Total() const = 0;
};

// Reads a whole regular file's bytes as they are. Raises Error "Cannot open
// file %s" (missing, a directory, FIFO or device: refused at once, never
// waited on), "Stream read error" or "Text exceeds memo capacity" when it
// holds more than maxBytes.
std::string ReadDocumentFile(const QString& fileName, qint64 maxBytes);

// Writes the text, given as its consecutive pieces. A link is followed and
// the file it leads to is written.
// A save keeps what the file is: its owner, group, permissions, extended
// attributes and other names. When a new file beside the old one can carry
// all of that, the new file is written and then put in the old one's place;
// otherwise the old file is overwritten where it is, and should that fail,
// its old bytes are written back. Raises Error "Cannot create file %s",
// "Stream read error" (the old bytes could not be kept) or "Stream write
// error".
void WriteDocumentFile(const QString& fileName, const TextPieces& text);
// The same for bytes made as they are written.
void WriteDocumentFile(const QString& fileName, ByteSlices& bytes);

} // namespace files
