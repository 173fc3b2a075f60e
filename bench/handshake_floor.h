// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The stream cut after every line end, the terminator's zero byte kept with it: one piece a
// record, as a device answers them.
std::vector<std::string> StreamRecords(const std::string& stream);

// The least a sender with a handshake can do: one send a record on a connection to port on
// 127.0.0.1, then one blocking read until the device said OK.
void SendRecordsAwaitingAnswers(std::uint16_t port, const std::vector<std::string>& records);

}  // namespace bench
