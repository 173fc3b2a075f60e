#pragma once

namespace platform {

// Windows Sockets error codes, which the user-facing socket error texts are keyed by.
namespace wsa {
constexpr int kHostNotFound = 11001;
constexpr int kTryAgain = 11002;
constexpr int kNoRecovery = 11003;
constexpr int kTimedOut = 10060;
constexpr int kNoBuffers = 10055;
}  // namespace wsa

// The Windows Sockets code for an errno left by a socket call; 0 for 0, and the errno
// itself where Windows Sockets has no counterpart.
int SocketCodeFromErrno(int error);

// The code for a failed getaddrinfo(): a name that was not found is kHostNotFound.
int SocketCodeFromLookup(int lookupError, int error);

}  // namespace platform
