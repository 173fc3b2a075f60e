// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/tcp_state.h"

#include <winsock2.h>
//
#include <windows.h>
//
#include <iphlpapi.h>

#include <vector>

namespace platform {

namespace {

// Finds one IPv4 connection in the system's table and reduces its state to a TcpState. StateOf
// reads the whole table into the object's buffer, enlarging it when the system asks for more, then
// matches rows by both ends and translates the state found. Unknown means the table could not be
// read, Gone that it was read without finding a connection still alive.
TcpState FromTableState(DWORD state) {
    switch (state) {
        case MIB_TCP_STATE_SYN_SENT:
        case MIB_TCP_STATE_SYN_RCVD:
        case MIB_TCP_STATE_ESTAB:
            return TcpState::Open;
        case MIB_TCP_STATE_CLOSE_WAIT:
            return TcpState::CloseWait;
        case MIB_TCP_STATE_FIN_WAIT1:
            return TcpState::FinWait1;
        case MIB_TCP_STATE_CLOSING:
            return TcpState::Closing;
        case MIB_TCP_STATE_LAST_ACK:
            return TcpState::LastAck;
        case MIB_TCP_STATE_FIN_WAIT2:
            return TcpState::FinWait2;
        case MIB_TCP_STATE_TIME_WAIT:
            return TcpState::TimeWait;
        default:  // closed, listening, or being deleted
            return TcpState::Gone;
    }
}

// Nothing is byte-swapped, so both ends must be in network order, as getsockname fills them.
bool Matches(const MIB_TCPROW& row, const sockaddr_in& local, const sockaddr_in& peer) {
    // The ports are kept in network order in the low half of a double word.
    return row.dwLocalAddr == local.sin_addr.s_addr &&
           static_cast<u_short>(row.dwLocalPort) == local.sin_port &&
           row.dwRemoteAddr == peer.sin_addr.s_addr &&
           static_cast<u_short>(row.dwRemotePort) == peer.sin_port;
}

constexpr size_t kRowsAtFirst = 64;
// Connections come and go between asking for the size and reading the table.
constexpr int kAttempts = 4;
constexpr ULONG kRoomForNewRows = 16 * sizeof(MIB_TCPROW);

}  // namespace

TcpTable::TcpTable()
    : buffer_((sizeof(MIB_TCPTABLE) + kRowsAtFirst * sizeof(MIB_TCPROW)) / sizeof(DWORD)) {}

TcpState TcpTable::StateOf(const sockaddr_in& local, const sockaddr_in& peer) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Set again on each attempt: the call overwrites size, and a resize can move the buffer.
        ULONG size = static_cast<ULONG>(buffer_.size() * sizeof(DWORD));
        auto* table = reinterpret_cast<MIB_TCPTABLE*>(buffer_.data());
        const ULONG status = ::GetTcpTable(table, &size, FALSE);
        if (status == ERROR_INSUFFICIENT_BUFFER) {
            // The division rounds down, so one more element covers the rest: 1000 bytes needed
            // plus 320 spare gives 331 elements, 1324 bytes.
            buffer_.resize((size + kRoomForNewRows) / sizeof(DWORD) + 1);
            continue;
        }
        if (status != NO_ERROR) return TcpState::Unknown;
        TcpState found = TcpState::Gone;
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            if (!Matches(table->table[i], local, peer)) continue;
            found = FromTableState(table->table[i].dwState);
            // A TimeWait row is only kept in reserve: if an established row for the same ends
            // follows, the answer is Open.
            if (found != TcpState::TimeWait) break;
        }
        return found;
    }
    return TcpState::Unknown;
}

}  // namespace platform
