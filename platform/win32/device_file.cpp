// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/device_file.h"

#include <windows.h>

#include "platform/device_names.h"
#include "platform/file_error.h"
#include "platform/not_a_serial_line.h"
#include "platform/win32/long_path.h"
#include "platform/win32/port_names.h"
#include "platform/win32/same_file.h"
#include "platform/win32/system_error_codes.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

// Drivers without a flush say so in several ways; Wine refuses one as access denied even on
// a handle open for writing, which no driver with a flush does.
bool IsFlushUnsupported(DWORD error) {
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_PARAMETER || error == ERROR_ACCESS_DENIED;
}

// The codes drivers give when their device has gone: USB adapters pulled out fail writes in
// several ways, and Wine reports a line that hung up as not ready.
bool LooksUnplugged(DWORD error) {
    switch (error) {
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEV_NOT_EXIST:
        case kErrorNoSuchDevice:
        case ERROR_DEVICE_REMOVED:
        case ERROR_NOT_READY:
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
        case ERROR_OPERATION_ABORTED:
        case ERROR_ACCESS_DENIED:
            return true;
        default:
            return false;
    }
}

}  // namespace

DeviceFile::DeviceFile(const std::string& name, WaitLimits limits, const SerialSettings& line,
                       bool readsAnswers)
    : path_(DevicePathFor(name)),
      name_(DeviceNameFor(name)),
      limits_(limits),
      readsAnswers_(readsAnswers) {
    Open(line);
}

DeviceFile::~DeviceFile() = default;

// A file that is there already and no device. Such a file never keeps a write waiting the way
// a device can, so it is written with plain synchronous calls: under Wine an overlapped write
// costs several round trips to the server, more than the write itself.
bool DeviceFile::IsPlainFile() const {
    if (IsSerialPortName(path_) || IsPrinterPortName(path_) || path_.rfind("\\\\", 0) == 0)
        return false;
    const DWORD attributes = ::GetFileAttributesW(OpenablePath(path_).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

void DeviceFile::OpenHandle(bool overlapped) {
    // Shared with no one; overlapped unless it is a plain file, so that every wait is bounded
    // and keeps the window alive. Windows lets any handle to a serial port ask for the port's
    // state and queues; Wine asks for read access for that too.
    const bool reads = readsAnswers_ || IsSerialPortName(path_);
    const DWORD access = GENERIC_WRITE | (reads ? GENERIC_READ : 0);
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (overlapped ? FILE_FLAG_OVERLAPPED : 0);
    handle_.Reset(::CreateFileW(OpenablePath(path_).c_str(), access, 0, nullptr, OPEN_EXISTING,
                                flags, nullptr));
    if (handle_) return;
    const DWORD error = ::GetLastError();
    // A serial port's driver admits one program at a time and refuses the next one as
    // access denied.
    if (error == ERROR_ACCESS_DENIED && IsSerialPortName(path_))
        throw FileError(FileErrorCause::SharingViolation, name_, static_cast<int>(error));
    throw FileError::FromSystemError(static_cast<int>(error), name_);
}

void DeviceFile::Open(const SerialSettings& line) {
    bool synchronous = IsPlainFile();
    OpenHandle(!synchronous);
    DWORD type = ::GetFileType(handle_.Get());
    if (synchronous && type != FILE_TYPE_DISK) {
        // Something else by now: waits on it must stay bounded.
        handle_.Reset();
        synchronous = false;
        OpenHandle(true);
        type = ::GetFileType(handle_.Get());
    }
    if (type == FILE_TYPE_CHAR && SerialLine::Recognises(handle_.Get())) {
        kind_ = Kind::SerialLine;
        serial_ = std::make_unique<SerialLine>(handle_.Get(), name_, readsAnswers_);
        serial_->Configure(line, limits_.hookInterval);
        tend_ = [this] { return serial_->Tend(); };
    } else {
        if (!line.Empty() || readsAnswers_) throw NotASerialLine(name_);
        if (type == FILE_TYPE_DISK)
            kind_ = Kind::RegularFile;
        else if (type == FILE_TYPE_PIPE)
            kind_ = Kind::Pipe;
        else
            kind_ = Kind::OtherDevice;
    }
    channel_ = std::make_unique<OverlappedChannel>(handle_.Get(), name_, kind_ == Kind::RegularFile,
                                                   synchronous);
}

// A failure of a device that has been pulled out says so, rather than naming the bare
// error; regular files and pipes fail for reasons of their own. A device already closed
// takes nothing more.
template <typename Operation>
void DeviceFile::TellingUnplugged(Operation operation) {
    if (!handle_) throw FileError(FileErrorCause::InvalidFile, name_, ERROR_INVALID_HANDLE);
    try {
        operation();
    } catch (const FileError& error) {
        const bool device = kind_ == Kind::SerialLine || kind_ == Kind::OtherDevice;
        const DWORD code = static_cast<DWORD>(error.ErrorNumber());
        if (device && LooksUnplugged(code)) throw FileError::Unplugged(error.ErrorNumber(), name_);
        throw;
    }
}

bool DeviceFile::IsSameFileAs(const std::string& path) const {
    return IsSameFile(handle_.Get(), path);
}

void DeviceFile::Write(const char* bytes, size_t count) {
    TellingUnplugged([&] { channel_->WriteAll(bytes, count, limits_, tend_); });
}

size_t DeviceFile::Receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) {
    size_t got = 0;
    TellingUnplugged([&] {
        bool ended = false;
        got = channel_->ReadWithin(buffer, capacity, timeout, limits_.hookInterval, ended);
        if (ended)
            throw FileError(FileErrorCause::HardIO, name_, 0,
                            "The line hung up while an answer was awaited.");
    });
    return got;
}

void DeviceFile::Flush() {
    TellingUnplugged([&] { FlushOutput(); });
}

void DeviceFile::FlushOutput() {
    switch (kind_) {
        case Kind::SerialLine:
            serial_->Drain(limits_);
            break;
        case Kind::OtherDevice:
            FlushIfSupported();
            break;
        case Kind::RegularFile:
        case Kind::Pipe:
            break;
    }
}

void DeviceFile::FlushIfSupported() {
    // Every write has completed by now: the flush waits only for what the driver holds.
    if (!flushSupported_) return;
    if (::FlushFileBuffers(handle_.Get())) return;
    const DWORD error = ::GetLastError();
    if (!IsFlushUnsupported(error))
        throw FileError::FromSystemError(static_cast<int>(error), name_);
    flushSupported_ = false;  // a device that cannot flush once never will: spare the call
}

void DeviceFile::Close() {
    if (!handle_) return;
    const auto keepCount = [this] {
        if (channel_) written_ = channel_->Written();
    };
    try {
        TellingUnplugged([&] { FinishOutput(); });
    } catch (...) {
        keepCount();
        serial_.reset();
        channel_.reset();
        handle_.Reset();
        throw;
    }
    keepCount();
    serial_.reset();
    channel_.reset();
    if (const DWORD error = handle_.CloseReportingError(); error != 0)
        throw FileError::FromSystemError(static_cast<int>(error), name_);
}

void DeviceFile::FinishOutput() {
    if (kind_ == Kind::SerialLine) {
        // Settings go back only once the line has sent everything under them.
        serial_->Finish(limits_);
    } else if (kind_ == Kind::RegularFile) {
        CutToWritten();
        if (!::FlushFileBuffers(handle_.Get()))
            throw FileError::FromSystemError(static_cast<int>(::GetLastError()), name_);
    } else if (kind_ == Kind::OtherDevice) {
        FlushIfSupported();
    }
}

// What an earlier, longer content left after the stream would read as part of it. A file
// closed with nothing written, as after a refusal before the stream began, stays as it was.
void DeviceFile::CutToWritten() {
    const std::uint64_t written = channel_->Written();
    if (written == 0) return;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_.Get(), &size))
        throw FileError::FromSystemError(static_cast<int>(::GetLastError()), path_);
    if (static_cast<std::uint64_t>(size.QuadPart) <= written) return;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(written);
    if (!::SetFileInformationByHandle(handle_.Get(), FileEndOfFileInfo, &end, sizeof end))
        throw FileError::FromSystemError(static_cast<int>(::GetLastError()), path_);
}

std::unique_ptr<LocalDevice> OpenLocalDevice(const std::string& name, WaitLimits limits,
                                             const SerialSettings& line, bool readsAnswers) {
    return std::make_unique<DeviceFile>(name, limits, line, readsAnswers);
}

}  // namespace platform
