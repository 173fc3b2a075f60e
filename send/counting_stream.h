// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/destination_stream.h"
#include "send/target_progress.h"

namespace sender {

// Passes everything on to a stream and counts, into progress, the bytes it took.
class CountingStream : public engine::DestinationStream {
  public:
    CountingStream(engine::DestinationStream& stream, TargetProgress& progress)
        : stream_(stream), progress_(progress) {}

    void Write(const char* bytes, size_t count) override {
        try {
            stream_.Write(bytes, count);
        } catch (...) {
            // The part of a line the device took before the failure is the device's all the
            // same.
            if (const std::optional<std::uint64_t> total = stream_.HandedOn())
                if (*total > progress_.HandedOn())
                    progress_.AddHandedOn(*total - progress_.HandedOn());
            throw;
        }
        progress_.AddHandedOn(count);
    }
    void Flush() override { stream_.Flush(); }
    void Close() override { stream_.Close(); }
    std::optional<std::uint64_t> Unacknowledged() const override {
        return stream_.Unacknowledged();
    }
    size_t Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override {
        return stream_.Receive(buffer, capacity, timeout);
    }
    bool WritesTo(const std::string& path) const override { return stream_.WritesTo(path); }
    std::optional<std::uint64_t> HandedOn() const override { return stream_.HandedOn(); }

  private:
    engine::DestinationStream& stream_;
    TargetProgress& progress_;
};

}  // namespace sender
