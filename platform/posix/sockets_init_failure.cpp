// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sockets_init_failure.h"

namespace platform {

const char* SocketsInitFailureText() { return "SIGPIPE cannot be ignored."; }

}  // namespace platform
