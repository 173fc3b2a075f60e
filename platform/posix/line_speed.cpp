// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/line_speed.h"

// The kernel's termios2 carries the speed as a number, which the C library's termios cannot:
// its definitions clash with <termios.h>, so this file is the only one that uses them.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/file_error.h"

namespace platform {

namespace {

termios2 Read(int fd, const std::string& path) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) throw FileError::FromSystemError(errno, path);
    return settings;
}

void Write(int fd, const termios2& settings, const std::string& path) {
    if (::ioctl(fd, TCSETS2, &settings) != 0) throw FileError::FromSystemError(errno, path);
}

}  // namespace

LineSpeed ReadLineSpeed(int fd, const std::string& path) {
    const termios2 settings = Read(fd, path);
    return {settings.c_cflag & (CBAUD | CIBAUD), settings.c_ispeed, settings.c_ospeed};
}

void WriteLineSpeed(int fd, const LineSpeed& speed, const std::string& path) {
    termios2 settings = Read(fd, path);
    settings.c_cflag = (settings.c_cflag & ~(CBAUD | CIBAUD)) | speed.baudBits;
    settings.c_ispeed = speed.inputBitsPerSecond;
    settings.c_ospeed = speed.outputBitsPerSecond;
    Write(fd, settings, path);
}

void SetBitsPerSecond(int fd, unsigned bitsPerSecond, const std::string& path) {
    // BOTHER takes the rate as a number; a driver that can only do table rates still sees
    // the number and picks, or reports, what it can.
    WriteLineSpeed(fd, {BOTHER, bitsPerSecond, bitsPerSecond}, path);
}

unsigned OutputBitsPerSecond(int fd) {
    termios2 settings{};
    return ::ioctl(fd, TCGETS2, &settings) == 0 ? settings.c_ospeed : 0;
}

}  // namespace platform
