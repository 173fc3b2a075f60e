// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "bench/framed_stream.h"

namespace bench {

// One generated source file and the stream it must arrive as.
struct BenchSource {
    std::string label;  // its size as the table shows it, such as "16 MiB"
    std::string name;   // the same as figure names carry it, such as "16MiB"
    std::string path;
    FramedStream framed;

    double FramedMiB() const { return static_cast<double>(framed.Bytes().size()) / (1 << 20); }
};

}  // namespace bench
