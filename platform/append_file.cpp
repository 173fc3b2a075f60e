// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/append_file.h"

#include "platform/file_error.h"

namespace platform {

// Builds, without throwing it, the disk-full error for a short append: 3 of 10 gives "Only 3 of
// the line's 10 bytes could be appended."
FileError AppendFellShort(const std::string& path, size_t written, size_t total, int systemError) {
    return FileError(FileErrorCause::DiskFull, path, systemError,
                     "Only " + std::to_string(written) + " of the line's " + std::to_string(total) +
                         " bytes could be appended.");
}

}  // namespace platform
