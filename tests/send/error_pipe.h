// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace testing_support {

// A program's standard error, read as it comes.
class ErrorPipe {
  public:
    ErrorPipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        read_ = ends[0];
        write_ = ends[1];
    }
    ~ErrorPipe() {
        ::close(read_);
        CloseWriteEnd();
    }
    int WriteEnd() const { return write_; }
    // The child has its own copy: without ours, the pipe ends when the child does.
    void CloseWriteEnd() {
        if (write_ >= 0) ::close(write_);
        write_ = -1;
    }
    // Waits, at most 30 seconds, until text has been written since the last text waited for.
    bool WaitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            const std::size_t found = seen_.find(text);
            if (found != std::string::npos) {
                seen_.erase(0, found + text.size());
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd pfd{read_, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(read_, buffer, sizeof buffer);
            if (got <= 0) return false;
            seen_.append(buffer, static_cast<std::size_t>(got));
        }
    }

  private:
    int read_ = -1;
    int write_ = -1;
    std::string seen_;
};

}  // namespace testing_support
