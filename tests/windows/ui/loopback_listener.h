#pragma once

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace windows_ui_test {

// A device on 127.0.0.1 at a free port: it accepts one connection, on a thread of its own,
// and keeps every byte it receives until the sender closes. Options make it slow or make it
// hang up. Needs the sockets layer started.
class LoopbackListener {
  public:
    struct Options {
        // A pause before every read of at most readSize bytes, so that a few hundred kilobytes
        // take a while.
        std::chrono::milliseconds readDelay{0};
        int readSize = 65536;
        // The receive buffer, small to make the sender wait sooner.
        int receiveBuffer = 0;
        // Close the connection with a reset after this many bytes.
        size_t resetAfter = SIZE_MAX;
    };

    LoopbackListener() : LoopbackListener(Options{}) {}
    explicit LoopbackListener(Options options);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t Port() const { return port_; }

    // Waits, at most limit, until the sender has closed its side or the connection ended;
    // returns whether it did.
    bool WaitUntilClosed(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    std::string Received() const;

  private:
    void Serve();

    Options options_;
    SOCKET listener_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

}  // namespace windows_ui_test
