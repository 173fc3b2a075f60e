// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/icon.h"

#include <windows.h>

namespace platform {

// Asks the system at each call, so a changed metric is followed.
Size LargeIconSize() { return Size{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}; }

}  // namespace platform
