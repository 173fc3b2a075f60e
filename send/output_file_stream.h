#pragma once

#include <memory>
#include <string>

#include "engine/destination_stream.h"
#include "platform/posix/unique_fd.h"
#include "platform/wait_limits.h"

namespace sender {

// The file that --output names, or standard output for "-": created when missing, emptied
// only once it is known not to be the source, and written from its first byte.
class OutputFileStream : public engine::DestinationStream {
  public:
    // Opens path without changing it; raises a FileError when it cannot be opened.
    static std::unique_ptr<OutputFileStream> Open(const std::string& path,
                                                  platform::WaitLimits limits);
    ~OutputFileStream() override;

    // Drops what a regular file held before; raises a FileError when it cannot.
    void Truncate();

    void Write(const char* bytes, size_t count) override;
    void Flush() override {}
    // Makes a regular file durable and closes it; standard output stays open.
    void Close() override;
    bool WritesTo(const std::string& path) const override;

    // The name errors and reports use: the path, or "standard output".
    const std::string& Name() const { return name_; }

  private:
    OutputFileStream(platform::UniqueFd owned, int fd, std::string name,
                     platform::WaitLimits limits);

    platform::UniqueFd owned_;
    int fd_;
    std::string name_;
    platform::WaitLimits limits_;
    bool regular_ = false;
    bool open_ = true;
};

}  // namespace sender
