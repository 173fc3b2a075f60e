#include "platform/posix/sockets_init.h"

#include <csignal>

namespace platform {

bool InitSockets() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return ::sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

}  // namespace platform
