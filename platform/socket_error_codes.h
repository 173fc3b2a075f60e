// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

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
// Not a Windows Sockets code but one of ours, beside them: the device, or a firewall on the
// way, answered the connect with an ICMP refusal ("prohibited", "protocol unreachable"),
// which the system reports as if there were no route.
constexpr int kRefusedOnTheWay = 12001;
}  // namespace wsa

// The system's words for a Windows Sockets code, with its number, such as "Connection reset
// by peer (socket error 10054)"; an errno that has no such code is named as the system error
// it is.
std::string SocketErrorText(int socketError);

}  // namespace platform
