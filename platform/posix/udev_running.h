// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// True where the udev daemon runs, so that its database describes the devices and its
// events announce them. A container usually has neither.
bool UdevRunning();

}  // namespace platform
