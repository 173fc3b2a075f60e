// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/local_device.h"
#include "platform/posix/serial_line.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/write_all.h"
#include "platform/serial_settings.h"
#include "platform/wait_limits.h"

namespace platform {

// A local device or existing file opened for writing: never created, written from its first
// byte, a regular file cut to what was written once it is closed, held under an exclusive lock. A
// terminal device is put into raw output, and given the line settings asked for, for the time it is
// open. Every write but a regular file's waits within the stall bound, calling the blocking hook.
class DeviceFile : public LocalDevice {
  public:
    // name is a device name or a path; raises a FileError when it cannot be opened, and a
    // NotASerialLine when line settings, or reading answers, are asked of anything but a
    // terminal device. readsAnswers opens it for reading too, for Receive.
    DeviceFile(const std::string& name, WaitLimits limits, const SerialSettings& line = {},
               bool readsAnswers = false);
    ~DeviceFile() override;
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;

    void Write(const char* bytes, size_t count) override;

    // Reads what the device answered, waiting at most timeout and calling the blocking
    // hook; returns 0 when nothing came in time. Only for a device opened to read answers.
    size_t Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override;

    // Returns when every byte written has been handed on to the device: a serial line
    // has sent them, a device that can sync has synced. A regular file has nothing to
    // wait for once write() has returned.
    void Flush() override;

    // Drains and restores a serial line, makes a regular file durable, and closes.
    // Failures are raised; the descriptor is released whatever happens.
    void Close() override;

    // Whether path names the very file this writes to, by any name or link.
    bool IsSameFileAs(const std::string& path) const override;
    std::uint64_t Written() const override { return written_; }

  private:
    enum class Kind { RegularFile, SerialLine, Pipe, OtherDevice };
    void OpenLocked(const SerialSettings& line);
    void OpenDescriptor();
    template <typename Operation>
    void TellingUnplugged(Operation operation);
    WriteCall WriteCallForKind() const;
    void FlushOutput();
    void SyncIfSupported();
    void FinishOutput();
    void CutToWritten();

    std::string path_;
    WaitLimits limits_;
    bool readsAnswers_;
    UniqueFd fd_;
    Kind kind_ = Kind::OtherDevice;
    bool syncSupported_ = true;
    std::uint64_t written_ = 0;
    std::unique_ptr<SerialLine> serial_;
};

}  // namespace platform
