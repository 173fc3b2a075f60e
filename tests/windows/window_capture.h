// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <string>

namespace windows_test {

// Saves what the screen shows of a window, frame included, as a PNG file. Returns false
// with the reason in *error.
[[nodiscard]] bool SaveWindowAsPng(HWND window, const std::wstring& path, std::string* error);

}  // namespace windows_test
