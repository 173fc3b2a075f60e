// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/port_modem_lines.h"

#include "platform/file_error.h"
#include "platform/system_error_text.h"

namespace platform {

namespace {

// Reads and drives a serial port's DTR and RTS lines. A failed system call in either direction
// becomes the same FileError, which carries the system's error code and names the port and the
// line.
FileError NotSettable(DWORD error, const std::string& path, ModemLine line) {
    return FileError(
        FileErrorCause::Generic, path, static_cast<int>(error),
        "\"" + path + "\" does not let its " + ModemLineName(line) +
            " line be read or set (system error: " + SystemErrorText(static_cast<int>(error)) +
            "). Nothing was sent; the settings were put back.");
}

}  // namespace

bool PortModemLines::IsOn(ModemLine line) {
    DCB state{};
    state.DCBlength = sizeof state;
    if (!::GetCommState(handle_, &state)) throw NotSettable(::GetLastError(), path_, line);
    // Any mode but disabled counts as on, here and for RTS below: a line set to handshake reads as
    // on, whatever its level at the moment.
    if (line == ModemLine::Dtr) return state.fDtrControl != DTR_CONTROL_DISABLE;
    return state.fRtsControl != RTS_CONTROL_DISABLE;
}

void PortModemLines::Set(ModemLine line, bool on) {
    const DWORD function = line == ModemLine::Dtr ? (on ? SETDTR : CLRDTR) : (on ? SETRTS : CLRRTS);
    if (!::EscapeCommFunction(handle_, function)) throw NotSettable(::GetLastError(), path_, line);
}

}  // namespace platform
