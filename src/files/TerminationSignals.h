#pragma once
// SIGTERM and SIGHUP (the session ends, the terminal closes) brought to the
// event loop: the handler only writes the signal's number to a pipe, and a
// socket notifier on the other end runs the reaction on the GUI thread,
// where anything may be done. After it the new file of a save still under
// way goes (the old file stays as it was), and the signal's default action
// ends the program, as it would have without us. A signal that was ignored when the
// program started (nohup) is left ignored.

#include <functional>

class QObject;

namespace files {

// `react` runs, on the thread of `context`, before the program ends by the
// signal. A later call takes the place of an earlier one.
void OnTerminationSignal(QObject* context, std::function<void(int signal)> react);

} // namespace files
