#pragma once

#include <mutex>
#include <string>

namespace sender {

// Standard output or standard error, written whole text by whole text from any thread, so
// that lines from transfers running side by side never mix.
class OutputChannel {
  public:
    explicit OutputChannel(int fd) : fd_(fd) {}

    // Returns false when not everything could be written; the channel keeps that.
    bool Write(const std::string& text);
    bool Failed() const;
    int Descriptor() const { return fd_; }

  private:
    int fd_;
    mutable std::mutex mutex_;
    bool failed_ = false;
};

}  // namespace sender
