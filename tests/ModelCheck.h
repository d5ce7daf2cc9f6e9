#pragma once
// A model check of the window and its editor: random sequences of typing,
// selection, clipboard, conversion and file commands run on the real window,
// and after every step the editor's text, modified flag and selection, the
// document's name and marker and the files written are compared with a
// plain byte-string model of the document.

#include <QString>

#include <cstdint>

namespace modelcheck {

struct Outcome {
    bool passed = true;
    int stepsRun = 0;
    // On a mismatch: the step, what differs and every step up to it.
    QString report;
};

// Runs `steps` operations drawn from `startValue` on a new window, with the
// documents in `folder` (which should be empty). The same number of steps
// and start value replay the same run. Needs a QApplication.
Outcome Run(std::uint64_t startValue, int steps, const QString& folder);

} // namespace modelcheck
