#pragma once

#include <windows.h>

#include <utility>

namespace platform {

// Owns one kernel object handle and closes it exactly once. Both null and
// INVALID_HANDLE_VALUE mean none, since the system's functions return either.
class ScopedHandle {
  public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ~ScopedHandle() { Reset(); }

    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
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

    // Closes now and returns GetLastError() of a failed close, or 0.
    DWORD CloseReportingError() {
        const HANDLE old = Release();
        if (old == nullptr || old == INVALID_HANDLE_VALUE) return 0;
        return ::CloseHandle(old) ? 0 : ::GetLastError();
    }

  private:
    HANDLE handle_ = nullptr;
};

}  // namespace platform
