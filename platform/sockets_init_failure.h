#pragma once

namespace platform {

// What a console program says when InitSockets() fails, in the system's own terms.
const char* SocketsInitFailureText();

}  // namespace platform
