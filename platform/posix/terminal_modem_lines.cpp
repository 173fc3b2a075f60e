// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/terminal_modem_lines.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "platform/file_error.h"

namespace platform {

namespace {

// Reads and switches a terminal's DTR and RTS with modem-control ioctls on its descriptor. An
// ioctl the driver refuses becomes a FileError that carries errno and names the path and the line.
int BitOf(ModemLine line) { return line == ModemLine::Dtr ? TIOCM_DTR : TIOCM_RTS; }

FileError NoControlLines(int error, const std::string& path, ModemLine line) {
    // The text also speaks for the caller: it is true only if the lines are first used before any
    // data goes out and the settings are restored on failure.
    return FileError(FileErrorCause::Generic, path, error,
                     "\"" + path + "\" does not let its " + ModemLineName(line) +
                         " line be read or set (system error: " + std::strerror(error) +
                         "); a pseudo-terminal has no control lines. Nothing was sent; the "
                         "settings were put back.");
}

}  // namespace

bool TerminalModemLines::IsOn(ModemLine line) {
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0) throw NoControlLines(errno, path_, line);
    // TIOCMGET returns the state of every modem line in one word, so the wanted bit is masked out.
    return (bits & BitOf(line)) != 0;
}

void TerminalModemLines::Set(ModemLine line, bool on) {
    const int bit = BitOf(line);
    // TIOCMBIS and TIOCMBIC change only the bits in the mask, so switching DTR leaves RTS as it
    // was, and the reverse.
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0) throw NoControlLines(errno, path_, line);
}

}  // namespace platform
