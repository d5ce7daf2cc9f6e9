#pragma once
// The wait cursor that the editor and the window show while they work.

#include <QApplication>

namespace editor {

// The wait cursor, for as long as an operation that may take a while runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace editor
