// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/close_watch.h"

namespace platform {

CloseWatch::Verdict CloseWatch::Look() {
    const TcpState state = table_.StateOf(local_, peer_);
    if (state == TcpState::Unknown) return Verdict::Unknown;
    if (state == TcpState::Gone) {
        // A connection missing at the first look proves nothing, so Gone counts only after an
        // earlier sighting: FinWait1 then Gone is Reset, LastAck then Gone is Acknowledged.
        if (!seen_) return Verdict::Unknown;
        return removalIsOrderly_ ? Verdict::Acknowledged : Verdict::Reset;
    }
    seen_ = true;
    switch (state) {
        case TcpState::CloseWait:
        case TcpState::LastAck:
            // Never cleared again: one sighting of the device's close decides what a later Gone
            // means.
            removalIsOrderly_ = true;
            return Verdict::Pending;
        case TcpState::FinWait2:
            return Verdict::Acknowledged;
        case TcpState::TimeWait:
            removalIsOrderly_ = true;
            return Verdict::Acknowledged;
        // Unknown and Gone have returned above; in the other three our close is not yet
        // acknowledged.
        case TcpState::Unknown:
        case TcpState::Gone:
        case TcpState::Open:
        case TcpState::FinWait1:
        case TcpState::Closing:
            break;
    }
    return Verdict::Pending;
}

}  // namespace platform
