// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// The user interface's texts are UTF-8. The engine takes its texts (targets and file names)
// and gives its messages as the system's file functions take names: in the locale's 8-bit
// encoding on POSIX systems, in UTF-8 on Windows. These convert between the two.

// text (UTF-8) as the engine takes it.
std::string ToEngineText(const std::string& text);
// A text of the engine's in UTF-8.
std::string FromEngineText(const std::string& text);

}  // namespace platform
