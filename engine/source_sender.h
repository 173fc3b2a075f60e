// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "engine/download_stream_writer.h"
#include "platform/line_reader.h"

namespace engine {

// Told after every line how far a send has come, as running totals.
class LineObserver {
  public:
    virtual ~LineObserver() = default;
    // lineBytes counts the lines' own bytes, without the line ends the stream adds.
    virtual void LineSent(std::uint64_t lineBytes, std::uint64_t lines) = 0;
};

// Sends everything of the stream that follows the header, in order: for Flash the S0
// record, every line of source closed by CR LF, and the terminator, which is not flushed.
// File errors, and whatever the observer raises, pass to the caller.
void SendAfterHeader(DownloadStreamWriter& writer, platform::LineReader& source,
                     LineObserver& observer);

}  // namespace engine
