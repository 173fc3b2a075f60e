// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>

#include <chrono>

namespace platform {

// What a socket may be waited for, and what WaitForSocket saw: bits of one value.
namespace socket_ready {
constexpr unsigned kReadable = 1;  // data, the end of the input, or a reset
constexpr unsigned kWritable = 2;  // room to send, or a connect that succeeded
constexpr unsigned kFailed = 4;    // a connect that failed, or a wait the system refused
}  // namespace socket_ready

// Waits until socket is ready in one of the ways wanted, or timeout passes, calling the
// blocking hook at least every hookInterval, counted across waits. Returns what it saw, or 0
// when the time passed. A select() that fails returns kFailed whatever was wanted, so that
// the caller's next call on the socket reports what went wrong.
unsigned WaitForSocket(SOCKET socket, unsigned wanted, std::chrono::milliseconds timeout,
                       std::chrono::milliseconds hookInterval);

}  // namespace platform
