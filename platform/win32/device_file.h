// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/local_device.h"
#include "platform/serial_settings.h"
#include "platform/wait_limits.h"
#include "platform/win32/overlapped_channel.h"
#include "platform/win32/serial_line.h"
#include "platform/win32/unique_handle.h"

namespace platform {

// A local device or existing file opened for writing: never created, written from its first
// byte, a regular file cut to what was written once it is closed, and shared with no one while it
// is open. A serial port is made a raw line, with the line settings asked for, for the time it is
// open. Every write waits within the stall bound, calling the blocking hook.
class DeviceFile : public LocalDevice {
  public:
    // name is a device name or a path; raises a FileError when it cannot be opened, and a
    // NotASerialLine when line settings, or reading answers, are asked of anything but a
    // serial port. readsAnswers opens it for reading too, for Receive.
    DeviceFile(const std::string& name, WaitLimits limits, const SerialSettings& line = {},
               bool readsAnswers = false);
    ~DeviceFile() override;
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;

    void Write(const char* bytes, size_t count) override;
    size_t Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override;
    // A serial port has sent every byte, another device has flushed; a regular file or
    // pipe has nothing to wait for once a write has completed.
    void Flush() override;
    void Close() override;
    bool IsSameFileAs(const std::string& path) const override;
    std::uint64_t Written() const override { return channel_ ? channel_->Written() : written_; }

  private:
    enum class Kind { RegularFile, SerialLine, Pipe, OtherDevice };
    void Open(const SerialSettings& line);
    bool IsPlainFile() const;
    void OpenHandle(bool overlapped);
    template <typename Operation>
    void TellingUnplugged(Operation operation);
    void FlushOutput();
    void FlushIfSupported();
    void FinishOutput();
    void CutToWritten();

    // What the system opens, and what messages call it.
    std::string path_;
    std::string name_;
    WaitLimits limits_;
    bool readsAnswers_;
    Kind kind_ = Kind::OtherDevice;
    bool flushSupported_ = true;
    // What the channel had written when it went.
    std::uint64_t written_ = 0;
    // Released in reverse order: the line is restored and the channel gone before the
    // handle closes.
    UniqueHandle handle_;
    std::unique_ptr<OverlappedChannel> channel_;
    std::unique_ptr<SerialLine> serial_;
    OverlappedChannel::Tend tend_;
};

}  // namespace platform
