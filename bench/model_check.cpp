// A long model check of the window and its editor, run from the command
// line: model_check [steps [start value]]. Prints the time taken; on a
// mismatch prints the step, what differs and the steps that led there, and
// exits with 1.

#include "ModelCheck.h"
#include "platform/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int steps = argc > 1 ? std::atoi(argv[1]) : 10000;
    const quint64 start = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (steps <= 0) {
        std::fprintf(stderr, "usage: model_check [steps [start value]]\n");
        return 2;
    }
    QApplication app(argc, argv);
    platform::Application::SetTitle(QStringLiteral("Talvex"));
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();
    const modelcheck::Outcome outcome = modelcheck::Run(start, steps, folder.path());
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("model check: %d of %d steps from start value %llu %s in %.1f s (%.0f steps/s)\n",
                outcome.stepsRun, steps, static_cast<unsigned long long>(start),
                outcome.passed ? "passed" : "FAILED", seconds, outcome.stepsRun / (seconds > 0 ? seconds : 1));
    if (!outcome.passed) {
        std::fputs(qPrintable(outcome.report), stdout);
        return 1;
    }
    return 0;
}
