// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/interruptible_write.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace platform {

namespace {

// Long enough that a driver which is merely slow moves bytes within it, short enough that
// the blocking hook runs at its pace.
constexpr long kSliceNanoseconds = 20'000'000;

// A real-time signal of the program's own, aimed at one thread by its timer: unlike
// SIGALRM it interrupts only the writing thread and touches no other user of alarms.
int InterruptSignal() { return SIGRTMIN + 4; }

void Interrupted(int) {}

// Without SA_RESTART, so that the interrupted write returns instead of sleeping on.
void InstallHandlerOnce() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = Interrupted;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(InterruptSignal(), &action, nullptr);
    });
}

// This thread's timer, repeating while armed so that a signal that comes before the write
// has begun cannot leave it uninterrupted.
class SliceTimer {
  public:
    SliceTimer() {
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = InterruptSignal();
        event._sigev_un._tid = ::gettid();  // the C library names no accessor for it
        valid_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    }
    ~SliceTimer() {
        if (valid_) ::timer_delete(timer_);
    }
    SliceTimer(const SliceTimer&) = delete;
    SliceTimer& operator=(const SliceTimer&) = delete;

    void Arm() { Set(kSliceNanoseconds); }
    // A signal that fired meanwhile is delivered as this call returns, not to a later one.
    void Disarm() { Set(0); }

  private:
    void Set(long nanoseconds) {
        if (!valid_) return;
        itimerspec period{};
        period.it_value.tv_nsec = nanoseconds;
        period.it_interval.tv_nsec = nanoseconds;
        ::timer_settime(timer_, 0, &period, nullptr);
    }

    timer_t timer_{};
    bool valid_ = false;
};

}  // namespace

ssize_t WriteInterruptibly(int fd, const void* data, size_t count) {
    InstallHandlerOnce();
    thread_local SliceTimer timer;
    timer.Arm();
    const ssize_t written = ::write(fd, data, count);
    const int error = errno;
    timer.Disarm();
    errno = written < 0 && error == EINTR ? EAGAIN : error;
    return written;
}

}  // namespace platform
