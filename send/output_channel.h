// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>

#include "platform/standard_stream.h"

namespace sender {

// Standard output or standard error, written whole text by whole text from any thread, so
// that lines from transfers running side by side never mix.
class OutputChannel {
  public:
    // A channel that is not open takes every text and writes none (-qq).
    explicit OutputChannel(platform::StandardStream stream, bool open = true)
        : stream_(stream), open_(open) {}

    // Human-readable text, with the system's line ends for text (platform::WriteStandardText).
    // Returns false when not everything could be written; the channel keeps that.
    bool Write(const std::string& text);
    // Bytes as they are, such as JSON lines, whose line ends are LF everywhere.
    bool WriteExact(const std::string& bytes);
    bool Failed() const;
    platform::StandardStream Stream() const { return stream_; }

  private:
    template <typename Writer>
    bool Written(Writer writer);

    platform::StandardStream stream_;
    bool open_;
    mutable std::mutex mutex_;
    bool failed_ = false;
};

}  // namespace sender
