// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

namespace platform::win32_ui {

// One icon image loaded from the program's resources, destroyed with its owner.
class IconHandle {
  public:
    IconHandle() = default;
    explicit IconHandle(HICON icon) : icon_(icon) {}
    ~IconHandle();
    IconHandle(IconHandle&& other) noexcept;
    IconHandle& operator=(IconHandle&& other) noexcept;
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;

    HICON Get() const { return icon_; }

  private:
    HICON icon_ = nullptr;
};

// The image of icon group id that suits a window's big icon (large) or its small one, at the
// sizes the system asks for; a null handle when the group does not exist.
IconHandle LoadIconImage(int id, bool large);

}  // namespace platform::win32_ui
