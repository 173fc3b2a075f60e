// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial_settings.h"
#include "platform/wait_limits.h"

namespace platform {

// A local device or existing file opened for writing: never created, written from its first
// byte, a regular file cut to what was written once it is closed after a write, and held so that no
// other program may open it meanwhile. A serial line is put into raw output, and given the line
// settings asked for, for the time it is open. Every write but a regular file's waits within the
// stall bound, calling the blocking hook.
class LocalDevice {
  public:
    virtual ~LocalDevice() = default;

    virtual void Write(const char* bytes, size_t count) = 0;

    // Reads what the device answered, waiting at most timeout and calling the blocking
    // hook; returns 0 when nothing came in time. Only for a device opened to read answers.
    virtual size_t Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) = 0;

    // Returns when every byte written has been handed on to the device: a serial line has
    // sent them, a device that can flush has flushed.
    virtual void Flush() = 0;

    // Drains and restores a serial line, makes a regular file durable, and closes. Failures
    // are raised; the device is released whatever happens.
    virtual void Close() = 0;

    // Whether path names the very file this writes to, by any name or link.
    virtual bool IsSameFileAs(const std::string& path) const = 0;

    // Every byte handed on to the device so far, those of a write that failed part-way
    // included.
    virtual std::uint64_t Written() const = 0;
};

// Opens name, a device name (see DevicePathFor) or a path. Raises a FileError when it
// cannot be opened, and a NotASerialLine when line settings, or reading answers, are asked
// of anything but a serial line. readsAnswers opens it for reading too, for Receive.
std::unique_ptr<LocalDevice> OpenLocalDevice(const std::string& name, WaitLimits limits,
                                             const SerialSettings& line = {},
                                             bool readsAnswers = false);

}  // namespace platform
