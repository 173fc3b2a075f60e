// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/engine_text.h"

namespace platform {

// The Windows half of the engine names files in UTF-8, as the user interface does.
std::string ToEngineText(const std::string& text) { return text; }
std::string FromEngineText(const std::string& text) { return text; }

}  // namespace platform
