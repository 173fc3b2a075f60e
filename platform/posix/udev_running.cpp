// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/udev_running.h"

#include <unistd.h>

namespace platform {

// The daemon's control socket exists exactly while it runs; it is how systemd's own tools
// tell.
bool UdevRunning() { return ::access("/run/udev/control", F_OK) == 0; }

}  // namespace platform
