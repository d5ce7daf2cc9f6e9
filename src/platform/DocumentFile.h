#pragma once
// Reading and writing whole document files, byte for byte. What the bytes
// mean (the code page, the line breaks) is the editor's business, not this.

#include <QString>
#include <QtGlobal>
#include <string>
#include <string_view>

namespace platform {

// Reads a whole regular file's bytes as they are. Raises Error "Cannot open
// file %s" (missing, a directory, FIFO or device: refused at once, never
// waited on), "Stream read error" or "Text exceeds memo capacity" when it
// holds more than maxBytes.
std::string ReadDocumentFile(const QString& fileName, qint64 maxBytes);

// Writes the text, given as consecutive pieces so that the caller need not
// join them first. The old file is replaced only once the new one is
// complete. Raises Error "Cannot create file %s" or "Stream write error".
void WriteDocumentFile(const QString& fileName, std::string_view first, std::string_view second = {});

} // namespace platform
