// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Ten S-record lines of 40 characters: sent with CR LF line ends, the bar ends at 95.
inline std::vector<std::string> TenFortyCharacterLines() {
    std::vector<std::string> lines;
    for (int index = 0; index < 10; ++index)
        lines.push_back("S1130000" + std::string(30, static_cast<char>('A' + index)) + "0" +
                        std::to_string(index));
    return lines;
}

}  // namespace testing_support
