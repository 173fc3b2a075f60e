// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/wait_limits.h"
#include "platform/win32/hooked_wait.h"
#include "platform/win32/unique_handle.h"

namespace platform {

// Reads and writes on a handle opened with FILE_FLAG_OVERLAPPED, one operation at a time,
// each waited for in slices that call the blocking hook and cancelled when its bound passes.
// A file is written from its first byte on, at positions kept here; a device has none. A
// regular file opened without FILE_FLAG_OVERLAPPED (synchronous) is written with plain
// synchronous calls, which a disk never keeps waiting. Failures raise a FileError naming
// path with the system's code.
class OverlappedChannel {
  public:
    // Called between the slices of a write's wait: does what the device needs meanwhile and
    // returns how many bytes it still has to send, or nothing where it cannot tell.
    using Tend = std::function<std::optional<DWORD>()>;

    OverlappedChannel(HANDLE handle, std::string path, bool positional, bool synchronous = false);
    ~OverlappedChannel();
    OverlappedChannel(const OverlappedChannel&) = delete;
    OverlappedChannel& operator=(const OverlappedChannel&) = delete;

    // Writes every byte. Fails once neither a write completes nor the bytes tend reports
    // go down for limits.sendStallTimeout.
    void WriteAll(const char* data, size_t count, const WaitLimits& limits, const Tend& tend);

    // Reads what comes, waiting at most timeout; returns 0 when nothing came in time. A read
    // that ends with nothing before its time (the line hung up) sets ended.
    size_t ReadWithin(char* buffer, size_t capacity, std::chrono::milliseconds timeout,
                      std::chrono::milliseconds hookInterval, bool& ended);

    // Every byte written so far.
    std::uint64_t Written() const { return position_; }

  private:
    struct Operation;
    Operation& Fresh();
    // Whether the operation completed at once; raises when it could not start.
    bool Start(bool write, const void* data, DWORD count);
    DWORD Result(DWORD& error);
    // Cancels the operation and waits for it to end. Returns the bytes it moved, and sets
    // completed when it ended by itself before the cancel took; the driver that keeps it
    // past a bound keeps it for good, having moved nothing as far as is known.
    DWORD CancelAndCollect(bool& completed);
    WaitResult WaitSlice(std::chrono::milliseconds timeout, std::chrono::milliseconds hookInterval);
    void WriteSynchronously(const char* data, size_t count);
    DWORD AwaitWrite(const WaitLimits& limits, const Tend& tend,
                     std::chrono::steady_clock::time_point& lastProgress);

    HANDLE handle_;
    std::string path_;
    bool positional_;
    bool synchronous_;
    std::uint64_t position_ = 0;
    std::unique_ptr<Operation> operation_;
};

}  // namespace platform
