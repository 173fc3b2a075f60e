// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/errno_socket_codes.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

namespace {

struct CodeOfErrno {
    int error;
    int socketCode;
};

// The first errno of a code is the one its text is taken from.
constexpr CodeOfErrno kCodes[] = {
    {EACCES, 10013},
    {EFAULT, 10014},
    {EINVAL, 10022},
    {EMFILE, 10024},
    {ENFILE, 10024},
    {ENOTSOCK, 10038},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},
    {ENOBUFS, wsa::kNoBuffers},
    {ETIMEDOUT, wsa::kTimedOut},
    {ECONNREFUSED, 10061},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
};

}  // namespace

// Scans the table by errno; 0 has no row, so it falls through and comes back as 0.
int SocketCodeFromErrno(int error) {
    for (const CodeOfErrno& code : kCodes)
        if (code.error == error) return code.socketCode;
    // EPIPE, for one, has no row and is returned unchanged; SocketErrorText then words it as a
    // system error.
    return error;
}

// Searches the table in reverse and takes the first row that matches: 10024 stands in two rows and
// gets the text of EMFILE, not of ENFILE.
std::string SocketErrorText(int socketError) {
    for (const CodeOfErrno& code : kCodes)
        if (code.socketCode == socketError)
            return std::string(std::strerror(code.error)) + " (socket error " +
                   std::to_string(socketError) + ")";
    // A code of the name service, or an errno that Windows Sockets has no code for.
    if (socketError >= wsa::kHostNotFound && socketError <= wsa::kNoRecovery)
        return "the name service failed (socket error " + std::to_string(socketError) + ")";
    return std::string(std::strerror(socketError)) + " (system error " +
           std::to_string(socketError) + ")";
}

// error is used only for EAI_SYSTEM, where getaddrinfo() leaves the cause in errno, so the caller
// has to take errno before another call changes it.
int SocketCodeFromLookup(int lookupError, int error) {
    switch (lookupError) {
        case 0:
            return 0;
        case EAI_AGAIN:
            return wsa::kTryAgain;
        case EAI_MEMORY:
            // Shares its code with ENOBUFS, so SocketErrorText gives that errno's text.
            return wsa::kNoBuffers;
        case EAI_FAIL:
            return wsa::kNoRecovery;
        case EAI_SYSTEM:
            return SocketCodeFromErrno(error);
        // EAI_NONAME lands here, and so does any other failure not listed above.
        default:
            return wsa::kHostNotFound;
    }
}

}  // namespace platform
