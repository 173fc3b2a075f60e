// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace windows_ui_test {

// A path of the build machine, which the build gives the tests, as Windows programs under Wine
// name it: the machine's root is their drive Z:.
inline std::filesystem::path BuildMachinePath(const std::string& path) {
    return std::filesystem::u8path(!path.empty() && path[0] == '/' ? "Z:" + path : path);
}

}  // namespace windows_ui_test
