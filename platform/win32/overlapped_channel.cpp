// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/overlapped_channel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file_error.h"
#include "platform/hooked_sleep.h"
#include "platform/stall_errors.h"
#include "platform/win32/hooked_wait.h"

namespace platform {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The system writes the OVERLAPPED, and a read's bytes, until the operation completes: both
// live here, apart from the caller's buffers, so that an operation the driver will not give
// back can be left to it without anything it writes being freed.
struct OverlappedChannel::Operation {
    OVERLAPPED overlapped{};
    UniqueHandle event;
    std::vector<char> buffer;
};

namespace {

// A file takes large writes at once. A device's writes are cut into slices so that a driver
// that cannot tell how much it still holds shows progress by completing them: 4 KiB take
// 4.3 s at 9600 bits per second.
constexpr DWORD kFileSlice = 1u << 20;
constexpr DWORD kDeviceSlice = 4096;
constexpr DWORD kReadSlice = 4096;
constexpr milliseconds kRetryPause{10};
// A cancelled operation completes at once with any sound driver.
constexpr DWORD kCancelBoundMs = 5000;

constexpr DWORD kUnknown = MAXDWORD;

DWORD Queued(const OverlappedChannel::Tend& tend) {
    return tend ? tend().value_or(kUnknown) : kUnknown;
}

bool IsEndOfInput(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

}  // namespace

OverlappedChannel::OverlappedChannel(HANDLE handle, std::string path, bool positional,
                                     bool synchronous)
    : handle_(handle), path_(std::move(path)), positional_(positional), synchronous_(synchronous) {
    if (!synchronous_) Fresh();
}

OverlappedChannel::~OverlappedChannel() = default;

OverlappedChannel::Operation& OverlappedChannel::Fresh() {
    if (!operation_) {
        auto operation = std::make_unique<Operation>();
        operation->event.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!operation->event) throw FileError::FromSystemError(::GetLastError(), path_);
        operation_ = std::move(operation);
    }
    // ReadFile and WriteFile reset the event themselves as they start: one call to the
    // system less a line.
    Operation& operation = *operation_;
    operation.overlapped = OVERLAPPED{};
    operation.overlapped.hEvent = operation.event.Get();
    if (positional_) {
        operation.overlapped.Offset = static_cast<DWORD>(position_);
        operation.overlapped.OffsetHigh = static_cast<DWORD>(position_ >> 32);
    }
    return operation;
}

bool OverlappedChannel::Start(bool write, const void* data, DWORD count) {
    Operation& operation = Fresh();
    if (!write) operation.buffer.resize(count);
    const BOOL done =
        write ? ::WriteFile(handle_, data, count, nullptr, &operation.overlapped)
              : ::ReadFile(handle_, operation.buffer.data(), count, nullptr, &operation.overlapped);
    if (done) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_PENDING) return false;
    throw FileError::FromSystemError(error, path_);
}

DWORD OverlappedChannel::Result(DWORD& error) {
    DWORD transferred = 0;
    error = ::GetOverlappedResult(handle_, &operation_->overlapped, &transferred, FALSE)
                ? ERROR_SUCCESS
                : ::GetLastError();
    return transferred;
}

DWORD OverlappedChannel::CancelAndCollect(bool& completed) {
    completed = false;
    ::CancelIoEx(handle_, &operation_->overlapped);
    // No hook here: this runs when the hook has just raised, too.
    if (::WaitForSingleObject(operation_->event.Get(), kCancelBoundMs) != WAIT_OBJECT_0) {
        // The driver keeps the operation: its OVERLAPPED and buffer stay its own for good.
        static_cast<void>(operation_.release());
        return 0;
    }
    DWORD error = ERROR_SUCCESS;
    const DWORD transferred = Result(error);
    completed = error == ERROR_SUCCESS;
    // A cancelled read may have had bytes already: they are the device's and count.
    if (completed || error == ERROR_OPERATION_ABORTED) return transferred;
    throw FileError::FromSystemError(error, path_);
}

WaitResult OverlappedChannel::WaitSlice(milliseconds timeout, milliseconds hookInterval) {
    WaitResult result = WaitResult::Failed;
    try {
        result = WaitWithHook(operation_->event.Get(), timeout, hookInterval);
    } catch (...) {
        bool completed = false;
        CancelAndCollect(completed);
        throw;
    }
    if (result != WaitResult::Failed) return result;
    const DWORD error = ::GetLastError();
    bool completed = false;
    CancelAndCollect(completed);
    throw FileError::FromSystemError(error, path_);
}

DWORD OverlappedChannel::AwaitWrite(const WaitLimits& limits, const Tend& tend,
                                    Clock::time_point& lastProgress) {
    DWORD queued = Queued(tend);
    for (;;) {
        const auto waited = Clock::now() - lastProgress;
        if (waited >= limits.sendStallTimeout) {
            bool completed = false;
            const DWORD written = CancelAndCollect(completed);
            if (completed) return written;
            throw DeviceStalled(path_, limits.sendStallTimeout, ERROR_TIMEOUT);
        }
        const auto left = std::chrono::ceil<milliseconds>(limits.sendStallTimeout - waited);
        if (WaitSlice(std::min(left, limits.hookInterval), limits.hookInterval) ==
            WaitResult::Signalled) {
            DWORD error = ERROR_SUCCESS;
            const DWORD written = Result(error);
            if (error != ERROR_SUCCESS) throw FileError::FromSystemError(error, path_);
            return written;
        }
        const DWORD now = Queued(tend);
        if (now != kUnknown && queued != kUnknown && now < queued) lastProgress = Clock::now();
        queued = now;
    }
}

void OverlappedChannel::WriteSynchronously(const char* data, size_t count) {
    while (count > 0) {
        const DWORD slice = static_cast<DWORD>(std::min<size_t>(count, kFileSlice));
        DWORD written = 0;
        if (!::WriteFile(handle_, data, slice, &written, nullptr))
            throw FileError::FromSystemError(::GetLastError(), path_);
        if (written == 0) throw FileError::FromSystemError(ERROR_WRITE_FAULT, path_);
        data += written;
        count -= written;
        position_ += written;
    }
}

void OverlappedChannel::WriteAll(const char* data, size_t count, const WaitLimits& limits,
                                 const Tend& tend) {
    if (synchronous_) return WriteSynchronously(data, count);
    const DWORD sliceLimit = positional_ ? kFileSlice : kDeviceSlice;
    auto lastProgress = Clock::now();
    while (count > 0) {
        const DWORD slice = static_cast<DWORD>(std::min<size_t>(count, sliceLimit));
        DWORD written = 0;
        if (Start(true, data, slice)) {
            DWORD error = ERROR_SUCCESS;
            written = Result(error);
            if (error != ERROR_SUCCESS) throw FileError::FromSystemError(error, path_);
        } else {
            written = AwaitWrite(limits, tend, lastProgress);
        }
        if (written == 0) {
            // A driver that completes a write without taking a byte is asked again shortly,
            // the stall bound still running from the last progress.
            if (Clock::now() - lastProgress >= limits.sendStallTimeout)
                throw DeviceStalled(path_, limits.sendStallTimeout, ERROR_TIMEOUT);
            SleepWithHook(std::min(limits.hookInterval, kRetryPause), limits.hookInterval);
            continue;
        }
        data += written;
        count -= written;
        position_ += written;
        lastProgress = Clock::now();
    }
}

size_t OverlappedChannel::ReadWithin(char* buffer, size_t capacity, milliseconds timeout,
                                     milliseconds hookInterval, bool& ended) {
    ended = false;
    // A plain file is never opened to read answers: there is nothing to read.
    if (capacity == 0 || synchronous_) return 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(capacity, kReadSlice));
    DWORD got = 0;
    DWORD error = ERROR_SUCCESS;
    if (Start(false, nullptr, asked) || WaitSlice(timeout, hookInterval) == WaitResult::Signalled) {
        got = Result(error);
        if (IsEndOfInput(error) || (error == ERROR_SUCCESS && got == 0)) {
            ended = true;
            return 0;
        }
        if (error != ERROR_SUCCESS) throw FileError::FromSystemError(error, path_);
    } else {
        bool completed = false;
        got = CancelAndCollect(completed);
    }
    if (got > 0) std::memcpy(buffer, operation_->buffer.data(), got);
    position_ += got;
    return got;
}

}  // namespace platform
