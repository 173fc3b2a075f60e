// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/ui/icon_handle.h"

#include <utility>

namespace platform::win32_ui {

IconHandle::~IconHandle() {
    if (icon_ != nullptr) DestroyIcon(icon_);
}

// Leaves other null, so that just one owner destroys the image.
IconHandle::IconHandle(IconHandle&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}

IconHandle& IconHandle::operator=(IconHandle&& other) noexcept {
    // Without this test, a self-move would destroy the icon and then keep its dead handle.
    if (this != &other) {
        if (icon_ != nullptr) DestroyIcon(icon_);
        icon_ = std::exchange(other.icon_, nullptr);
    }
    return *this;
}

IconHandle LoadIconImage(int id, bool large) {
    const int width = GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON);
    const int height = GetSystemMetrics(large ? SM_CYICON : SM_CYSMICON);
    // Loaded without LR_SHARED, so the image is the handle's own to destroy. A failed load gives
    // null, which the destructor passes over.
    return IconHandle(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                                    IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
}

}  // namespace platform::win32_ui
