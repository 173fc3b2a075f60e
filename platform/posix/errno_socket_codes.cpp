#include "platform/posix/errno_socket_codes.h"

#include <netdb.h>

#include <cerrno>

namespace platform {

int SocketCodeFromErrno(int error) {
    switch (error) {
        case 0:
            return 0;
        case EACCES:
            return 10013;
        case EFAULT:
            return 10014;
        case EINVAL:
            return 10022;
        case EMFILE:
        case ENFILE:
            return 10024;
        case ENOTSOCK:
            return 10038;
        case EPROTOTYPE:
            return 10041;
        case EPROTONOSUPPORT:
            return 10043;
        case ESOCKTNOSUPPORT:
            return 10044;
        case EAFNOSUPPORT:
            return 10047;
        case EADDRINUSE:
            return 10048;
        case EADDRNOTAVAIL:
            return 10049;
        case ENETDOWN:
            return 10050;
        case ENETUNREACH:
            return 10051;
        case ECONNABORTED:
            return 10053;
        case ECONNRESET:
            return 10054;
        case ENOBUFS:
            return wsa::kNoBuffers;
        case ETIMEDOUT:
            return wsa::kTimedOut;
        case ECONNREFUSED:
            return 10061;
        case EHOSTUNREACH:
            return 10065;
        default:
            return error;
    }
}

int SocketCodeFromLookup(int lookupError, int error) {
    switch (lookupError) {
        case 0:
            return 0;
        case EAI_AGAIN:
            return wsa::kTryAgain;
        case EAI_MEMORY:
            return wsa::kNoBuffers;
        case EAI_FAIL:
            return wsa::kNoRecovery;
        case EAI_SYSTEM:
            return SocketCodeFromErrno(error);
        default:
            return wsa::kHostNotFound;
    }
}

}  // namespace platform
