// SPDX-License-Identifier: GPL-3.0-or-later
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

// The pipe that wakes waits: written once by the first request, never read, so that it stays
// readable for every wait that looks at it afterwards.
int wakeRead = -1;
int wakeWrite = -1;

void Note(int signal) {
    int none = 0;
    if (arrived.compare_exchange_strong(none, signal) && wakeWrite >= 0) {
        const int savedErrno = errno;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite, "!", 1);
        errno = savedErrno;
    }
}

}  // namespace

InterruptionWatch::InterruptionWatch() {
    arrived = 0;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = ends[0];
        wakeWrite = ends[1];
        SetInterruptionEvent(wakeRead);
    }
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
    if (wakeRead >= 0) {
        ::close(wakeRead);
        ::close(wakeWrite);
    }
    wakeRead = wakeWrite = -1;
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
