// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "platform/standard_stream.h"

namespace platform {

// Lets the terminal that stream writes to move the cursor and clear lines by ANSI escape
// sequences while the object lives: a POSIX terminal takes them as it is; a Windows console
// is asked to and gets its mode back afterwards. Where stream is no terminal, or its
// terminal cannot take them, Available() is false.
class CursorControl {
  public:
    explicit CursorControl(StandardStream stream);
    ~CursorControl();
    CursorControl(const CursorControl&) = delete;
    CursorControl& operator=(const CursorControl&) = delete;

    bool Available() const { return available_; }

  private:
    StandardStream stream_;
    bool available_ = false;
    // What the system needs put back afterwards (a Windows console's mode).
    bool modeChanged_ = false;
    unsigned long savedMode_ = 0;
};

// The width in columns of the terminal that stream writes to; fallback where stream is no
// terminal or its terminal does not say.
std::size_t TerminalColumns(StandardStream stream, std::size_t fallback);

// Whether both streams write to one and the same terminal, where lines redrawn on one would
// overwrite what the other wrote.
bool SameTerminal(StandardStream first, StandardStream second);

}  // namespace platform
