// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// What a console program says when InitSockets() fails, in the system's own terms.
const char* SocketsInitFailureText();

}  // namespace platform
