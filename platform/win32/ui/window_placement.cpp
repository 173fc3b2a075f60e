// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/ui/window_placement.h"

#include <algorithm>

namespace platform::win32_ui {

namespace {

// If the monitor cannot be queried, the primary monitor's work area serves instead.
RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return monitor.rcWork;
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// Where an extent of size starts when centred on [low, high), kept inside [areaLow, areaHigh)
// as far as it fits.
LONG Centred(LONG low, LONG high, LONG size, LONG areaLow, LONG areaHigh) {
    // An extent of 200 centred on 100 to 500 starts at 100 + (400 - 200) / 2 = 200.
    const LONG start = low + (high - low - size) / 2;
    // The lower bound is applied last, so an extent too large for the area keeps its start in
    // view: 1200 in an area of 0 to 1000 gives 0, not -200.
    return std::max(areaLow, std::min(start, areaHigh - size));
}

void SetEnabled(HMENU menu, UINT command, bool enabled) {
    ::EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

void CentreWindow(HWND window) {
    RECT own{};
    if (!::GetWindowRect(window, &own)) return;
    const HWND owner = ::GetWindow(window, GW_OWNER);
    const bool onOwner = owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner);
    const RECT area = WorkAreaOf(onOwner ? owner : window);
    RECT around = area;
    // Only the rectangle to centre on becomes the owner's; area stays the work area, so an owner
    // near the screen's edge cannot pull the dialog off it.
    if (onOwner) ::GetWindowRect(owner, &around);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    ::SetWindowPos(window, nullptr,
                   Centred(around.left, around.right, width, area.left, area.right),
                   Centred(around.top, around.bottom, height, area.top, area.bottom), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PopUpWindowMenu(HWND window, POINT at) {
    // FALSE asks for the window's own menu, with items added to it, where TRUE would reset it to
    // the default.
    const HMENU menu = ::GetSystemMenu(window, FALSE);
    if (menu == nullptr) return;
    // The system sets the items' states only for the menu it opens from the title bar.
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    const bool minimized = ::IsIconic(window) != FALSE;
    const bool maximized = ::IsZoomed(window) != FALSE;
    const bool normal = !minimized && !maximized;
    SetEnabled(menu, SC_RESTORE, !normal);
    SetEnabled(menu, SC_MOVE, !maximized);
    SetEnabled(menu, SC_SIZE, normal && (style & WS_THICKFRAME) != 0);
    SetEnabled(menu, SC_MINIMIZE, !minimized && (style & WS_MINIMIZEBOX) != 0);
    SetEnabled(menu, SC_MAXIMIZE, !maximized && (style & WS_MAXIMIZEBOX) != 0);
    // TPM_RETURNCMD makes the call return the chosen item's id, or 0 when the menu is dismissed.
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window, nullptr));
    // Posted, not sent, so this function returns before the command runs; until then
    // DropQueuedInput can still remove it.
    if (command != 0) ::PostMessageW(window, WM_SYSCOMMAND, command, MAKELPARAM(at.x, at.y));
}

}  // namespace platform::win32_ui
