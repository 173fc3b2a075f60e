// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Throws away whatever the device has sent on fd and returns whether more may come. A
// device that talks while it reads blocks on its own output once nobody reads it, and then
// stops reading ours: a write that waits for room discards the device's bytes meanwhile.
using DiscardIncoming = bool (*)(int fd);
// For a socket: reads and drops what has arrived; false once the peer has closed its side.
bool DiscardSocketInput(int fd);
// For a terminal: flushes the line's input queue.
bool DiscardTerminalInput(int fd);

// How a write waits when the descriptor is non-blocking and cannot take more bytes.
struct WritePolicy {
    // Fails with a file error when no byte could be written for this long.
    std::chrono::milliseconds stallTimeout{60'000};
    // Calls the blocking hook while waiting, at least every hookInterval.
    bool callHook = false;
    std::chrono::milliseconds hookInterval{50};
    // Called before each wait, and every hookInterval while waiting; none by default.
    DiscardIncoming discardIncoming = nullptr;
    // Whether the wait also wakes for incoming bytes, which only a readable descriptor has.
    bool wakeForIncoming = false;
    // Every byte written is added here as it goes, those of a write that fails later
    // included; nothing by default.
    std::uint64_t* moved = nullptr;
    // Where the device confirms what it got (a socket): asked at least every hookInterval
    // while a write waits, it gives the device's last progress, from which the stall bound
    // then runs instead of from the write's own last progress.
    std::function<std::chrono::steady_clock::time_point()> lastProgress;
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
