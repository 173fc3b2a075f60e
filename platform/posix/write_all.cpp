// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/write_all.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/file_error.h"
#include "platform/hooked_sleep.h"
#include "platform/posix/poll_with_hook.h"
#include "platform/stall_errors.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

ssize_t PlainWrite(int fd, const void* data, size_t count) { return ::write(fd, data, count); }

ssize_t SendWithoutSignal(int fd, const void* data, size_t count) {
    return ::send(fd, data, count, MSG_NOSIGNAL);
}

ssize_t WriteWithoutSignal(int fd, const void* data, size_t count) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    ::sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;

    const ssize_t written = ::write(fd, data, count);
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        // Take the signal this write raised while it is blocked, so it is never delivered.
        const timespec noWait{};
        while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

bool DiscardSocketInput(int fd) {
    char discard[16 * 1024];
    for (;;) {
        const ssize_t got = ::recv(fd, discard, sizeof discard, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got == 0) return false;
        // Anything but an empty queue is the next send's to report.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

bool DiscardTerminalInput(int fd) {
    ::tcflush(fd, TCIFLUSH);
    return true;
}

namespace {

constexpr milliseconds kBlindRetry{10};
constexpr int kBlindAfter = 2;

// Waits until fd may take bytes again, at most timeout, discarding what the device sends
// meanwhile as policy says. Returning early is harmless: the caller writes again. Returns
// whether poll said the descriptor may be written.
bool WaitForRoom(int fd, const WritePolicy& policy, milliseconds timeout, bool& deviceMayTalk) {
    if (policy.discardIncoming != nullptr && deviceMayTalk)
        deviceMayTalk = policy.discardIncoming(fd);
    const bool wake = deviceMayTalk && policy.wakeForIncoming;
    // Without a wake-up for them, incoming bytes are discarded once a slice.
    if (policy.discardIncoming != nullptr && !wake)
        timeout = std::min(timeout, policy.hookInterval);
    const short events = static_cast<short>(POLLOUT | (wake ? POLLIN : 0));
    return (PollWithHook(fd, events, timeout, policy.callHook, policy.hookInterval) & POLLOUT) != 0;
}

// A driver without a poll of its own (the parallel printer port's) is always "ready" while
// its write still says EAGAIN: the wait is then a sleep, in short slices, so that the loop
// neither spins nor lets the stall bound go unchecked.
void WaitBlind(const WritePolicy& policy, milliseconds timeout) {
    SleepWithHook(std::min({timeout, policy.hookInterval, kBlindRetry}), policy.hookInterval);
}

}  // namespace

void WriteAll(int fd, const char* data, size_t count, const std::string& path,
              const WritePolicy& policy, WriteCall call) {
    // The clock is read only once a write makes no progress: on the per-line path every
    // write goes through at once, and two clock reads a line are a measurable cost.
    std::optional<Clock::time_point> stalledSince;
    bool deviceMayTalk = true;
    bool pollSaidReady = false;
    int readyButRefused = 0;
    while (count > 0) {
        const ssize_t written = call(fd, data, count);
        if (written > 0) {
            data += written;
            count -= static_cast<size_t>(written);
            if (policy.moved != nullptr) *policy.moved += static_cast<std::uint64_t>(written);
            stalledSince.reset();
            pollSaidReady = false;
            readyButRefused = 0;
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw FileError::FromSystemError(errno, path);
        if (!stalledSince) stalledSince = Clock::now();
        if (policy.lastProgress) stalledSince = policy.lastProgress();
        const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - *stalledSince);
        if (waited >= policy.stallTimeout)
            throw DeviceStalled(path, policy.stallTimeout, ETIMEDOUT);
        // The device's progress wakes no poll: it is looked at again after a slice.
        const milliseconds left = policy.lastProgress
                                      ? std::min(policy.stallTimeout - waited, policy.hookInterval)
                                      : policy.stallTimeout - waited;
        if (pollSaidReady) ++readyButRefused;
        // A descriptor that failed shows as ready too: the next write tells how. Twice ready
        // and refused is no race with another writer but a poll that cannot tell.
        if (readyButRefused >= kBlindAfter)
            WaitBlind(policy, left);
        else
            pollSaidReady = WaitForRoom(fd, policy, left, deviceMayTalk);
    }
}

}  // namespace platform
