// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <winsock2.h>

#include <vector>

namespace platform {

// Where an IPv4 TCP connection stands, as the system's table of connections shows it.
enum class TcpState {
    Unknown,    // the table could not be read
    Gone,       // not in the table: ended by a reset, or in order after the device closed first
    Open,       // established, or still being set up
    CloseWait,  // the device has closed its side, ours is open
    FinWait1,   // our side is closed, the device has not acknowledged that yet
    Closing,    // both sides closed at once, ours not acknowledged yet
    LastAck,    // the device closed first, then we did, ours not acknowledged yet
    FinWait2,   // the device has acknowledged every byte and the close of our side
    TimeWait,   // both sides closed and acknowledged
};

// The system's table of connections, read anew at each look. Reading it can take a good part
// of a hook interval (under Wine), so its buffer is kept from one look to the next, which is
// then one call while the table does not grow.
class TcpTable {
  public:
    TcpTable();

    // The state of the connection from local to peer. The system keeps a connection that
    // ended in order on our side for minutes after (in TimeWait), and a connection with the
    // same addresses and ports may linger there from before: any other row for them wins.
    TcpState StateOf(const sockaddr_in& local, const sockaddr_in& peer);

  private:
    std::vector<DWORD> buffer_;
};

}  // namespace platform
