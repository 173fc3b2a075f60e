#include "platform/interruption_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>

#include "platform/posix/interruption_event.h"
#include "platform/posix/stop_signals.h"

namespace platform {

namespace {

std::atomic<int> arrived{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");

struct sigaction saved[std::size(kStopSignals)] = {};

// Written from the handler, read by waits that poll for it; both ends non-blocking, so that
// the handler never waits and a full pipe (it already says so) loses nothing.
int eventPipe[2] = {-1, -1};

void Note(int signal) {
    int none = 0;
    arrived.compare_exchange_strong(none, signal);
    const int savedError = errno;
    if (eventPipe[1] >= 0) (void)!::write(eventPipe[1], "!", 1);
    errno = savedError;
}

}  // namespace

InterruptionWatch::InterruptionWatch() {
    arrived = 0;
    if (::pipe2(eventPipe, O_CLOEXEC | O_NONBLOCK) == 0) SetInterruptionEvent(eventPipe[0]);
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait that the signal interrupts returns at once to look at the flag.
    action.sa_flags = 0;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &action, &saved[i]);
}

InterruptionWatch::~InterruptionWatch() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &saved[i], nullptr);
    SetInterruptionEvent(-1);
    for (int& end : eventPipe) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

bool InterruptionWatch::Requested() { return arrived.load(std::memory_order_relaxed) != 0; }

int InterruptionWatch::RequestSignal() { return arrived.load(); }

const char* InterruptionWatch::RequestName() {
    switch (arrived.load()) {
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        case SIGQUIT:
            return "SIGQUIT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "";
    }
}

}  // namespace platform
