// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/target_nature.h"

namespace platform {

// Windows tells a port's kind only once it is opened, and opening is the transfer's own
// business: every target is judged as it is opened, as before.
TargetNature NatureOf(const std::string&) { return {}; }

}  // namespace platform
