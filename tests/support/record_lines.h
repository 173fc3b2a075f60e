// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

// count S3 lines of width characters each, every one closed by CR LF, as a source holds them
// and the device receives them.
inline std::string RecordLines(int count, size_t width) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += "S3" + std::string(width - 2, 'A') + "\r\n";
    return bytes;
}

}  // namespace testing_support
