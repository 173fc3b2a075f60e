// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/message_map.h"

namespace platform {

// Returns the first match in table order, so an earlier entry hides a later duplicate; only
// commands are compared by id.
const MessageMap::Handler* MessageMap::Find(Message message, unsigned id) const {
    for (const Entry& entry : entries_) {
        if (entry.message != message) continue;
        if (message == Message::Command && entry.id != id) continue;
        return &entry.handler;
    }
    return nullptr;
}

}  // namespace platform
