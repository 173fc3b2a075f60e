// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// What a device is to be opened for, alone or together; the values are those of POSIX's
// access().
inline constexpr int kReadAccess = 4;
inline constexpr int kWriteAccess = 2;

enum class DeviceWaitReason {
    // The path does not exist yet.
    Appear,
    // It exists, but this user may not open it yet (udev gives a new node its group a
    // moment after it appears).
    BecomeAccessible,
    // It is a FIFO that no program has open for reading yet.
    GetReader,
};

// Called once each time what a wait waits for changes, first before it waits at all.
using DeviceWaitReport = std::function<void(const std::string& path, DeviceWaitReason reason)>;

struct DeviceWaitOptions {
    // What the caller will open the device for: kReadAccess, kWriteAccess or both.
    int accessMode = kWriteAccess;
    // How often the path is looked at again: without device events (udev's) this is the
    // only way to notice it; with them, they wake the wait at once and this catches what no
    // event announces (a file another program makes, a mode changed by hand).
    std::chrono::milliseconds pollInterval{100};
    std::chrono::milliseconds eventRecheckInterval{250};
    // The longest time between two calls of the blocking hook.
    std::chrono::milliseconds hookInterval{50};
    // For a caller whose hook only notices a request to stop: where the system announces
    // every change the wait waits for and the request itself, the wait sleeps until one
    // comes, calling the hook only then, and wakes up for nothing else.
    bool hookOnlyWhenWoken = false;
};

// Returns as soon as path exists and may be opened for options.accessMode, waiting up to
// timeout for that and calling the blocking hook while it waits (an exception the hook
// raises leaves the wait). Raises FileError when the time passes: file not found when
// the path never appeared, access denied when it never became accessible; and at once for
// a path that can never become one (a component not a directory, a read-only file system).
void WaitForDevice(const std::string& path, std::chrono::milliseconds timeout,
                   const DeviceWaitReport& report, const DeviceWaitOptions& options = {});

// What keeps path from being opened for accessMode now, nothing when it may be opened.
// Raises FileError for a path that waiting cannot mend.
std::optional<DeviceWaitReason> DeviceObstacle(const std::string& path, int accessMode);

// What a check found in the way, and the name the target goes by for it.
struct Obstacle {
    DeviceWaitReason reason;
    std::string path;
    bool operator==(const Obstacle& other) const {
        return reason == other.reason && path == other.path;
    }
    bool operator!=(const Obstacle& other) const { return !(*this == other); }
};
using ObstacleCheck = std::function<std::optional<Obstacle>()>;

// The wait of WaitForDevice for any check: returns once check finds nothing in the way,
// reports each new obstacle, and raises as WaitForDevice does, naming the last obstacle's
// path, when the time passes.
void WaitWhileObstructed(const ObstacleCheck& check, std::chrono::milliseconds timeout,
                         const DeviceWaitReport& report, const DeviceWaitOptions& options = {});

// What a terminal says while waiting, such as "waiting for /dev/ttyUSB0 to appear" or
// "waiting for /dev/ttyUSB0 to become writable".
std::string DeviceWaitText(const std::string& path, DeviceWaitReason reason,
                           int accessMode = kWriteAccess);

}  // namespace platform
