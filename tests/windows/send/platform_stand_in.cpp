// Stand-ins for the Win32 sockets half of the platform while it is written elsewhere, so that
// brindlecast-send.exe links and its tests run: plain Winsock, with the connect bounded and
// the close waiting for the device's end. Not the platform's behaviour in every detail.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>
#include <string>

#include "platform/file_error.h"
#include "platform/sockets_init.h"
#include "platform/tcp_connection.h"

namespace platform {

namespace {

// One blocking TCP socket behind the TcpConnection interface. Create comes first, since every
// other call uses the socket it opens. Then come SetKeepAlive, Connect, SendAll and
// CloseGracefully. The first three report failure by returning false and leave the code in
// lastError_, while SendAll throws.
class StandInConnection : public TcpConnection {
  public:
    explicit StandInConnection(WaitLimits limits) : limits_(limits) {}
    ~StandInConnection() override {
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    }

    bool Create() override {
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        return Note(socket_ != INVALID_SOCKET);
    }
    bool SetKeepAlive() override {
        const BOOL on = TRUE;
        return Note(::setsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE,
                                 reinterpret_cast<const char*>(&on), sizeof on) == 0);
    }
    bool Connect(const std::string& host, std::uint16_t port) override {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // getaddrinfo returns its error code directly, so the code is stored here instead of going
        // through Note.
        if (const int error =
                ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found)) {
            lastError_ = error;
            return false;
        }
        const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, ::freeaddrinfo);
        u_long nonBlocking = 1;
        ::ioctlsocket(socket_, FIONBIO, &nonBlocking);
        // A non-blocking connect normally fails at once with WSAEWOULDBLOCK, which means under
        // way. The select below then sets the bound.
        if (::connect(socket_, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0 &&
            ::WSAGetLastError() != WSAEWOULDBLOCK)
            return Note(false);
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket_, &writable);
        FD_SET(socket_, &failed);
        // Whole seconds, then the rest in microseconds: 2500 ms gives 2 and 500000.
        timeval wait{static_cast<long>(limits_.connectTimeout.count() / 1000),
                     static_cast<long>(limits_.connectTimeout.count() % 1000 * 1000)};
        const int ready = ::select(0, nullptr, &writable, &failed, &wait);
        if (ready == 0) {
            lastError_ = WSAETIMEDOUT;
            return false;
        }
        // Winsock reports a failed connect in the exception set, not the writable one, and the
        // reason has to be fetched with SO_ERROR.
        if (FD_ISSET(socket_, &failed)) {
            int error = 0;
            int size = sizeof error;
            ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            lastError_ = error;
            return false;
        }
        // Blocking again, so that send waits for buffer space and the receive timeout set in
        // CloseGracefully takes effect.
        nonBlocking = 0;
        ::ioctlsocket(socket_, FIONBIO, &nonBlocking);
        return true;
    }
    int LastError() const override { return lastError_; }

    void SendAll(const char* bytes, size_t count) override {
        // send may take fewer bytes than offered, so the pointer and the count move on by what it
        // took.
        while (count > 0) {
            const int sent = ::send(socket_, bytes, static_cast<int>(count), 0);
            if (sent <= 0) throw FileError::FromSystemError(::WSAGetLastError(), "connection");
            bytes += sent;
            count -= static_cast<size_t>(sent);
        }
    }
    size_t Receive(char*, size_t, std::chrono::milliseconds) override { return 0; }
    std::optional<std::uint64_t> Unacknowledged() const override { return std::nullopt; }
    void CloseGracefully() override {
        ::shutdown(socket_, SD_SEND);
        // The timeout is in milliseconds and starts anew with each recv. The loop ends when the
        // peer closes, on an error or when the timeout runs out.
        DWORD linger = static_cast<DWORD>(limits_.closeLinger.count());
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&linger),
                     sizeof linger);
        char discard[4096];
        while (::recv(socket_, discard, sizeof discard, 0) > 0) {
        }
        ::closesocket(socket_);
        // Keeps the destructor from closing the same handle a second time.
        socket_ = INVALID_SOCKET;
    }

  private:
    // Must directly follow the socket call it judges, because a later Winsock call can replace the
    // thread's error code.
    bool Note(bool succeeded) {
        if (!succeeded) lastError_ = ::WSAGetLastError();
        return succeeded;
    }

    WaitLimits limits_;
    SOCKET socket_ = INVALID_SOCKET;
    int lastError_ = 0;
};

}  // namespace

bool InitSockets() {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

std::unique_ptr<TcpConnection> MakeTcpConnection(WaitLimits limits, bool) {
    return std::make_unique<StandInConnection>(limits);
}

}  // namespace platform
