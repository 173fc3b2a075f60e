#include "platform/interruption_watch.h"

#include <signal.h>

#include <atomic>
#include <iterator>

#include "platform/posix/stop_signals.h"

namespace platform {

namespace {

std::atomic<int> arrived{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");

struct sigaction saved[std::size(kStopSignals)] = {};

void Note(int signal) {
    int none = 0;
    arrived.compare_exchange_strong(none, signal);
}

}  // namespace

InterruptionWatch::InterruptionWatch() {
    arrived = 0;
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
