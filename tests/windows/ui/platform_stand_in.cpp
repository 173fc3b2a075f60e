// Test-only stand-ins for the Win32 half of the engine's platform (files, devices, sockets),
// just enough for the dialog's tests to send real streams to files and loopback listeners.
// The platform's own Win32 half replaces this file.
#include <winsock2.h>
//
#include <ws2tcpip.h>
//
#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "platform/local_device.h"
#include "platform/shared_source.h"
#include "platform/sockets_init.h"
#include "platform/system_error_text.h"
#include "platform/tcp_connection.h"

namespace platform {

namespace {

// Turns UTF-8 into UTF-16 in two calls, the first measuring and the second filling. The length is
// passed explicitly, so no terminator is counted: the two bytes of "\xc3\xbc" give a string of
// size 1. Empty text returns early because MultiByteToWideChar fails on a length of zero.
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// Compares identity, not spelling, so two different paths to one file match. A path that cannot be
// opened counts as a different file.
bool SameFile(HANDLE handle, const std::string& path) {
    // Asking for no access rights lets this open succeed even while a StandInDevice holds the file
    // without sharing. The backup flag allows the path to be a directory.
    const HANDLE other =
        CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (other == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION mine{}, theirs{};
    const bool same =
        GetFileInformationByHandle(handle, &mine) && GetFileInformationByHandle(other, &theirs) &&
        mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
        mine.nFileIndexHigh == theirs.nFileIndexHigh && mine.nFileIndexLow == theirs.nFileIndexLow;
    // Closed only after the comparison, because a file index is sure to identify a file only while
    // handles to it are open.
    CloseHandle(other);
    return same;
}

class StandInSource : public SharedSource {
  public:
    // Sharing for reading only keeps others from writing or deleting the file while it is being
    // sent, so the size taken here stays true. If the open fails, the constructor throws and the
    // destructor does not run, which is why that one closes without a check.
    explicit StandInSource(const std::string& path) : path_(path) {
        handle_ = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            throw FileError::FromSystemError(static_cast<int>(GetLastError()), path);
        LARGE_INTEGER size{};
        GetFileSizeEx(handle_, &size);
        size_ = static_cast<std::uint64_t>(size.QuadPart);
    }
    ~StandInSource() override { CloseHandle(handle_); }

    size_t ReadAt(std::uint64_t offset, char* buffer, size_t capacity) override {
        // The offset goes in with the read itself, so calls do not depend on an earlier file
        // position. It is split into halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, static_cast<DWORD>(capacity), &got, &at)) {
            const DWORD error = GetLastError();
            // With an explicit offset, reading at or past the end is reported as this error and
            // not as a successful read of nothing; it is turned into the usual 0.
            if (error == ERROR_HANDLE_EOF) return 0;
            throw FileError::FromSystemError(static_cast<int>(error), path_);
        }
        return got;
    }
    const std::string& Path() const override { return path_; }
    std::uint64_t Size() const override { return size_; }
    bool IsRegularFile() const override { return true; }
    bool IsSameFileAs(const std::string& path) const override { return SameFile(handle_, path); }

  private:
    std::string path_;
    HANDLE handle_;
    std::uint64_t size_ = 0;
};

class StandInDevice : public LocalDevice {
  public:
    // Opens exclusively and never creates the file. Nothing is truncated either: writing starts at
    // the first byte, so the file equals the stream only if it was empty before, as the tests'
    // device file is.
    explicit StandInDevice(const std::string& path) : path_(path) {
        handle_ = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            throw FileError::FromSystemError(static_cast<int>(GetLastError()), path);
    }
    ~StandInDevice() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    void Write(const char* bytes, size_t count) override {
        DWORD written = 0;
        if (!WriteFile(handle_, bytes, static_cast<DWORD>(count), &written, nullptr) ||
            written != count)
            throw FileError::FromSystemError(static_cast<int>(GetLastError()), path_);
    }
    // Reports nothing received at once, without using up the time allowed.
    size_t Receive(char*, size_t, std::chrono::milliseconds) override { return 0; }
    void Flush() override {}
    void Close() override {
        // The member is cleared before closing, so if CloseHandle fails and this throws, the
        // destructor does not close the same handle again.
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!CloseHandle(handle))
            throw FileError::FromSystemError(static_cast<int>(GetLastError()), path_);
    }
    bool IsSameFileAs(const std::string& path) const override { return SameFile(handle_, path); }

  private:
    std::string path_;
    HANDLE handle_;
};

// A blocking socket whose sends wait in short steps, calling the blocking hook.
class StandInConnection : public TcpConnection {
  public:
    explicit StandInConnection(WaitLimits limits) : limits_(limits) {}
    ~StandInConnection() override {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }

    // Comes first: SetKeepAlive and Connect work on the socket made here.
    bool Create() override {
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        return Remember(socket_ != INVALID_SOCKET);
    }
    bool SetKeepAlive() override {
        const DWORD on = 1;
        return Remember(setsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE,
                                   reinterpret_cast<const char*>(&on), sizeof on) == 0);
    }
    bool Connect(const std::string& host, std::uint16_t port) override {
        addrinfo hints{};
        // Only IPv4 addresses are asked for, to match the AF_INET socket from Create. Of those
        // found, just the first is tried.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
            return Remember(false);
        const bool connected =
            connect(socket_, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
        freeaddrinfo(found);
        if (connected) {
            // Switched after connecting, so that connect itself waits for its result; on a
            // non-blocking socket it would return at once with WSAEWOULDBLOCK. SendAll and
            // CloseGracefully rely on this mode to keep calling the hook.
            u_long nonBlocking = 1;
            ioctlsocket(socket_, FIONBIO, &nonBlocking);
        }
        return Remember(connected);
    }
    int LastError() const override { return lastError_; }

    void SendAll(const char* bytes, size_t count) override {
        const auto stallLimit = std::chrono::steady_clock::now() + limits_.sendStallTimeout;
        while (count > 0) {
            const int sent = send(socket_, bytes, static_cast<int>(count), 0);
            if (sent > 0) {
                // A send may take only part of the data: if 600 of 1000 bytes go, the pointer
                // moves on by 600 and the loop continues with 400.
                bytes += sent;
                count -= static_cast<size_t>(sent);
                continue;
            }
            const int error = WSAGetLastError();
            // WSAEWOULDBLOCK only means that the send buffer is full, so the loop waits and
            // retries; other errors end the transfer.
            if (error != WSAEWOULDBLOCK) throw FileError(FileErrorCause::Generic, "socket", error);
            if (std::chrono::steady_clock::now() >= stallLimit)
                throw FileError(FileErrorCause::Generic, "socket", WSAETIMEDOUT);
            WaitWritable();
        }
    }
    size_t Receive(char*, size_t, std::chrono::milliseconds) override { return 0; }
    std::optional<std::uint64_t> Unacknowledged() const override { return std::nullopt; }
    // Ends the sending side first, then reads and discards until the peer closes too. Closing with
    // unread data could reset the connection and cost the peer the end of the stream. When
    // closeLinger runs out, the socket is closed anyway.
    void CloseGracefully() override {
        shutdown(socket_, SD_SEND);
        char discard[4096];
        const auto end = std::chrono::steady_clock::now() + limits_.closeLinger;
        while (std::chrono::steady_clock::now() < end) {
            const int got = recv(socket_, discard, sizeof discard, 0);
            if (got == 0) break;
            if (got < 0 && WSAGetLastError() != WSAEWOULDBLOCK) {
                // Saved before closesocket, which may replace the last error. The socket is then
                // marked invalid so that the destructor leaves it alone.
                const int error = WSAGetLastError();
                closesocket(socket_);
                socket_ = INVALID_SOCKET;
                throw FileError(FileErrorCause::Generic, "socket", error);
            }
            // The socket does not block, so without this pause the loop would spin until the peer
            // answered.
            Sleep(5);
            CallBlockingHookIfDue(limits_.hookInterval);
        }
        closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }

  private:
    // Must follow the socket call directly, while WSAGetLastError still refers to it. A success
    // resets the stored error to 0.
    bool Remember(bool succeeded) {
        lastError_ = succeeded ? 0 : WSAGetLastError();
        return succeeded;
    }
    // Waits for at most one hook interval, then gives the hook its turn. The result of select is
    // not needed: SendAll simply tries again and learns from send whether there is room.
    void WaitWritable() {
        // Built anew on each call, because select overwrites the set it is given.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket_, &set);
        const long step = static_cast<long>(limits_.hookInterval.count()) * 1000;
        timeval wait{0, step};
        select(0, nullptr, &set, nullptr, &wait);
        CallBlockingHookIfDue(limits_.hookInterval);
    }

    WaitLimits limits_;
    SOCKET socket_ = INVALID_SOCKET;
    int lastError_ = 0;
};

}  // namespace

// A missing folder gives ERROR_PATH_NOT_FOUND and so BadPath, while a missing file in an existing
// folder gives FileNotFound. Codes not listed become Generic.
FileErrorCause CauseFromSystemError(int error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return FileErrorCause::FileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return FileErrorCause::BadPath;
        case ERROR_ACCESS_DENIED:
            return FileErrorCause::AccessDenied;
        case ERROR_SHARING_VIOLATION:
            return FileErrorCause::SharingViolation;
        case ERROR_DISK_FULL:
            return FileErrorCause::DiskFull;
        default:
            return FileErrorCause::Generic;
    }
}

// The wording depends only on the number, not on the system's language: 3 gives "system error 3".
std::string SystemErrorText(int errorNumber) {
    return "system error " + std::to_string(errorNumber);
}
std::string AccessRemedy(const std::string&) { return {}; }
std::string InUseRemedy(const std::string&) { return {}; }

// Does not return null: a file that cannot be opened makes the constructor throw a FileError.
// OpenLocalDevice behaves the same way.
std::unique_ptr<SharedSource> OpenSharedSource(const std::string& path) {
    return std::make_unique<StandInSource>(path);
}

std::unique_ptr<LocalDevice> OpenLocalDevice(const std::string& name, WaitLimits,
                                             const SerialSettings&, bool) {
    return std::make_unique<StandInDevice>(name);
}

// The connection comes back without a socket; the caller still has to call Create and then
// Connect.
std::unique_ptr<TcpConnection> MakeTcpConnection(WaitLimits limits, bool) {
    return std::make_unique<StandInConnection>(limits);
}

// Winsock counts successful startups, so every test's SetUp may call this again in the same
// process.
bool InitSockets() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

}  // namespace platform
