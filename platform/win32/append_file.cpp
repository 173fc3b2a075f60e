// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/append_file.h"

#include <chrono>
#include <climits>
#include <mutex>
#include <thread>

#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

using std::chrono::milliseconds;

// A lock on one byte far beyond any log's end, which every appender of ours takes around its
// append: Windows' byte-range locks are enforced, and one there keeps no write or read of
// the file's bytes waiting. It is waited for a short while only: a holder that hangs leaves
// the append to go ahead unlocked, since lines that go out in one write still never mix.
class AppendLock {
  public:
    explicit AppendLock(HANDLE file) : file_(file) {
        constexpr milliseconds kPatience(2000);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            OVERLAPPED place = Place();
            if (::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                             &place)) {
                held_ = true;
                return;
            }
            if (::GetLastError() != ERROR_LOCK_VIOLATION ||
                std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    ~AppendLock() {
        OVERLAPPED place = Place();
        if (held_) ::UnlockFileEx(file_, 0, 1, 0, &place);
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

  private:
    static OVERLAPPED Place() {
        OVERLAPPED place{};
        place.Offset = 0xFFFFFFFF;
        place.OffsetHigh = 0x7FFFFFFF;
        return place;
    }

    HANDLE file_;
    bool held_ = false;
};

UniqueHandle OpenForAppending(const std::string& path, DWORD access) {
    return UniqueHandle(::CreateFileW(OpenablePath(path).c_str(), access | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Opened for appending (FILE_APPEND_DATA without FILE_WRITE_DATA), each WriteFile is one
// append at the file's end, whoever else appends.
class HandleAppendFile : public AppendFile {
  public:
    explicit HandleAppendFile(const std::string& path)
        : path_(path), handle_(OpenForAppending(path, FILE_APPEND_DATA | FILE_READ_DATA)) {
        // Reading is only for the look at the last byte: a file we may only append to is
        // appended to all the same.
        if (!handle_ && ::GetLastError() == ERROR_ACCESS_DENIED)
            handle_ = OpenForAppending(path, FILE_APPEND_DATA);
        if (!handle_) throw FileError::FromSystemError(static_cast<int>(::GetLastError()), path_);
    }

    void Append(const std::string& text) override {
        // A line cut short before (a full disk, a killed writer) would run into this one:
        // it starts a line of its own instead. Under the lock, no other appender of ours is
        // half way through a line when the end is looked at.
        const std::lock_guard<std::mutex> ours(appending_);
        const AppendLock lock(handle_.Get());
        const std::string line = EndsMidLine() ? "\n" + text : text;
        if (line.size() > static_cast<size_t>(UINT_MAX))
            throw AppendFellShort(path_, 0, line.size(), ERROR_DISK_FULL);
        DWORD written = 0;
        if (!::WriteFile(handle_.Get(), line.data(), static_cast<DWORD>(line.size()), &written,
                         nullptr))
            throw FileError::FromSystemError(static_cast<int>(::GetLastError()), path_);
        if (written != line.size())
            throw AppendFellShort(path_, written, line.size(), ERROR_DISK_FULL);
    }

  private:
    bool EndsMidLine() const {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle_.Get(), &size) || size.QuadPart == 0) return false;
        OVERLAPPED at{};
        const ULONGLONG last = static_cast<ULONGLONG>(size.QuadPart - 1);
        at.Offset = static_cast<DWORD>(last & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>(last >> 32);
        char byte = '\n';
        DWORD got = 0;
        return ::ReadFile(handle_.Get(), &byte, 1, &got, &at) && got == 1 && byte != '\n';
    }

    std::string path_;
    UniqueHandle handle_;
    std::mutex appending_;
};

}  // namespace

std::unique_ptr<AppendFile> OpenAppendFile(const std::string& path) {
    return std::make_unique<HandleAppendFile>(path);
}

}  // namespace platform
