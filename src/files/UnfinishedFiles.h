#pragma once
// New files being written beside a document (a save's file under a name of
// its own until it takes the document's place), named where a termination
// signal's reaction finds them, so that a program ended in the middle of a
// save leaves nothing behind. For src/files/ only.

namespace files::detail {

// Keeps `name` among the unfinished files while it lives; a name too long
// to be kept is left out (the file is then removed only by its writer).
class UnfinishedFile {
public:
    explicit UnfinishedFile(const char* name);
    ~UnfinishedFile();
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

private:
    int m_slot;
};

// Removes every file named as unfinished. Safe in a signal handler: only
// lock-free atomics and unlink.
void RemoveUnfinishedFiles();

} // namespace files::detail
