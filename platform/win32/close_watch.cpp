#include "platform/win32/close_watch.h"

namespace platform {

CloseWatch::Verdict CloseWatch::Look() {
    switch (table_.StateOf(local_, peer_)) {
        case TcpState::CloseWait:
        case TcpState::LastAck:
            removalIsOrderly_ = true;
            return Verdict::Pending;
        case TcpState::FinWait2:
            return Verdict::Acknowledged;
        case TcpState::TimeWait:
            removalIsOrderly_ = true;
            return Verdict::Acknowledged;
        case TcpState::Gone:
            return removalIsOrderly_ ? Verdict::Acknowledged : Verdict::Reset;
        case TcpState::Unknown:
        case TcpState::Open:
        case TcpState::FinWait1:
        case TcpState::Closing:
            break;
    }
    return Verdict::Pending;
}

}  // namespace platform
