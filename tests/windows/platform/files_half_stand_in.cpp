// Test-only stand-ins for the file and device functions of the platform's Windows half, so
// that the socket tests link the engine before that half is in the tree. Only what the tests
// reach works: sources are read, devices are never opened.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/blocking_hook.h"
#include "platform/file_error.h"
#include "platform/hooked_sleep.h"
#include "platform/local_device.h"
#include "platform/precise_timers.h"
#include "platform/shared_source.h"
#include "platform/system_error_text.h"

namespace platform {

namespace {

// The first call, given no buffer, returns the length needed, and the second converts into a
// string of that size. The byte count is passed explicitly, so no terminator is counted and an
// embedded null is carried over. Empty text gives length 0 and an empty result.
std::wstring Wide(const std::string& text) {
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

class StandInSource : public SharedSource {
  public:
    explicit StandInSource(const std::string& path) : path_(path) {
        file_ = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Throwing here means the destructor never runs, so CloseHandle is not given an invalid
        // handle.
        if (file_ == INVALID_HANDLE_VALUE) throw FileError::FromSystemError(::GetLastError(), path);
        ::GetFileSizeEx(file_, &size_);
    }
    ~StandInSource() override { ::CloseHandle(file_); }

    size_t ReadAt(std::uint64_t offset, char* buffer, size_t capacity) override {
        // Each read carries its own 64-bit offset, split into two halves: 0x100000010 becomes
        // Offset 0x10 and OffsetHigh 1. The result therefore does not depend on where the previous
        // read ended.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        // One call reads at most 1 MiB, which also keeps the count within a DWORD. A caller asking
        // for more gets a short count and must read on from the new offset.
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(capacity, 1 << 20));
        // With an offset given, a read at or past the end fails with ERROR_HANDLE_EOF. That is no
        // error here: got stays 0 and is returned as the end of the source.
        if (!::ReadFile(file_, buffer, wanted, &got, &at) && ::GetLastError() != ERROR_HANDLE_EOF)
            throw FileError::FromSystemError(::GetLastError(), path_);
        return got;
    }
    const std::string& Path() const override { return path_; }
    std::uint64_t Size() const override { return static_cast<std::uint64_t>(size_.QuadPart); }
    bool IsRegularFile() const override { return true; }
    bool IsSameFileAs(const std::string&) const override { return false; }

  private:
    std::string path_;
    HANDLE file_;
    LARGE_INTEGER size_{};
};

}  // namespace

FileErrorCause CauseFromSystemError(int error) {
    return error == 0 ? FileErrorCause::None : FileErrorCause::Generic;
}

std::string SystemErrorText(int errorNumber) {
    return "system error " + std::to_string(errorNumber);
}
std::string AccessRemedy(const std::string&) { return {}; }
std::string InUseRemedy(const std::string&) { return {}; }

std::unique_ptr<SharedSource> OpenSharedSource(const std::string& path) {
    return std::make_unique<StandInSource>(path);
}

std::unique_ptr<LocalDevice> OpenLocalDevice(const std::string& name, WaitLimits,
                                             const SerialSettings&, bool) {
    throw FileError(FileErrorCause::FileNotFound, name);
}

void SleepWithHook(std::chrono::milliseconds timeout, std::chrono::milliseconds hookInterval) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Rounding up keeps the sleep from ending early: 0.4 ms left counts as 1 ms, where
        // truncation would give 0 and return before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) return;
        ::Sleep(static_cast<DWORD>(std::min(left, hookInterval).count()));
        CallBlockingHookIfDue(hookInterval);
    }
}

void AskForPreciseTimers() {}

}  // namespace platform
