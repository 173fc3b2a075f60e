// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/command_target.h"

#include "platform/ui/error_report.h"

namespace platform {

// Runs a message's handler from the class's own map; a class that supplies no map gets a shared
// empty one, so Dispatch returns false.
const MessageMap& CommandTarget::GetMessageMap() const {
    static const MessageMap empty;
    return empty;
}

bool CommandTarget::Dispatch(Message message, MessageParams& params) {
    const MessageMap::Handler* handler = GetMessageMap().Find(message, params.id);
    if (handler == nullptr) return false;
    try {
        (*handler)(*this, params);
    } catch (...) {
        ReportCurrentException(ReportOwner());
    }
    // A handler that threw still counts as having taken the message, so no default processing
    // follows.
    return true;
}

}  // namespace platform
