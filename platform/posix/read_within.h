// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

// Reads what the non-blocking fd has, waiting at most timeout for it and calling the
// blocking hook at least every hookInterval; returns 0 when nothing came in time. The end
// of the input (the device closed the connection, the line hung up) raises a FileError
// naming path that says endText; a failing read raises as its errno says.
size_t ReadWithin(int fd, char* buffer, size_t capacity, std::chrono::milliseconds timeout,
                  std::chrono::milliseconds hookInterval, const std::string& path,
                  const char* endText);

}  // namespace platform
