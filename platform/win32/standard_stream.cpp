// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/standard_stream.h"

#include <algorithm>
#include <string>

#include "platform/file_error.h"
#include "platform/text_line_ends.h"
#include "platform/win32/standard_handle.h"

namespace platform {

namespace {

// WriteFile and WriteConsoleW take at most a DWORD at a time; a console takes smaller
// pieces more readily.
constexpr size_t kLargestFileWrite = 1u << 30;
constexpr size_t kLargestConsoleWrite = 16 * 1024;

// What a console shows of bytes: their UTF-8 text, with U+FFFD for what is not UTF-8.
std::wstring ConsoleText(const char* bytes, size_t count) {
    std::wstring text;
    while (count > 0) {
        // Pieces of whole sequences as far as the text allows: a piece cut inside a sequence
        // would show a replacement character for a good character.
        size_t piece = std::min(count, kLargestConsoleWrite);
        while (piece < count && piece > 0 &&
               (static_cast<unsigned char>(bytes[piece]) & 0xC0) == 0x80)
            --piece;
        if (piece == 0) piece = std::min(count, kLargestConsoleWrite);
        const int size = static_cast<int>(piece);
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
        const size_t end = text.size();
        text.resize(end + static_cast<size_t>(length));
        ::MultiByteToWideChar(CP_UTF8, 0, bytes, size, text.data() + end, length);
        bytes += piece;
        count -= piece;
    }
    return text;
}

void WriteConsoleText(HANDLE console, const char* bytes, size_t count, const char* name) {
    const std::wstring text = ConsoleText(bytes, count);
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

void WriteStandardText(StandardStream stream, const std::string& text) {
    const std::string lines = WithCrLfLineEnds(text);
    WriteStandardStream(stream, lines.data(), lines.size());
}

}  // namespace platform
