// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal.h"

#include "platform/win32/standard_handle.h"

namespace platform {

CursorControl::CursorControl(StandardStream stream) : stream_(stream) {
    const HANDLE console = StandardHandle(stream);
    DWORD mode = 0;
    if (!::GetConsoleMode(console, &mode)) return;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
        available_ = true;
        return;
    }
    // Consoles before Windows 10 refuse the mode; they get no redrawn lines.
    if (!::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return;
    available_ = true;
    modeChanged_ = true;
    savedMode_ = mode;
}

CursorControl::~CursorControl() {
    if (modeChanged_) ::SetConsoleMode(StandardHandle(stream_), savedMode_);
}

std::size_t TerminalColumns(StandardStream stream, std::size_t fallback) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(StandardHandle(stream), &info)) return fallback;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : fallback;
}

// A process has one console at most: two streams that are both console handles share it.
bool SameTerminal(StandardStream first, StandardStream second) {
    DWORD mode = 0;
    return ::GetConsoleMode(StandardHandle(first), &mode) &&
           ::GetConsoleMode(StandardHandle(second), &mode);
}

}  // namespace platform
