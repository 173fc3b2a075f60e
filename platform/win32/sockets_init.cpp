// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sockets_init.h"

#include <winsock2.h>

namespace platform {

// Windows Sockets 2.2 for the life of the process. There is no matching WSACleanup: a name
// lookup that ran past its bound may still be inside the name service on a thread of its
// own, and the system releases what the process holds when it ends. Writes to a peer that
// has gone fail with an error code here; no signal has to be held off.
bool InitSockets() {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    if (data.wVersion == MAKEWORD(2, 2)) return true;
    ::WSACleanup();
    return false;
}

}  // namespace platform
