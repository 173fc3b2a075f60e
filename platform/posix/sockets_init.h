#pragma once

namespace platform {

// Prepares the process for sockets: a peer that hangs up must give a write error, never
// a SIGPIPE that ends the program. Returns false when that cannot be arranged.
[[nodiscard]] bool InitSockets();

}  // namespace platform
