// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/message_map.h"

namespace platform {

class Dialog;

// Something that handles messages through its class's message map: a dialog or the
// application.
class CommandTarget {
  public:
    virtual ~CommandTarget() = default;

    // Runs this object's handler for message and returns true, or returns false when its map
    // has none. An exception that leaves the handler stops here: it is shown to the user as
    // the generic error report, so that it never unwinds through the platform's event loop.
    bool Dispatch(Message message, MessageParams& params);

  protected:
    // The class's own table; by default, one with no entries.
    virtual const MessageMap& GetMessageMap() const;
    // The window that owns the report of an error that escaped a handler; may be null.
    virtual Dialog* ReportOwner() = 0;
};

}  // namespace platform
