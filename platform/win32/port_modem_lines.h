// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <string>

#include "platform/modem_lines.h"

namespace platform {

// A serial port's DTR and RTS: read from its device control block, driven with
// EscapeCommFunction. A line under hardware handshake is the driver's, and refuses.
class PortModemLines : public ModemLines {
  public:
    PortModemLines(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    bool IsOn(ModemLine line) override;
    void Set(ModemLine line, bool on) override;

  private:
    HANDLE handle_;
    std::string path_;
};

}  // namespace platform
