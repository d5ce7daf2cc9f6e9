/* Helper of bench/gigabyte_commands.sh, compiled by it (not part of the
 * CMake build): how long a window's event loop leaves an X event unanswered.
 *   window_ping WINDOW LOG
 * Sends the window the window manager's ping (_NET_WM_PING, which a Qt
 * window answers from its GUI thread by sending it back to the root
 * window), one every 20 ms or as soon as the last is answered when later,
 * and appends "SENT_EPOCH_S ROUND_TRIP_MS" to LOG for each answer. A ping
 * still unanswered when the probe is stopped (SIGTERM) is written with the
 * time it waited so far. Runs under a bare X server, where no window manager
 * is there to take the answers. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static volatile sig_atomic_t stopping = 0;
static void stop(int sig) { (void)sig; stopping = 1; }

static double now_s(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s WINDOW LOG\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "window_ping: cannot open the display\n");
        return 1;
    }
    FILE* log = fopen(argv[2], "a");
    if (!log) {
        perror(argv[2]);
        return 1;
    }
    setvbuf(log, NULL, _IOLBF, 0);
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    XSelectInput(display, root, StructureNotifyMask); /* where the answers go */
    signal(SIGTERM, stop);
    signal(SIGINT, stop);

    unsigned long serial = 0;
    int waiting = 0;
    double sent = 0, sentEpoch = 0;
    while (!stopping) {
        if (!waiting) {
            XEvent event = {0};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long)ping;
            event.xclient.data.l[1] = (long)++serial; /* in the timestamp's place */
            event.xclient.data.l[2] = (long)window;
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
            sent = now_s(CLOCK_MONOTONIC);
            sentEpoch = now_s(CLOCK_REALTIME);
            waiting = 1;
        }
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        if (!XPending(display))
            poll(&fd, 1, 20);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                (Atom)event.xclient.data.l[0] == ping && (unsigned long)event.xclient.data.l[1] == serial &&
                waiting) {
                const double answered = now_s(CLOCK_MONOTONIC);
                fprintf(log, "%.3f %.1f\n", sentEpoch, (answered - sent) * 1e3);
                waiting = 0;
                const double pause = 0.020 - (answered - sent);
                if (pause > 0) {
                    struct timespec rest = {0, (long)(pause * 1e9)};
                    nanosleep(&rest, NULL);
                }
            }
        }
    }
    if (waiting)
        fprintf(log, "%.3f %.1f\n", sentEpoch, (now_s(CLOCK_MONOTONIC) - sent) * 1e3);
    fclose(log);
    XCloseDisplay(display);
    return 0;
}
