// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/error_kind.h"

#include "platform/socket_error_codes.h"

namespace sender {

namespace {

// Turns a failure into one stable word for scripts. A file error goes through ErrorKindOf, which
// prefers the word the error carries and falls back to CauseKind's mapping of its cause; a failed
// connection goes through ConnectErrorKind, which maps the socket code. Both switches end in a
// general word, so an unlisted cause or code still yields a kind.
const char* CauseKind(platform::FileErrorCause cause) {
    using platform::FileErrorCause;
    switch (cause) {
        case FileErrorCause::FileNotFound:
            return "not-found";
        case FileErrorCause::AccessDenied:
            return "access-denied";
        case FileErrorCause::SharingViolation:
        case FileErrorCause::LockViolation:
            return "busy";
        case FileErrorCause::DiskFull:
            return "disk-full";
        case FileErrorCause::BadPath:
            return "bad-path";
        case FileErrorCause::TooManyOpenFiles:
            return "no-resources";
        default:
            return "io-error";
    }
}

}  // namespace

std::string ErrorKindOf(const platform::FileError& error) {
    // An empty Kind() means the error carries no word of its own.
    return error.Kind().empty() ? CauseKind(error.Cause()) : error.Kind();
}

std::string ConnectErrorKind(int socketError) {
    switch (socketError) {
        case platform::wsa::kConnectionRefused:
        case platform::wsa::kRefusedOnTheWay:
            return "refused";
        case platform::wsa::kTimedOut:
            return "timeout";
        case platform::wsa::kHostNotFound:
        case platform::wsa::kNoRecovery:
            return "unknown-host";
        // Kept apart from unknown-host, as this lookup may succeed later.
        case platform::wsa::kTryAgain:
            return "lookup-failed";
        case platform::wsa::kNetworkUnreachable:
        case platform::wsa::kHostUnreachable:
            return "unreachable";
        case platform::wsa::kAccessDenied:
            return "access-denied";
        default:
            return "connect-failed";
    }
}

}  // namespace sender
