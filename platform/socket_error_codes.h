#pragma once

namespace platform {

// Windows Sockets error codes, which the user-facing socket error texts are keyed by. A
// Windows build reports the system's own codes; elsewhere the system's errors are mapped
// onto them.
namespace wsa {
constexpr int kHostNotFound = 11001;
constexpr int kTryAgain = 11002;
constexpr int kNoRecovery = 11003;
constexpr int kTimedOut = 10060;
constexpr int kNoBuffers = 10055;
constexpr int kConnectionRefused = 10061;
constexpr int kAccessDenied = 10013;
constexpr int kNetworkUnreachable = 10051;
constexpr int kHostUnreachable = 10065;
}  // namespace wsa

}  // namespace platform
