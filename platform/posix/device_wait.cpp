/*
 * Waits until a device path passes an access check, and raises an error once the time is up.
 * WaitForDevice wraps DeviceObstacle for one path in a check and hands it to WaitWhileObstructed,
 * which repeats the check until nothing is in the way. Between checks the loop sleeps on udev's
 * events where a listener could start, and otherwise for the polling interval. Events only wake
 * the loop; the check alone decides when the wait is over.
 */
#include "platform/posix/device_wait.h"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/file_error.h"
#include "platform/hooked_sleep.h"
#include "platform/posix/poll_with_hook.h"
#include "platform/posix/udev_handles.h"
#include "platform/posix/udev_running.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// A listener for udev's events, which are sent after udev has made a node and applied its
// rules; empty where udev does not run or the listener cannot start.
class UdevEvents {
  public:
    // Each failure leaves monitor_ empty, so that Fd() gives -1 and the wait falls back to
    // polling.
    UdevEvents() {
        if (!UdevRunning()) return;
        context_.reset(udev_new());
        if (!context_) return;
        monitor_.reset(udev_monitor_new_from_netlink(context_.get(), "udev"));
        if (monitor_ && udev_monitor_enable_receiving(monitor_.get()) != 0) monitor_.reset();
    }

    int Fd() const { return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1; }

    // Takes every event that has arrived; each only says that it is time to look again.
    void Drain() {
        // An event left in the queue would make the next poll return at once, so the queue is
        // emptied until receive gives null. Needs a monitor: call it only when Fd() is not -1.
        while (const UdevDevice device{udev_monitor_receive_device(monitor_.get())}) {
        }
    }

  private:
    UdevContext context_;
    UdevMonitor monitor_;
};

// Rounds to tenths: 1250 ms gives 13 tenths and "1.3 seconds", 1000 ms gives "1 second".
std::string SecondsText(milliseconds timeout) {
    const auto tenths = (timeout.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + (tenths == 10 ? " second" : " seconds");
}

const char* AccessWord(int accessMode) {
    const bool reads = (accessMode & R_OK) != 0;
    const bool writes = (accessMode & W_OK) != 0;
    return reads && writes ? "readable and writable" : reads ? "readable" : "writable";
}

FileError TimedOut(const std::string& path, DeviceWaitReason reason, milliseconds timeout,
                   int accessMode) {
    const std::string within = " within " + SecondsText(timeout) + ".";
    if (reason == DeviceWaitReason::Appear)
        return FileError(FileErrorCause::FileNotFound, path, ENOENT, "It did not appear" + within);
    return FileError(FileErrorCause::AccessDenied, path, EACCES,
                     std::string("It did not become ") + AccessWord(accessMode) + within);
}

}  // namespace

// Checks with the effective ids (AT_EACCESS), as open() does, not the real ones. An errno other
// than these three is raised at once instead of being waited out.
std::optional<DeviceWaitReason> DeviceObstacle(const std::string& path, int accessMode) {
    if (::faccessat(AT_FDCWD, path.c_str(), accessMode, AT_EACCESS) == 0) return std::nullopt;
    const int error = errno;
    if (error == ENOENT) return DeviceWaitReason::Appear;
    if (error == EACCES || error == EPERM) return DeviceWaitReason::BecomeAccessible;
    throw FileError::FromSystemError(error, path);
}

void WaitWhileObstructed(const ObstacleCheck& check, milliseconds timeout,
                         const DeviceWaitReport& report, const DeviceWaitOptions& options) {
    auto obstacle = check();
    if (!obstacle) return;
    const auto deadline = Clock::now() + timeout;
    UdevEvents events;
    // A device that turns up before the listener has started sends it no event, so the check is
    // repeated at an interval with udev too.
    const milliseconds recheck =
        events.Fd() >= 0 ? options.eventRecheckInterval : options.pollInterval;
    std::optional<Obstacle> reported;
    while (obstacle) {
        // Reports a change of obstacle, not every round: Appear may give way to BecomeAccessible
        // once the node exists.
        if (obstacle != reported && report) report(obstacle->path, obstacle->reason);
        reported = obstacle;
        // Rounded up, so that 0.3 ms left still waits 1 ms instead of timing out early.
        const auto remaining = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (remaining <= milliseconds::zero())
            throw TimedOut(obstacle->path, obstacle->reason, timeout, options.accessMode);
        const milliseconds slice = std::min(remaining, recheck);
        if (events.Fd() >= 0) {
            if (PollWithHook(events.Fd(), POLLIN, slice, true, options.hookInterval) & POLLIN)
                events.Drain();
        } else {
            SleepWithHook(slice, options.hookInterval);
        }
        obstacle = check();
    }
}

void WaitForDevice(const std::string& path, milliseconds timeout, const DeviceWaitReport& report,
                   const DeviceWaitOptions& options) {
    WaitWhileObstructed(
        [&]() -> std::optional<Obstacle> {
            if (const auto reason = DeviceObstacle(path, options.accessMode))
                return Obstacle{*reason, path};
            return std::nullopt;
        },
        timeout, report, options);
}

std::string DeviceWaitText(const std::string& path, DeviceWaitReason reason, int accessMode) {
    if (reason == DeviceWaitReason::Appear) return "waiting for " + path + " to appear";
    return "waiting for " + path + " to become " + AccessWord(accessMode);
}

}  // namespace platform
