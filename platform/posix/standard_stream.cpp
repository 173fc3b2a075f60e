// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/standard_stream.h"

#include "platform/posix/standard_descriptor.h"
#include "platform/posix/write_all.h"

namespace platform {

// The stream's name stands where a file's path would.
void WriteStandardStream(StandardStream stream, const char* bytes, size_t count) {
    WriteAll(DescriptorOf(stream), bytes, count, NameOf(stream));
}

// The length is passed along, so a NUL inside the text does not end it.
void WriteStandardText(StandardStream stream, const std::string& text) {
    WriteStandardStream(stream, text.data(), text.size());
}

}  // namespace platform
