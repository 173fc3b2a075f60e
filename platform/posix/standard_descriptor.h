// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include "platform/standard_stream.h"

namespace platform {

// Any value but Output means standard error, here and in NameOf(), so number and name always
// agree.
inline int DescriptorOf(StandardStream stream) {
    return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

inline const char* NameOf(StandardStream stream) {
    return stream == StandardStream::Output ? "standard output" : "standard error";
}

}  // namespace platform
