#include "TerminationSignals.h"

#include "UnfinishedFiles.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace files {

namespace {

int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write, errno kept.
void noteSignal(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

void handleWith(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// The signals this program reacts to: those not ignored when it started.
// A signal ignored on entry (SIGHUP under nohup) is the caller's wish and
// stays ignored.
std::vector<int>& handledSignals()
{
    static std::vector<int> handled = [] {
        std::vector<int> caught;
        for (const int signal : {SIGTERM, SIGHUP}) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
                caught.push_back(signal);
        }
        return caught;
    }();
    return handled;
}

bool makePipe()
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    for (const int signal : handledSignals())
        handleWith(signal, noteSignal);
    return true;
}

QPointer<QSocketNotifier> g_notifier;
int g_generation = 0;

} // namespace

void OnTerminationSignal(QObject* context, std::function<void(int)> react)
{
    if (!makePipe())
        return; // the signals keep their default action
    const int generation = ++g_generation;
    delete g_notifier;
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    // With nobody left to react, the signals end the program at once again.
    QObject::connect(g_notifier, &QObject::destroyed, [generation] {
        if (generation != g_generation)
            return;
        for (const int signal : handledSignals())
            handleWith(signal, SIG_DFL);
    });
    QObject::connect(g_notifier, &QSocketNotifier::activated, context, [react = std::move(react)] {
        char number = 0;
        if (::read(g_pipe[0], &number, 1) != 1)
            return;
        react(number);
        // A save under way on another thread ends with the program: its new
        // file goes, and the old one stays as it was.
        detail::RemoveUnfinishedFiles();
        handleWith(number, SIG_DFL);
        ::raise(number);
    });
}

} // namespace files
