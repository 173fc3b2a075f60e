// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/transfer_ui.h"

namespace engine {

class SocketErrorReporter {
  public:
    // The text for a Windows Sockets error code; "Unknown Socket Error" for a code
    // without one of its own.
    static const char* TextFor(int errorCode);

    // Shows prefix followed by the code's text, owned by the window.
    static void Report(const std::string& prefix, int errorCode, TransferUi& ui);
};

}  // namespace engine
