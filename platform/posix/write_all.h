#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

// How a write waits when the descriptor is non-blocking and cannot take more bytes.
struct WritePolicy {
    // Fails with a file error when no byte could be written for this long.
    std::chrono::milliseconds stallTimeout{60'000};
    // Calls the blocking hook while waiting, at least this often.
    bool callHook = false;
    std::chrono::milliseconds hookInterval{50};
};

// The system call that moves bytes; write(2) by default, send(2) without SIGPIPE for sockets.
using WriteCall = ssize_t (*)(int fd, const void* data, size_t count);
ssize_t PlainWrite(int fd, const void* data, size_t count);
ssize_t SendWithoutSignal(int fd, const void* data, size_t count);
// write(2) to a pipe whose reader may go: EPIPE instead of a SIGPIPE that ends the program.
ssize_t WriteWithoutSignal(int fd, const void* data, size_t count);

// Writes every byte, past partial writes and EINTR, waiting on a non-blocking descriptor
// within the policy's bound. Raises a FileError naming path on failure.
void WriteAll(int fd, const char* data, size_t count, const std::string& path,
              const WritePolicy& policy = {}, WriteCall call = PlainWrite);

}  // namespace platform
