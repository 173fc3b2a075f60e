// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/socket_error_codes.h"

namespace platform {

// The Windows Sockets code for an errno left by a socket call; 0 for 0, and the errno
// itself where Windows Sockets has no counterpart.
int SocketCodeFromErrno(int error);

// The code for a failed getaddrinfo(): a name that was not found is kHostNotFound.
int SocketCodeFromLookup(int lookupError, int error);

}  // namespace platform
