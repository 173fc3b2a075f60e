// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// Whether path names the very file open on handle, by whatever name or link: the same
// volume and file index. A device or pipe is never the same file as anything, so that
// looking never opens a device, which its driver would notice.
bool IsSameFile(HANDLE handle, const std::string& path);

}  // namespace platform
