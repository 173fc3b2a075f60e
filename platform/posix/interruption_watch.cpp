#include "platform/interruption_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/interruption_wake.h"

namespace platform {

namespace {

std::atomic<int> arrived{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");

struct sigaction savedInterrupt {};
struct sigaction savedTerminate {};

// The pipe that wakes waits: written once by the first request, never read, so that it stays
// readable for every wait that looks at it afterwards.
int wakeRead = -1;
int wakeWrite = -1;

void Note(int signal) {
    int none = 0;
    if (arrived.compare_exchange_strong(none, signal) && wakeWrite >= 0) {
        const int saved = errno;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite, "!", 1);
        errno = saved;
    }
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
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = ends[0];
        wakeWrite = ends[1];
        SetInterruptionWakeDescriptor(wakeRead);
    }
    Install(SIGINT, &savedInterrupt);
    Install(SIGTERM, &savedTerminate);
}

InterruptionWatch::~InterruptionWatch() {
    ::sigaction(SIGINT, &savedInterrupt, nullptr);
    ::sigaction(SIGTERM, &savedTerminate, nullptr);
    SetInterruptionWakeDescriptor(-1);
    if (wakeRead >= 0) {
        ::close(wakeRead);
        ::close(wakeWrite);
    }
    wakeRead = wakeWrite = -1;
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
