// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <sys/stat.h>

#include "platform/posix/standard_descriptor.h"

namespace platform {

// Answers questions about the terminal behind a standard stream by asking its descriptor: whether
// it is one, how wide it is, and whether two streams share it. The cursor control asks isatty
// once, at construction, and keeps that answer.
CursorControl::CursorControl(StandardStream stream)
    : stream_(stream), available_(::isatty(DescriptorOf(stream)) == 1) {}

CursorControl::~CursorControl() = default;

std::size_t TerminalColumns(StandardStream stream, std::size_t fallback) {
    winsize size{};
    // A terminal can accept the request and still report zero columns, so a width of 0 takes the
    // fallback too.
    if (::ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return fallback;
}

bool SameTerminal(StandardStream first, StandardStream second) {
    const int a = DescriptorOf(first);
    const int b = DescriptorOf(second);
    struct stat one {};
    struct stat other {};
    // st_rdev identifies the device itself. The isatty tests must hold first: two streams
    // redirected to regular files could carry equal st_rdev values and pass for one terminal.
    return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &one) == 0 &&
           ::fstat(b, &other) == 0 && one.st_rdev == other.st_rdev;
}

}  // namespace platform
