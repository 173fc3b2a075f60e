// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// Whether path names the very file open on fd, by whatever name or link.
bool IsSameFile(int fd, const std::string& path);

}  // namespace platform
