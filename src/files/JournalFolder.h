#pragma once
// Where recovery journals live, and finding those left behind by a program
// that has gone: $XDG_STATE_HOME/talvex (by default ~/.local/state/talvex),
// never beside the document, whose folder may be shared, read-only or slow.
// The folder is the user's alone (0700) and so is each journal (0600): a
// folder that is a symbolic link, belongs to someone else or is open to
// others is never used, and a journal of someone else's is never read.

#include "JournalFormat.h"
#include "SystemCalls.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace files::journal {

// The folder's path, as bytes; empty when there is no home folder to put
// it in ($HOME unset and the user unknown to the password database).
QByteArray Folder();
// Makes the folder (and its parents) when missing, and checks that it is
// the user's own directory, closed to others. Raises Error naming the
// folder and the reason.
void MakeFolder();

// The name a journal knows its document by: the bytes of the file's
// absolute path; empty for an unnamed document.
std::string NameOf(const QString& fileName);

// This process, as a journal records its owner.
std::string ThisHost();
uint32_t ThisProcess();

// A journal left behind, held locked while it is looked at, so that no
// other program offers it at the same time.
class LeftJournal {
public:
    LeftJournal(std::unique_ptr<detail::FileDescriptor> fd, QByteArray path, Header header, QDateTime kept);
    const Header& header() const { return m_header; }
    QDateTime lastKept() const { return m_kept; }
    QByteArray path() const { return m_path; }
    // Everything it holds, up to its last whole record.
    Contents Read() const;
    // Removed for good (the user said No, or it was recovered).
    void Remove();
    // Left for later; the lock goes.
    void Release();

private:
    std::unique_ptr<detail::FileDescriptor> m_fd;
    QByteArray m_path;
    Header m_header;
    QDateTime m_kept;
};

// The journals of the document named `name` (bytes of its absolute path;
// empty for an unnamed document) whose program has gone, newest first. Only
// the lock tells: a journal still locked is never returned or touched,
// whatever process number its header names (numbers repeat across
// containers and restarts).
std::vector<LeftJournal> FindLeft(const std::string& name);
// Every left journal, of any document, newest first.
std::vector<LeftJournal> FindAllLeft();

} // namespace files::journal
