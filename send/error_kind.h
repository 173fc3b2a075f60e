// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/file_error.h"

namespace sender {

// The one word --json and --log give for why a target failed, so that scripts need not read
// the message: "refused", "timeout", "not-found", "stalled" and the others the manual page
// lists.

// For a failure raised as a file error: the word the error carries, else its cause's.
std::string ErrorKindOf(const platform::FileError& error);

// For a network target that could not be connected, by the Windows Sockets code.
std::string ConnectErrorKind(int socketError);

}  // namespace sender
