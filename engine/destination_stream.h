// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

// A byte sink for the download stream. Every operation raises a platform::FileError
// when it fails.
class DestinationStream {
  public:
    virtual ~DestinationStream() = default;

    // Hands all count bytes on, or raises.
    virtual void Write(const char* bytes, size_t count) = 0;
    // Returns only when everything written has been handed on to the device or connection.
    virtual void Flush() = 0;
    // Returns once the device has everything: a network device has acknowledged every
    // byte. Raises when it cannot be sure of that.
    virtual void Close() = 0;
    // Ends a transfer that failed or was given up. A network connection is reset, so that
    // the device never takes what it got for a whole stream; any other is closed as Close
    // does.
    virtual void Abandon() { Close(); }

    // The bytes handed on that the device has not acknowledged yet, where the system can
    // tell; a local device has taken whatever was handed on.
    virtual std::optional<std::uint64_t> Unacknowledged() const { return std::nullopt; }

    // Every byte handed on so far, those of a write that failed part-way included, where the
    // stream counts them.
    virtual std::optional<std::uint64_t> HandedOn() const { return std::nullopt; }

    // Reads what the device answered, waiting at most timeout; 0 when nothing came. Only a
    // stream opened to read answers can; any other raises std::logic_error.
    virtual size_t Receive(char* /*buffer*/, size_t /*capacity*/,
                           std::chrono::milliseconds /*timeout*/) {
        throw std::logic_error("this destination was not opened to read answers");
    }

    // Whether the stream writes to the very file that path names, whatever the name: a
    // source must never be sent into itself. A stream that writes no file never does.
    virtual bool WritesTo(const std::string& /*path*/) const { return false; }
};

}  // namespace engine
