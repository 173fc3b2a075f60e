#include "platform/ui/port_completer.h"

namespace platform {

// The system's text boxes offer no completions of their own to add ports to.
void AttachPortCompleter(Edit&) {}

}  // namespace platform
