// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/destination_opener.h"

namespace sender {

// What went wrong, in plain words, when a network target could not be set up at step with
// the Windows Sockets code: a refused connection, a timeout and an unknown host each have
// words of their own and say what to do. address is the one a failed connect tried last,
// named beside a host name.
std::string ConnectFailureText(const std::string& host, const std::string& address,
                               std::uint16_t port, engine::SocketStep step, int socketError,
                               std::chrono::milliseconds connectTimeout);

}  // namespace sender
