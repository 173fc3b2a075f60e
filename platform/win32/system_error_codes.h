// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

namespace platform {

// System error codes that MinGW-w64's headers leave out, with the values Windows gives them.
constexpr DWORD kErrorNoSuchDevice = 433;
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

}  // namespace platform
