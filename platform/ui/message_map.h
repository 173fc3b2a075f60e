// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/ui/icon.h"

namespace platform {

class CommandTarget;

// What reaches a window or the application to be handled.
enum class Message {
    Command,        // a button or command; MessageParams::id names it
    SysCommand,     // an item of the window menu; MessageParams::id names it
    Paint,          // the window is to be painted
    QueryDragIcon,  // which icon stands for the minimized window; MessageParams::icon
};

// What a message brings to its handler and, for a query, what the handler gives back.
struct MessageParams {
    unsigned id = 0;
    Icon icon;
};

// One class's table from messages to its handlers. Every class that handles messages keeps
// one static instance and returns it from CommandTarget::GetMessageMap.
class MessageMap {
  public:
    using Handler = std::function<void(CommandTarget&, MessageParams&)>;
    struct Entry {
        Message message;
        unsigned id;  // the command, for Message::Command; otherwise unused
        Handler handler;
    };

    MessageMap() = default;
    MessageMap(std::initializer_list<Entry> entries) : entries_(entries) {}

    // The handler for message (for a command, the one for id), or null when there is none.
    const Handler* Find(Message message, unsigned id) const;

  private:
    std::vector<Entry> entries_;
};

// The entries, one builder per kind of handler. Owner is the class that declares the
// handler, a CommandTarget.

template <class Owner>
MessageMap::Entry MapCommand(unsigned id, void (Owner::*handler)()) {
    return {Message::Command, id, [handler](CommandTarget& target, MessageParams&) {
                (static_cast<Owner&>(target).*handler)();
            }};
}

template <class Owner>
MessageMap::Entry MapSysCommand(void (Owner::*handler)(unsigned id)) {
    return {Message::SysCommand, 0, [handler](CommandTarget& target, MessageParams& params) {
                (static_cast<Owner&>(target).*handler)(params.id);
            }};
}

template <class Owner>
MessageMap::Entry MapPaint(void (Owner::*handler)()) {
    return {Message::Paint, 0, [handler](CommandTarget& target, MessageParams&) {
                (static_cast<Owner&>(target).*handler)();
            }};
}

template <class Owner>
MessageMap::Entry MapQueryDragIcon(Icon (Owner::*handler)()) {
    return {Message::QueryDragIcon, 0, [handler](CommandTarget& target, MessageParams& params) {
                params.icon = (static_cast<Owner&>(target).*handler)();
            }};
}

}  // namespace platform
