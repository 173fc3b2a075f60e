// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "engine/destination_stream.h"
#include "platform/output_file.h"
#include "platform/wait_limits.h"

namespace sender {

// The file that --output names, or standard output for "-": created when missing, emptied
// only once it is known not to be the source, and written from its first byte.
class OutputFileStream : public engine::DestinationStream {
  public:
    // Opens path without changing it; raises a FileError when it cannot be opened.
    static std::unique_ptr<OutputFileStream> Open(const std::string& path,
                                                  platform::WaitLimits limits);

    // Drops what a regular file held before; raises a FileError when it cannot.
    void Truncate() { file_->Truncate(); }

    void Write(const char* bytes, size_t count) override { file_->Write(bytes, count); }
    void Flush() override {}
    // Makes a regular file durable and closes it; standard output stays open.
    void Close() override { file_->Close(); }
    bool WritesTo(const std::string& path) const override { return file_->IsSameFileAs(path); }

  private:
    explicit OutputFileStream(std::unique_ptr<platform::OutputFile> file)
        : file_(std::move(file)) {}

    std::unique_ptr<platform::OutputFile> file_;
};

}  // namespace sender
