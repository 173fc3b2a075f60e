// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "lab/verdict.h"
#include "platform/posix/unique_fd.h"

namespace lab {

// How a simulated device treats a connection.
struct DeviceBehaviour {
    enum class End {
        CloseAfterTerminator,  // close its side as soon as the terminator is in
        Hold,                  // read to the sender's close, then keep the connection open
        StopReadingAt,         // read byte bytes, then read nothing more, holding it open
        ResetAt,               // read byte bytes, then reset the connection
    };
    End end = End::CloseAfterTerminator;
    std::uint64_t atByte = 0;  // for StopReadingAt and ResetAt
    // Sent back after the header, each line and the terminator, when not empty.
    std::string answer;
    // Where the received bytes go, rewritten for every connection; empty: nowhere.
    std::string receivedPath;
};

// One connection as the device served it. held is the connection when the behaviour
// keeps it open; closing it is the caller's choice.
struct ServedConnection {
    Verdict verdict;
    platform::UniqueFd held;
};

ServedConnection ServeConnection(platform::UniqueFd connection, int number, const std::string& peer,
                                 const DeviceBehaviour& behaviour);

}  // namespace lab
