// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// What each system says of its own errors, for the descriptions of file errors.

// The system's text for an error number: errno on POSIX systems, a GetLastError() code on
// Windows; without a final full stop.
std::string SystemErrorText(int errorNumber);

// What the user can do about a device that may not be opened, or that another program
// holds, as sentences that each start on a line of their own; empty where nothing specific
// is known.
std::string AccessRemedy(const std::string& path);
std::string InUseRemedy(const std::string& path);

}  // namespace platform
