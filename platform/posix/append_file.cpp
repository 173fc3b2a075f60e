// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/file_error.h"
#include "platform/posix/unique_fd.h"

namespace platform {

namespace {

using std::chrono::milliseconds;

// An exclusive flock() that every appender of ours takes around its append. It is waited for
// a short while only: a holder that hangs leaves the append to go ahead unlocked, since
// lines that go out in one write still never mix.
class AppendLock {
  public:
    explicit AppendLock(int fd) : fd_(fd) {
        constexpr milliseconds kPatience(2000);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            if (std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(milliseconds(1));
        }
        held_ = true;
    }
    ~AppendLock() {
        if (held_) ::flock(fd_, LOCK_UN);
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

  private:
    int fd_;
    bool held_ = false;
};

// O_APPEND makes each write(2) one append at the file's end, whoever else appends.
class DescriptorAppendFile : public AppendFile {
  public:
    explicit DescriptorAppendFile(const std::string& path)
        : path_(path),
          fd_(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666)) {
        // Reading is only for the look at the last byte: a file we may only write is
        // appended to all the same.
        if (!fd_ && errno == EACCES)
            fd_.Reset(
                ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
        if (!fd_) throw FileError::FromSystemError(errno, path_);
    }

    void Append(const std::string& text) override {
        // A line cut short before (a full disk, a killed writer) would run into this one:
        // it starts a line of its own instead. Under the lock, no other appender of ours is
        // half way through a line when the end is looked at. The lock belongs to the open
        // file, which this process's threads share: they take turns of their own.
        const std::lock_guard<std::mutex> ours(appending_);
        const AppendLock lock(fd_.Get());
        const std::string line = EndsMidLine() ? "\n" + text : text;
        ssize_t written;
        do {
            written = ::write(fd_.Get(), line.data(), line.size());
        } while (written < 0 && errno == EINTR);
        if (written < 0) throw FileError::FromSystemError(errno, path_);
        if (static_cast<size_t>(written) != line.size())
            throw AppendFellShort(path_, static_cast<size_t>(written), line.size(), ENOSPC);
    }

  private:
    bool EndsMidLine() const {
        struct stat status {};
        if (::fstat(fd_.Get(), &status) != 0 || status.st_size == 0) return false;
        char last = '\n';
        return ::pread(fd_.Get(), &last, 1, status.st_size - 1) == 1 && last != '\n';
    }

    std::string path_;
    UniqueFd fd_;
    std::mutex appending_;
};

}  // namespace

std::unique_ptr<AppendFile> OpenAppendFile(const std::string& path) {
    return std::make_unique<DescriptorAppendFile>(path);
}

}  // namespace platform
