// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/output_channel.h"

#include "platform/file_error.h"

namespace sender {

template <typename Writer>
bool OutputChannel::Written(Writer writer) {
    if (!open_) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        writer();
        return true;
    } catch (const platform::FileError&) {
        // Where this channel itself fails there is nowhere to say so; the caller decides
        // what the failure means for the exit status.
        failed_ = true;
        return false;
    }
}

bool OutputChannel::Write(const std::string& text) {
    return Written([&] { platform::WriteStandardText(stream_, text); });
}

bool OutputChannel::WriteExact(const std::string& bytes) {
    return Written([&] { platform::WriteStandardStream(stream_, bytes.data(), bytes.size()); });
}

bool OutputChannel::Failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

}  // namespace sender
