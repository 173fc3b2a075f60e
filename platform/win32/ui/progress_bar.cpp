// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/progress_bar.h"

#include <windows.h>
//
#include <commctrl.h>

#include "platform/win32/ui/dialog_item_impl.h"

namespace platform {

int ProgressBar::Position() const {
    return static_cast<int>(SendMessageW(GetImpl().control, PBM_GETPOS, 0, 0));
}

// The control limits a position outside its range to the nearest end.
void ProgressBar::SetPosition(int position) {
    SendMessageW(GetImpl().control, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// Has a pending WM_PAINT handled at once, so the bar is redrawn even while the thread is not
// reading its message queue.
void ProgressBar::Repaint() { UpdateWindow(GetImpl().control); }

}  // namespace platform
