#include "TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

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

bool makePipe()
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    handleWith(SIGTERM, noteSignal);
    handleWith(SIGHUP, noteSignal);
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
        handleWith(SIGTERM, SIG_DFL);
        handleWith(SIGHUP, SIG_DFL);
    });
    QObject::connect(g_notifier, &QSocketNotifier::activated, context, [react = std::move(react)] {
        char number = 0;
        if (::read(g_pipe[0], &number, 1) != 1)
            return;
        react(number);
        handleWith(number, SIG_DFL);
        ::raise(number);
    });
}

} // namespace files
