// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace testing_support {

// How many descriptors this process has open, from /proc/self/fd.
inline int OpenDescriptorCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count - 1;  // the directory iterator's own
}

}  // namespace testing_support
