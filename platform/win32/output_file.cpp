// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/output_file.h"

#include <optional>

#include "platform/file_error.h"
#include "platform/win32/overlapped_channel.h"
#include "platform/win32/same_file.h"
#include "platform/win32/standard_handle.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

FileError LastError(const std::string& name) {
    return FileError::FromSystemError(static_cast<int>(::GetLastError()), name);
}

class HandleOutput : public OutputFile {
  public:
    // owned, when given, was opened for overlapped writes, which wait within the stall
    // bound and call the blocking hook; standard output is written as it was handed down.
    HandleOutput(UniqueHandle owned, HANDLE handle, std::string name, WaitLimits limits)
        : owned_(std::move(owned)),
          handle_(handle),
          name_(std::move(name)),
          limits_(limits),
          regular_(::GetFileType(handle) == FILE_TYPE_DISK) {
        if (owned_) channel_.emplace(handle_, name_, regular_);
    }

    void Truncate() override {
        if (!regular_) return;
        LARGE_INTEGER start{};
        if (!::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle_))
            throw LastError(name_);
    }

    void Write(const char* bytes, size_t count) override {
        if (channel_)
            channel_->WriteAll(bytes, count, limits_, {});
        else
            WriteAllTo(handle_, bytes, count, name_.c_str());
    }

    void Close() override {
        if (!open_) return;
        open_ = false;
        channel_.reset();
        if (regular_ && !::FlushFileBuffers(handle_)) {
            const FileError error = LastError(name_);
            owned_.Reset();
            throw error;
        }
        if (const DWORD error = owned_.CloseReportingError(); error != 0)
            throw FileError::FromSystemError(static_cast<int>(error), name_);
    }

    bool IsSameFileAs(const std::string& path) const override { return IsSameFile(handle_, path); }

  private:
    UniqueHandle owned_;
    HANDLE handle_;
    std::string name_;
    WaitLimits limits_;
    bool regular_ = false;
    bool open_ = true;
    std::optional<OverlappedChannel> channel_;
};

}  // namespace

std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, WaitLimits limits) {
    // OPEN_ALWAYS, not CREATE_ALWAYS: the file may turn out to be the source. Others may
    // open it meanwhile, as on POSIX systems. Overlapped, so that a pipe whose reader stalls
    // fails within the bound instead of holding the program.
    UniqueHandle handle(::CreateFileW(OpenablePath(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
    if (!handle) throw LastError(path);
    const HANDLE raw = handle.Get();
    return std::make_unique<HandleOutput>(std::move(handle), raw, path, limits);
}

bool ReaderWentAway(const FileError& error) {
    return error.ErrorNumber() == ERROR_BROKEN_PIPE || error.ErrorNumber() == ERROR_NO_DATA;
}

std::unique_ptr<OutputFile> StandardOutputFile(WaitLimits limits) {
    return std::make_unique<HandleOutput>(UniqueHandle(), StandardHandle(StandardStream::Output),
                                          NameOf(StandardStream::Output), limits);
}

}  // namespace platform
