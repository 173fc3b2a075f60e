// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sockets_init_failure.h"

namespace platform {

// The dialog program's string 103, for the same failure of WSAStartup.
const char* SocketsInitFailureText() { return "Windows sockets initialization failed."; }

}  // namespace platform
