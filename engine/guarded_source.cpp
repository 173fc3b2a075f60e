// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/guarded_source.h"

namespace engine {

SourceChanged::SourceChanged(const std::string& path)
    : std::runtime_error("\"" + path +
                         "\" changed while it was being sent: another program wrote to it, so "
                         "the device got an incomplete image and no end of download. Send the "
                         "file again once it is written completely."),
      path_(path) {}

size_t GuardedSource::ReadAt(std::uint64_t offset, char* buffer, size_t capacity) {
    const size_t got = source_.ReadAt(offset, buffer, capacity);
    if (!expected_) return got;
    // The bytes just read are the checked ones only if nothing touched the file until after
    // they were read: the system stamps a write before it changes a byte.
    const bool endedEarly = got == 0 && offset != expected_->size;
    if (endedEarly || offset + got > expected_->size || source_.Stamp() != expected_)
        throw SourceChanged(source_.Path());
    return got;
}

}  // namespace engine
