// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "engine/destination_stream.h"
#include "platform/local_device.h"
#include "platform/serial_settings.h"
#include "platform/wait_limits.h"

namespace engine {

// A local device, serial or parallel port, or any existing file, opened for writing.
class LocalDeviceStream : public DestinationStream {
  public:
    // Opens path (a device name such as "COM1" or a file path); raises a FileError when
    // it does not exist, is in use or may not be written, or when the serial line settings
    // given cannot be had (platform::NotASerialLine when it is no serial line).
    static std::unique_ptr<LocalDeviceStream> Open(const std::string& path,
                                                   platform::WaitLimits limits = {},
                                                   const platform::SerialSettings& line = {},
                                                   bool readsAnswers = false);

    void Write(const char* bytes, size_t count) override { device_->Write(bytes, count); }
    size_t Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override {
        return device_->Receive(buffer, capacity, timeout);
    }
    void Flush() override { device_->Flush(); }
    void Close() override { device_->Close(); }
    bool WritesTo(const std::string& path) const override { return device_->IsSameFileAs(path); }
    std::optional<std::uint64_t> HandedOn() const override { return device_->Written(); }

  private:
    LocalDeviceStream(const std::string& path, platform::WaitLimits limits,
                      const platform::SerialSettings& line, bool readsAnswers)
        : device_(platform::OpenLocalDevice(path, limits, line, readsAnswers)) {}

    std::unique_ptr<platform::LocalDevice> device_;
};

}  // namespace engine
