// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

// Owns one descriptor and closes it exactly once. close() is never retried on EINTR:
// on Linux the descriptor is released even when close reports EINTR.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }

    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    explicit operator bool() const { return Valid(); }

    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        const int old = std::exchange(fd_, fd);
        if (old >= 0) ::close(old);
    }

    // Closes now and returns close()'s errno, or 0 on success, for callers that
    // must report a failed close (data a file system could not write back).
    int CloseReportingError() {
        const int old = Release();
        if (old < 0) return 0;
        return ::close(old) == 0 ? 0 : errno;
    }

  private:
    int fd_ = -1;
};

}  // namespace platform
