// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// Raises a FileError of cause bad path when path cannot name a file as it stands: a NUL
// byte would end it early, and a different file than the one named would be opened.
void RequireWholePath(const std::string& path);

}  // namespace platform
