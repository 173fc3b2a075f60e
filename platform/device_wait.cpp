// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device_wait.h"

#include <algorithm>
#include <optional>

#include "platform/device_events.h"
#include "platform/file_error.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Waits until a check finds nothing in the way of a device, or throws at the timeout with an error
// that names the last obstacle. One loop does the work: it reports an obstacle that differs from
// the last, sleeps until a device event or the end of a slice, and checks again. Waiting for a
// single path only supplies that loop with its check, while the text helpers word durations,
// failures and status lines.
std::string SecondsText(milliseconds timeout) {
    // Rounds to the nearest tenth: 1250 ms gives 13 and so "1.3 seconds", 1000 ms gives 10 and "1
    // second", and 40 ms gives 0 and "0 seconds".
    const auto tenths = (timeout.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + (tenths == 10 ? " second" : " seconds");
}

// A mode with neither access bit also reads as "writable".
const char* AccessWord(int accessMode) {
    const bool reads = (accessMode & kReadAccess) != 0;
    const bool writes = (accessMode & kWriteAccess) != 0;
    return reads && writes ? "readable and writable" : reads ? "readable" : "writable";
}

FileError TimedOut(const std::string& path, DeviceWaitReason reason, milliseconds timeout,
                   int accessMode) {
    const std::string within = " within " + SecondsText(timeout) + ".";
    if (reason == DeviceWaitReason::Appear)
        return FileError(FileErrorCause::FileNotFound, path, 0, "It did not appear" + within);
    if (reason == DeviceWaitReason::GetReader)
        return FileError(FileErrorCause::FileNotFound, path, 0,
                         "It is a FIFO that no program started reading" + within);
    return FileError(FileErrorCause::AccessDenied, path, 0,
                     std::string("It did not become ") + AccessWord(accessMode) + within);
}

}  // namespace

void WaitWhileObstructed(const ObstacleCheck& check, milliseconds timeout,
                         const DeviceWaitReport& report, const DeviceWaitOptions& options) {
    // With nothing in the way the wait ends here, before any event listener is made, and so
    // succeeds even with a timeout of zero.
    auto obstacle = check();
    if (!obstacle) return;
    const auto deadline = Clock::now() + timeout;
    DeviceEvents events;
    const milliseconds recheck =
        events.Arrive() ? options.eventRecheckInterval : options.pollInterval;
    // Starts empty so that the first obstacle counts as new and is reported.
    std::optional<Obstacle> reported;
    while (obstacle) {
        if (obstacle != reported && report) report(obstacle->path, obstacle->reason);
        reported = obstacle;
        // Rounded up, so that a last 0.4 ms still waits as 1 ms instead of counting as timed out.
        const auto remaining = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (remaining <= milliseconds::zero())
            throw TimedOut(obstacle->path, obstacle->reason, timeout, options.accessMode);
        // No event announces that a program opened a FIFO to read it: that is looked at
        // again now and then.
        if (options.hookOnlyWhenWoken && obstacle->reason != DeviceWaitReason::GetReader &&
            events.Watch(obstacle->path)) {
            // A change between the look and the watch would announce nothing: look again.
            if (auto again = check(); again != obstacle) {
                // Starting over without sleeping lets the new obstacle be reported and watched in
                // its turn; if none is left, the loop ends.
                obstacle = again;
                continue;
            }
            // May sleep for all the time that remains, since Watch has promised that every
            // relevant change will wake it.
            events.WaitForChange(remaining);
        } else {
            events.WaitUpTo(std::min(remaining, recheck), options.hookInterval);
        }
        // Looks once more before the deadline is tested again, so a device that turns up during
        // the last wait still counts.
        obstacle = check();
    }
}

void WaitForDevice(const std::string& path, milliseconds timeout, const DeviceWaitReport& report,
                   const DeviceWaitOptions& options) {
    // The check may capture by reference because it is called only while this wait runs.
    WaitWhileObstructed(
        [&]() -> std::optional<Obstacle> {
            if (const auto reason = DeviceObstacle(path, options.accessMode))
                return Obstacle{*reason, path};
            return std::nullopt;
        },
        timeout, report, options);
}

// Words the same three reasons as TimedOut, but as a status phrase for a wait still going on,
// without a time or a full stop.
std::string DeviceWaitText(const std::string& path, DeviceWaitReason reason, int accessMode) {
    if (reason == DeviceWaitReason::Appear) return "waiting for " + path + " to appear";
    if (reason == DeviceWaitReason::GetReader)
        return "waiting for a program to read the FIFO " + path;
    return "waiting for " + path + " to become " + AccessWord(accessMode);
}

}  // namespace platform
