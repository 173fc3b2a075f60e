// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/posix/unique_fd.h"

namespace testing_support {

// A named pipe at path whose reader takes a few kilobytes at a time with a pause before each,
// like a slow device: a writer soon finds the pipe full and has to wait. It keeps every byte
// until the writer has been and gone.
class SlowFifoReader {
  public:
    SlowFifoReader(std::string path, std::chrono::microseconds pause, size_t chunk = 4096)
        : path_(std::move(path)), pause_(pause), chunk_(chunk) {
        if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        // Without waiting for a writer, so that the program's open finds a reader.
        fd_.Reset(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!fd_) throw std::runtime_error("cannot open the fifo for reading");
        thread_ = std::thread([this] { Read(); });
    }
    ~SlowFifoReader() {
        stop_ = true;
        thread_.join();
    }
    SlowFifoReader(const SlowFifoReader&) = delete;
    SlowFifoReader& operator=(const SlowFifoReader&) = delete;

    const std::string& Path() const { return path_; }

    // Waits, at most timeout, until the writer has closed the pipe; returns whether it did.
    bool WaitUntilClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!closed_) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

  private:
    void Read() {
        std::string buffer(chunk_, '\0');
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool writerCame = false;
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{fd_.Get(), POLLIN, 0};
            if (::poll(&pfd, 1, 10) <= 0) continue;
            if ((pfd.revents & POLLIN) == 0) {
                // Hung up with nothing left: the writer has gone.
                if (writerCame) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            std::this_thread::sleep_for(pause_);
            const ssize_t got = ::read(fd_.Get(), buffer.data(), buffer.size());
            if (got == 0 && writerCame) break;
            if (got <= 0) continue;
            writerCame = true;
            std::lock_guard<std::mutex> lock(mutex_);
            received_.append(buffer.data(), static_cast<size_t>(got));
        }
        closed_ = true;
    }

    std::string path_;
    std::chrono::microseconds pause_;
    size_t chunk_;
    platform::UniqueFd fd_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    std::mutex mutex_;
    std::string received_;
};

}  // namespace testing_support
