// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <optional>

namespace platform {

// How many of the handedOver bytes given to the system to send on socket the device has not
// acknowledged yet, from the system's own statistics of the connection; nothing where the
// system keeps none (Windows before 10 version 1703, and Wine, say the request is not
// supported).
std::optional<std::uint64_t> UnacknowledgedBytes(SOCKET socket, std::uint64_t handedOver);

}  // namespace platform
