// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/modem_lines.h"

namespace platform {

// A terminal's DTR and RTS as its driver reports and sets them (TIOCMGET, TIOCMBIS,
// TIOCMBIC). A pseudo-terminal has neither: the first use raises a FileError.
class TerminalModemLines : public ModemLines {
  public:
    TerminalModemLines(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    bool IsOn(ModemLine line) override;
    void Set(ModemLine line, bool on) override;

  private:
    int fd_;
    std::string path_;
};

}  // namespace platform
