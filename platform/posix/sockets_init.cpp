// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sockets_init.h"

#include <csignal>

namespace platform {

bool InitSockets() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // A write past the file size limit then fails with EFBIG, which is reported as a full
    // disk, instead of ending the program.
    return ::sigaction(SIGPIPE, &ignore, nullptr) == 0 &&
           ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
}

}  // namespace platform
