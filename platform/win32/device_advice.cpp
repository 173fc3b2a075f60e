// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_error_text.h"
#include "platform/win32/port_names.h"

namespace platform {

// Windows names no holder of a port, so the advice names the kinds of program that
// usually hold one.

std::string AccessRemedy(const std::string& path) {
    // The choice rests on the name alone, with or without the device namespace and in either case:
    // com3 and \\.\COM3 both get the serial advice. The text starts with a newline, so that it can
    // follow a message.
    if (IsSerialPortName(path))
        return "\nWindows lets one program at a time use a serial port: close any other program "
               "that may have it open, such as a terminal program, and try again.";
    if (IsPrinterPortName(path))
        return "\nWindows refused the printer port to this user: try again as a user who may use "
               "it, or ask the administrator for access.";
    // Whatever is not named like a port is taken for a file, even COM0 or COM1000, which the port
    // name rules leave out.
    return "\nIt may be read-only, a folder, or in a folder this user may not write to: choose "
           "a file this user may write.";
}

std::string InUseRemedy(const std::string& path) {
    if (IsSerialPortName(path))
        return "\nAnother program, such as a terminal program, has the port open: close the port "
               "in that program, or quit it, and try again.";
    // PRN and LPT1 to LPT9 come here; a spooler may hold these, so waiting is offered as well as
    // closing a program.
    if (IsPrinterPortName(path))
        return "\nAnother program or the print spooler holds the port: wait for printing to end, "
               "or close the program that uses the port, and try again.";
    return "\nClose it in the program that has it open, then try again.";
}

}  // namespace platform
