// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace check {

// Sees the bytes of the file as they are read, in order, each once.
using ByteObserver = std::function<void(const char* bytes, std::size_t count)>;

struct CheckOptions {
    // Sees every byte of the file, whatever the verdict, so that a caller can hash the file
    // in the same pass.
    ByteObserver observer;
    // Called before each read of a second look at the file (for addresses given twice), which
    // the observer does not see: a caller may stop the check there by raising.
    std::function<void()> beforeReread;
    // How many errors the report keeps; the rest are only counted.
    std::size_t errorLimit = 20;
    // Every warning counts as an error, so that only a file the check has nothing to say
    // about passes.
    bool strict = false;
    // How much is read at a time. The buffer grows when a line is longer.
    std::size_t bufferSize = 256 * 1024;
    // How many threads check the lines of an S-record file: 0 for one a processor the process
    // may run on, at most kMostThreads; 1 checks them on the calling thread. A file smaller than
    // kParallelFromBytes is always checked on the calling thread, where it is done sooner
    // than threads start. The report is the same whichever way it is made.
    unsigned threads = 0;
};

inline constexpr unsigned kMostThreads = 16;
inline constexpr std::uint64_t kParallelFromBytes = 1 << 20;

}  // namespace check
