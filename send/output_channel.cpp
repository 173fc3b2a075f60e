#include "send/output_channel.h"

#include "platform/file_error.h"

namespace sender {

bool OutputChannel::Write(const std::string& text) {
    if (!open_) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        platform::WriteStandardStream(stream_, text.data(), text.size());
        return true;
    } catch (const platform::FileError&) {
        // Where this channel itself fails there is nowhere to say so; the caller decides
        // what the failure means for the exit status.
        failed_ = true;
        return false;
    }
}

bool OutputChannel::Failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

}  // namespace sender
