#include "platform/standard_stream.h"

#include <algorithm>
#include <string>

#include "platform/file_error.h"
#include "platform/win32/standard_handle.h"
#include "platform/win32/utf8_utf16.h"

namespace platform {

namespace {

// WriteFile and WriteConsoleW take at most a DWORD at a time; a console takes smaller
// pieces more readily.
constexpr size_t kLargestFileWrite = 1u << 30;
constexpr size_t kLargestConsoleWrite = 16 * 1024;

void WriteConsoleText(HANDLE console, const char* bytes, size_t count, const char* name) {
    const std::wstring text = WideFromUtf8(std::string(bytes, count));
    size_t done = 0;
    while (done < text.size()) {
        const DWORD piece = static_cast<DWORD>(std::min(text.size() - done, kLargestConsoleWrite));
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + done, piece, &written, nullptr))
            throw FileError::FromSystemError(static_cast<int>(::GetLastError()), name);
        done += written;
    }
}

}  // namespace

HANDLE StandardHandle(StandardStream stream) {
    return ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

const char* NameOf(StandardStream stream) {
    return stream == StandardStream::Output ? "standard output" : "standard error";
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

void WriteAllTo(HANDLE handle, const char* bytes, size_t count, const char* name) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        throw FileError::FromSystemError(ERROR_INVALID_HANDLE, name);
    if (IsConsole(handle)) return WriteConsoleText(handle, bytes, count, name);
    while (count > 0) {
        const DWORD piece = static_cast<DWORD>(std::min(count, kLargestFileWrite));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes, piece, &written, nullptr))
            throw FileError::FromSystemError(static_cast<int>(::GetLastError()), name);
        bytes += written;
        count -= written;
    }
}

void WriteStandardStream(StandardStream stream, const char* bytes, size_t count) {
    WriteAllTo(StandardHandle(stream), bytes, count, NameOf(stream));
}

}  // namespace platform
