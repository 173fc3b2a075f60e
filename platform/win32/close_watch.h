// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>

#include "platform/win32/tcp_state.h"

namespace platform {

// What the states the system shows for a connection, looked at again and again while it is
// closed, say of the bytes sent on it. Our close acknowledged (FinWait2, TimeWait) means the
// device has every byte. A connection gone from the table was reset, unless the device had
// closed its side first (CloseWait, LastAck): then the acknowledgement of our close ends it
// too. Wine reports a reset to recv() as an orderly end, so the table is what tells the two
// apart there; a reset of one whose device closed first is left to recv() to report.
class CloseWatch {
  public:
    CloseWatch(const sockaddr_in& local, const sockaddr_in& peer) : local_(local), peer_(peer) {}

    enum class Verdict {
        Pending,
        Acknowledged,
        Reset,
        // The table cannot be read, or has never shown the connection.
        Unknown,
    };
    // Reads the connection's state again.
    Verdict Look();

  private:
    sockaddr_in local_;
    sockaddr_in peer_;
    TcpTable table_;
    bool seen_ = false;
    // Seen where leaving the table is the end of an orderly close.
    bool removalIsOrderly_ = false;
};

}  // namespace platform
