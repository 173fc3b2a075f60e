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
        stream_.Write(bytes, count);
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

  private:
    engine::DestinationStream& stream_;
    TargetProgress& progress_;
};

}  // namespace sender
