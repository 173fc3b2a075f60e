// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Prepares the process for sockets and devices: a peer that hangs up, or a file that
// reaches the size limit, must give a write error, never a signal that ends the program.
// Returns false when that cannot be arranged.
[[nodiscard]] bool InitSockets();

}  // namespace platform
