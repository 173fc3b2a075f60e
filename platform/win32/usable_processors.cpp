// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/usable_processors.h"

#include <windows.h>

#include <bitset>
#include <thread>

namespace platform {

unsigned UsableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // A process that spans processor groups has a mask of 0 here; it gets the machine's count.
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    const unsigned configured = std::thread::hardware_concurrency();
    return configured > 0 ? configured : 1;
}

}  // namespace platform
