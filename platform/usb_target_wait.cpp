// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/usb_target_wait.h"

#include "platform/file_error.h"
#include "platform/port_list.h"
#include "platform/usb_target.h"

namespace platform {

// Waits for a port named by USB identity by giving WaitWhileObstructed a check that lists the
// ports and resolves the target anew each time it runs, so a port that appears meanwhile is found.
// The check also stores the device path that is returned at the end.
std::string WaitForUsbTarget(const std::string& target, std::chrono::milliseconds timeout,
                             const DeviceWaitReport& report, const DeviceWaitOptions& options,
                             const PortLister& listPorts) {
    // Malformed is malformed however long one waits.
    (void)ParseUsbTarget(target);
    std::string path;
    WaitWhileObstructed(
        [&]() -> std::optional<Obstacle> {
            try {
                path = ResolveUsbTarget(target, listPorts ? listPorts() : ListPorts()).devicePath;
            } catch (const FileError& error) {
                // Only a port that is not there yet is worth waiting for; an ambiguous target
                // raises BadPath and leaves at once.
                if (error.Cause() != FileErrorCause::FileNotFound) throw;
                return Obstacle{DeviceWaitReason::Appear, target};
            }
            if (const auto reason = DeviceObstacle(path, options.accessMode))
                return Obstacle{*reason, path};
            return std::nullopt;
        },
        timeout, report, options);
    return path;
}

}  // namespace platform
