// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows programs stand on, checked under the system that runs them: files through
// the W functions, Winsock 2 on loopback, and the resources compiled into the executable.
// Winsock 2 before windows.h, and windows.h before the headers that build on it.
#include <winsock2.h>
//
#include <windows.h>
//
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the system services directly, without the program's own classes: file calls with wide
// names, TCP sockets on loopback, and the strings, icon, version block and manifest of the running
// executable. Small owning structs close handles and sockets at the end of their scope, and
// several tests rely on that moment to release a file or a port. The socket tests share a fixture
// that starts Winsock before each test and cleans it up afterwards.
struct Handle {
    HANDLE handle;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

// Creating the struct already opens a TCP socket, so WSAStartup must have succeeded first. In the
// fixture's tests the sockets are locals of the test body and so are closed before TearDown calls
// WSACleanup.
struct Socket {
    SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ~Socket() {
        if (socket != INVALID_SOCKET) closesocket(socket);
    }
};

class Winsock : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0); }
    void TearDown() override { WSACleanup(); }

    static sockaddr_in Loopback(u_short port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    // Tells which port the system picked after a bind to port 0, converted from network to host
    // byte order.
    static u_short PortOf(SOCKET socket) {
        sockaddr_in address{};
        int size = sizeof(address);
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
        return ntohs(address.sin_port);
    }

  private:
    WSADATA data_{};
};

std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    EXPECT_GT(length, 0u);
    // GetTempPathW returns the folder with a trailing backslash, so the name can be appended
    // directly.
    return std::wstring(folder, length) + name;
}

TEST(Win32File, BytesWrittenUnderAWideNameReadBackExactly) {
    const std::wstring path = TempPath(L"r\u00fcckweg-\u03a9.bin");
    const std::string bytes = "S00600004844521B\r\n\x00\xff\r\n";
    {
        // Share mode 0 locks the file while this handle is open. The inner block closes it,
        // without which the open for reading below would fail.
        Handle file{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
        ASSERT_NE(file.handle, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr));
        EXPECT_EQ(written, bytes.size());
        EXPECT_TRUE(FlushFileBuffers(file.handle));
    }
    // Larger than what was written, so surplus bytes in the file would be read too and show up in
    // the comparison.
    std::string read(64, '\0');
    {
        Handle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
        ASSERT_NE(file.handle, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD count = 0;
        ASSERT_TRUE(
            ReadFile(file.handle, read.data(), static_cast<DWORD>(read.size()), &count, nullptr));
        // Cuts the buffer to the bytes actually read; the unused zeros would otherwise make the
        // comparison fail.
        read.resize(count);
    }
    EXPECT_EQ(read, bytes);
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(Win32File, SecondOpenOfAFileHeldWithoutSharingIsASharingViolation) {
    const std::wstring path = TempPath(L"held.bin");
    Handle held{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE) << GetLastError();
    Handle second{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)};
    EXPECT_EQ(second.handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The file was opened without delete sharing, so it must be closed before DeleteFileW can
    // succeed. Resetting the handle keeps the destructor from closing it a second time.
    CloseHandle(held.handle);
    held.handle = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST_F(Winsock, ConnectToAClosedLoopbackPortIsRefused) {
    u_short port;
    {
        // A port that was free a moment ago and that nothing listens on now.
        Socket probe;
        sockaddr_in any = Loopback(0);
        ASSERT_EQ(bind(probe.socket, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
        // The port must be read while the probe is still bound; the end of the block closes the
        // probe and frees the port.
        port = PortOf(probe.socket);
    }
    Socket client;
    ASSERT_NE(client.socket, INVALID_SOCKET);
    sockaddr_in target = Loopback(port);
    EXPECT_EQ(connect(client.socket, reinterpret_cast<sockaddr*>(&target), sizeof(target)),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
}

TEST_F(Winsock, BytesSentOnLoopbackArriveExactly) {
    Socket listener;
    sockaddr_in any = Loopback(0);
    // Port 0 lets the system choose a free port, so the test does not depend on a fixed one.
    ASSERT_EQ(bind(listener.socket, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
    ASSERT_EQ(listen(listener.socket, 1), 0);
    Socket client;
    sockaddr_in target = Loopback(PortOf(listener.socket));
    // One thread is enough here: the system completes the connection into the listener's backlog
    // before accept is called.
    ASSERT_EQ(connect(client.socket, reinterpret_cast<sockaddr*>(&target), sizeof(target)), 0)
        << WSAGetLastError();
    Socket accepted;
    // The struct opened a socket of its own, which would leak if accept's result simply replaced
    // it.
    closesocket(accepted.socket);
    accepted.socket = accept(listener.socket, nullptr, nullptr);
    ASSERT_NE(accepted.socket, INVALID_SOCKET);

    const std::string bytes = "S9030000FC\r\n";
    ASSERT_EQ(send(client.socket, bytes.data(), static_cast<int>(bytes.size()), 0),
              static_cast<int>(bytes.size()));
    // Ends the sending direction, so that recv returns 0 after the last byte. Without it the loop
    // below would wait for more data forever.
    ASSERT_EQ(shutdown(client.socket, SD_SEND), 0);
    std::string received;
    char buffer[64];
    // TCP may deliver the bytes in several pieces, so they are collected until the count is 0 (end
    // of stream) or negative (error).
    for (int count; (count = recv(accepted.socket, buffer, sizeof(buffer), 0)) > 0;)
        received.append(buffer, count);
    EXPECT_EQ(received, bytes);
}

std::wstring LoadedString(UINT id) {
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource itself instead of
    // copying. That text need not end in a null, so the returned length sets its end; a missing
    // string gives length 0 and an empty result.
    const int length =
        LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring(text, length) : std::wstring();
}

TEST(Resources, StringTableHoldsTheProgramsTexts) {
    EXPECT_EQ(LoadedString(101), L"&About Brindlecast...");
    EXPECT_EQ(LoadedString(103), L"Windows sockets initialization failed.");
}

TEST(Resources, IconGroupHoldsBothSizes) {
    for (int size : {16, 32}) {
        const HICON icon = static_cast<HICON>(LoadImageW(
            GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        EXPECT_EQ(bitmap.bmHeight, size);
        // GetIconInfo makes copies of both bitmaps, which the caller must delete apart from the
        // icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(Resources, VersionBlockIs1002InUsEnglishUnicode) {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointers VerQueryValueW hands out point into block, so block must outlive their use.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first: (0, 1) is 1.0 in the upper half and (2, 0) is 0.2 in the
    // lower, together 1.0.0.2.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(2, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(2, 0));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes here: one pair of 16-bit words, language and code page, takes 4.
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    // 1200 is 0x04B0, so this pair spells the 040904B0 block name queried next.
    EXPECT_EQ(translation[1], 1200);

    wchar_t* version = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<void**>(&version), &length));
    EXPECT_STREQ(version, L"1.0.0.2");
}

// Version 6 of the common controls is a side-by-side assembly: the manifest makes the loader
// take it from the assembly store, not the system folder's older version.
TEST(Resources, ManifestSelectsCommonControls6) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
    // The call also makes sure that the library is loaded, since GetModuleHandleW below finds only
    // modules already in the process.
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    const HMODULE comctl32 = GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(comctl32, nullptr);
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(comctl32, path, MAX_PATH), 0u);
    // The searches below are case-sensitive, while the case of a Windows path can vary.
    CharLowerW(path);
    EXPECT_NE(std::wstring(path).find(L"\\winsxs\\"), std::wstring::npos);
    EXPECT_NE(std::wstring(path).find(L"common-controls"), std::wstring::npos);
}

}  // namespace
