#include "platform/interruption_watch.h"

#include <signal.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<int> arrived{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");

struct sigaction savedInterrupt {};
struct sigaction savedTerminate {};

void Note(int signal) {
    int none = 0;
    arrived.compare_exchange_strong(none, signal);
}

void Install(int signal, struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait that the signal interrupts returns at once to look at the flag.
    action.sa_flags = 0;
    ::sigaction(signal, &action, saved);
}

}  // namespace

InterruptionWatch::InterruptionWatch() {
    arrived = 0;
    Install(SIGINT, &savedInterrupt);
    Install(SIGTERM, &savedTerminate);
}

InterruptionWatch::~InterruptionWatch() {
    ::sigaction(SIGINT, &savedInterrupt, nullptr);
    ::sigaction(SIGTERM, &savedTerminate, nullptr);
}

bool InterruptionWatch::Requested() { return arrived.load(std::memory_order_relaxed) != 0; }

const char* InterruptionWatch::RequestName() {
    switch (arrived.load()) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "";
    }
}

}  // namespace platform
