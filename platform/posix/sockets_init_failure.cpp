#include "platform/sockets_init_failure.h"

namespace platform {

const char* SocketsInitFailureText() { return "SIGPIPE cannot be ignored."; }

}  // namespace platform
