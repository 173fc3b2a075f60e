// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace windows_test {

// Writes an 8-bit RGB image, rows top to bottom, as a PNG file; stored (uncompressed)
// deflate blocks keep the writer free of a compression library. Returns false with the
// reason in *error.
[[nodiscard]] bool WritePng(const std::wstring& path, int width, int height,
                            const std::vector<std::uint8_t>& rgb, std::string* error);

}  // namespace windows_test
