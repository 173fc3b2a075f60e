#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/posix/unique_fd.h"
#include "platform/posix/wait_limits.h"

namespace platform {

// An IPv4 TCP stream socket whose waits are bounded and call the blocking hook. The set-up
// steps return a success flag and leave a Windows Sockets code in LastError(); sending
// raises a FileError and never raises SIGPIPE.
class TcpSocket {
  public:
    explicit TcpSocket(WaitLimits limits = {});

    [[nodiscard]] bool Create();
    [[nodiscard]] bool SetKeepAlive();
    [[nodiscard]] bool Connect(const std::string& host, std::uint16_t port);
    int LastError() const { return lastError_; }

    void SendAll(const char* bytes, size_t count);

    // Shuts down the sending side, reads and discards what the peer still sends until it
    // closes or closeLinger passes, then closes, so that no byte already sent is lost to a
    // reset. Raises a FileError when the shutdown fails or the device resets the connection
    // meanwhile; the socket is closed whatever happens.
    void CloseGracefully();

    bool IsOpen() const { return fd_.Valid(); }
    const std::string& PeerName() const { return peerName_; }

  private:
    bool Fail(int socketError);
    bool WaitConnected(std::chrono::milliseconds timeout);
    void DrainUntilPeerCloses();

    WaitLimits limits_;
    UniqueFd fd_;
    int lastError_ = 0;
    std::string peerName_;
};

}  // namespace platform
