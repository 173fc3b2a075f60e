// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/connect_failure_text.h"

#include <cstring>

#include "engine/socket_error_reporter.h"
#include "platform/socket_error_codes.h"

namespace sender {

namespace {

// Whole seconds are shown as seconds and anything else stays in milliseconds, so nothing is
// rounded: 5000 gives "5 s", 1500 gives "1500 ms" and 0 gives "0 s".
std::string Seconds(std::chrono::milliseconds time) {
    const auto count = time.count();
    if (count % 1000 == 0) return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

// The text the dialog would show for the code, or the system's words for it where it has none.
std::string SocketText(int socketError) {
    const char* text = engine::SocketErrorReporter::TextFor(socketError);
    // The text for -1 serves as the sample of what TextFor says about a code it has no words for.
    // The characters are compared, not the pointers, so the test does not depend on where the
    // strings are stored.
    if (std::strcmp(text, engine::SocketErrorReporter::TextFor(-1)) != 0) return text;
    // Callers put this last in their message and add no punctuation, so the full stop is added
    // here.
    return platform::SocketErrorText(socketError) + ".";
}

// The name service cases quote the bare host, as the lookup is what failed; the others use where,
// which carries the port too.
std::string ConnectText(const std::string& host, const std::string& where, std::uint16_t port,
                        int socketError, std::chrono::milliseconds connectTimeout) {
    // The codes are matched against the platform::wsa constants, so socketError must use that
    // numbering; a code in another one would end in the default case or pick the wrong advice.
    switch (socketError) {
        case platform::wsa::kConnectionRefused:
            return "The connection to " + where +
                   " was refused: nothing accepts connections there. Check that the device is "
                   "switched on and ready to download, and that the port is right.";
        case platform::wsa::kTimedOut:
            // The time shown is the limit the caller passed in, not a measured one.
            return where + " did not answer within " + Seconds(connectTimeout) +
                   ". Check that the device is switched on and on the network, and that the "
                   "address is right.";
        case platform::wsa::kHostNotFound:
            return "The host \"" + host +
                   "\" is unknown to the name service. Check its spelling or give the "
                   "device's IPv4 address; a local device needs a colon at the end, as in "
                   "COM1:.";
        case platform::wsa::kTryAgain:
            return "The name \"" + host +
                   "\" could not be looked up: the name service did not answer. Try again, or "
                   "give the device's IPv4 address.";
        case platform::wsa::kNoRecovery:
            return "The name service failed to look up \"" + host +
                   "\". Give the device's IPv4 address instead.";
        case platform::wsa::kNetworkUnreachable:
        case platform::wsa::kHostUnreachable:
            return where +
                   " cannot be reached: there is no route to it. Check the network "
                   "connection and the address.";
        // Kept apart from kAccessDenied below: here the refusal came over the network, there from
        // the local system, so only this text points to firewall rules.
        case platform::wsa::kRefusedOnTheWay:
            return "The connection to " + where +
                   " was refused by the device or by a firewall on the way, which answered "
                   "that it is not allowed. Check the device's and the network's firewall "
                   "rules for port " +
                   std::to_string(port) + ".";
        case platform::wsa::kAccessDenied:
            return "The system does not allow connecting to " + where + ".";
        default:
            return "Could not connect to " + where + ": " + SocketText(socketError);
    }
}

}  // namespace

// Words the target once for every message, then lets the failed step choose: the two steps that
// prepare the socket report the code's text alone, while a failed connect gets advice by code from
// ConnectText.
std::string ConnectFailureText(const std::string& host, const std::string& address,
                               std::uint16_t port, engine::SocketStep step, int socketError,
                               std::chrono::milliseconds connectTimeout) {
    // The address is added only if it is known and differs from the host, so a target given by
    // address is not named twice: host "press" with address A becomes "press (A)".
    const std::string named =
        address.empty() || address == host ? host : host + " (" + address + ")";
    const std::string where = named + " port " + std::to_string(port);
    switch (step) {
        case engine::SocketStep::Create:
            return "Could not create a socket for " + where + ": " + SocketText(socketError);
        case engine::SocketStep::SetKeepAlive:
            return "Could not set up the socket for " + where + ": " + SocketText(socketError);
        // Leaves the switch for the ConnectText call below; connectTimeout matters on this path
        // only.
        case engine::SocketStep::Connect:
            break;
    }
    return ConnectText(host, where, port, socketError, connectTimeout);
}

}  // namespace sender
