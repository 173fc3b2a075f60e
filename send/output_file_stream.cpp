// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/output_file_stream.h"

namespace sender {

// Takes standard output for a path of exactly "-" and opens anything else as a file; the private
// constructor then becomes the file's owner.
std::unique_ptr<OutputFileStream> OutputFileStream::Open(const std::string& path,
                                                         platform::WaitLimits limits) {
    return std::unique_ptr<OutputFileStream>(
        new OutputFileStream(path == "-" ? platform::StandardOutputFile(limits)
                                         : platform::OpenOutputFile(path, limits)));
}

}  // namespace sender
