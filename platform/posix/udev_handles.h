// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <libudev.h>

#include <memory>

namespace platform {

// Owners of libudev's reference-counted objects, each released exactly once.
struct UdevUnref {
    // The pointer's type selects the overload, so one deleter serves all four aliases. Each call
    // drops one reference: wrap only a pointer whose reference is yours, never a parent device
    // borrowed from its child.
    void operator()(udev* object) const { udev_unref(object); }
    void operator()(udev_enumerate* object) const { udev_enumerate_unref(object); }
    void operator()(udev_device* object) const { udev_device_unref(object); }
    void operator()(udev_monitor* object) const { udev_monitor_unref(object); }
};

using UdevContext = std::unique_ptr<udev, UdevUnref>;
using UdevEnumerate = std::unique_ptr<udev_enumerate, UdevUnref>;
using UdevDevice = std::unique_ptr<udev_device, UdevUnref>;
using UdevMonitor = std::unique_ptr<udev_monitor, UdevUnref>;

}  // namespace platform
