#pragma once

#include <cstddef>
#include <functional>

namespace check {

// Sees the bytes of the file as they are read, in order, each once.
using ByteObserver = std::function<void(const char* bytes, std::size_t count)>;

struct CheckOptions {
    // Sees every byte of the file, whatever the verdict, so that a caller can hash the file
    // in the same pass.
    ByteObserver observer;
    // How many errors the report keeps; the rest are only counted.
    std::size_t errorLimit = 20;
    // How much is read at a time. The buffer grows when a line is longer.
    std::size_t bufferSize = 256 * 1024;
};

}  // namespace check
