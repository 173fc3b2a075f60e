// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <utility>

namespace platform {

// Owns one kernel handle (a file, device, event or thread) and closes it exactly once.
// CreateFileW fails with INVALID_HANDLE_VALUE and CreateEventW with a null handle: both
// count as no handle.
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return Valid(); }

    HANDLE Release() { return std::exchange(handle_, nullptr); }
    void Reset(HANDLE handle = nullptr) {
        const HANDLE old = std::exchange(handle_, handle);
        if (old != nullptr && old != INVALID_HANDLE_VALUE) ::CloseHandle(old);
    }

    // Closes now and returns GetLastError()'s code, or 0 on success, for callers that must
    // report a failed close.
    DWORD CloseReportingError() {
        const HANDLE old = Release();
        if (old == nullptr || old == INVALID_HANDLE_VALUE) return 0;
        return ::CloseHandle(old) ? 0 : ::GetLastError();
    }

  private:
    HANDLE handle_ = nullptr;
};

}  // namespace platform
