// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/destination_resolver.h"
#include "engine/download_stream_writer.h"
#include "engine/file_kind.h"
#include "engine/local_device_stream.h"
#include "engine/source_sender.h"
#include "platform/serial_settings.h"
#include "platform/source_file.h"
#include "platform/wait_limits.h"

namespace testing_support {

// Counts the lines as the engine reports them.
class LineCounter : public engine::LineObserver {
  public:
    void LineSent(std::uint64_t, std::uint64_t lines) override { lines_ = lines; }
    std::uint64_t Lines() const { return lines_; }

  private:
    std::uint64_t lines_ = 0;
};

// Sends fileText through stream as the transfer procedure does: the header, the source's
// lines and the terminator, refused when the stream writes the source itself. FileErrors
// pass to the caller. Returns the lines sent.
inline std::uint64_t SendThrough(engine::DestinationStream& stream, const std::string& fileText) {
    if (stream.WritesTo(fileText)) throw std::invalid_argument("the source is the target");
    engine::DownloadStreamWriter writer(stream, engine::KindOf(fileText).value());
    writer.WriteHeader();
    platform::SourceFile source(fileText);
    LineCounter counter;
    engine::SendAfterHeader(writer, source.Lines(), counter);
    return counter.Lines();
}

// Opens a local target as the transfer procedure does, the target text resolved first.
inline std::unique_ptr<engine::LocalDeviceStream> OpenLocalTarget(
    const std::string& targetText, platform::WaitLimits limits = {},
    const platform::SerialSettings& line = {}, bool readsAnswers = false) {
    const engine::Destination destination = engine::DestinationResolver::Resolve(targetText);
    if (destination.kind != engine::Destination::Kind::LocalDevice)
        throw std::invalid_argument(targetText + " is no local target");
    return engine::LocalDeviceStream::Open(destination.text, limits, line, readsAnswers);
}

// Sends fileText to a local target and closes it.
inline std::uint64_t SendToLocalTarget(const std::string& targetText, const std::string& fileText,
                                       platform::WaitLimits limits = {},
                                       const platform::SerialSettings& line = {}) {
    const auto stream = OpenLocalTarget(targetText, limits, line);
    const std::uint64_t lines = SendThrough(*stream, fileText);
    stream->Close();
    return lines;
}

}  // namespace testing_support
