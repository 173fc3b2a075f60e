// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics request is declared for Windows 10 version 1703 and later only; an older
// system answers it as unsupported.
#include <sdkddkver.h>
#undef NTDDI_VERSION
#define NTDDI_VERSION NTDDI_WIN10_RS2
//
#include <winsock2.h>

#include "platform/win32/unacknowledged_count.h"
//
#include <mstcpip.h>

#include <algorithm>

namespace platform {

std::optional<std::uint64_t> UnacknowledgedBytes(SOCKET socket, std::uint64_t handedOver) {
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD returned = 0;
    if (::WSAIoctl(socket, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &returned,
                   nullptr, nullptr) != 0 ||
        returned < sizeof info)
        return std::nullopt;
    if (info.State == TCPSTATE_FIN_WAIT_2 || info.State == TCPSTATE_TIME_WAIT) return 0;
    // Bytes not sent yet, and bytes sent but not acknowledged. Whether the system's count of
    // bytes out includes those sent again is not said: taking them off errs toward more bytes
    // outstanding, never fewer.
    const std::uint64_t sentOnce =
        info.BytesOut > info.BytesRetrans ? info.BytesOut - info.BytesRetrans : 0;
    const std::uint64_t unsent = handedOver > sentOnce ? handedOver - sentOnce : 0;
    return std::min(handedOver, unsent + info.BytesInFlight);
}

}  // namespace platform
