// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/socket_error_reporter.h"

namespace engine {

// Turns a Windows Sockets error number into a sentence and shows it to the user behind a prefix.
// The lookup is a plain switch that returns string literals, so the pointer stays valid for the
// whole run and nobody frees it. The reporting step takes its text from that lookup and hands the
// joined string to the window.
const char* SocketErrorReporter::TextFor(int errorCode) {
    switch (errorCode) {
        case 10014:
            return "The nSockAddrLen argument is too small (less than the size of a SOCKADDR "
                   "structure).";
        case 10022:
            return "The socket is already bound to an address.";
        case 10024:
            return "No more file descriptors are available.";
        case 10036:
            return "A blocking Windows Sockets operation is in progress.";
        case 10038:
            return "The descriptor is not a socket.";
        case 10041:
            return "The specified port is the wrong type for this socket.";
        case 10043:
            return "The specified port is not supported.";
        case 10044:
            return "The specified socket type is not supported in this address family. ";
        case 10047:
            return "The specified address family is not supported.";
        case 10048:
            return "The specified address is already in use. (See the SO_REUSEADDR socket "
                   "option under SetSockOpt.)";
        case 10050:
            return "The Windows Sockets implementation detected that the network subsystem "
                   "failed.";
        case 10055:
            return "No buffer space is available. The socket cannot be created.";
        case 10093:
            return "A successful AfxSocketInit must occur before using this API";
        // A number without a case, 0 or 10060 for example, ends here, so the result is never null
        // and can be joined to a string unchecked.
        default:
            return "Unknown Socket Error";
    }
}

void SocketErrorReporter::Report(const std::string& prefix, int errorCode, TransferUi& ui) {
    // No separator is added, so the prefix must bring its own, as "Socket error from connect:\n"
    // does.
    ui.ShowMessage(prefix + TextFor(errorCode), true);
}

}  // namespace engine
