// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>

namespace sender {

// The words for a failure that is the program's own rather than a target's, such as memory
// running out: never the library's name for it.
std::string FailureText(const std::exception& error);

}  // namespace sender
