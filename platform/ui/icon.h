// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <utility>

#include "platform/ui/geometry.h"

namespace platform {

// An icon with the images of one icon group, as a window shows it in its title bar, task
// button and minimized form. A value: copies share the one native icon, which goes when the
// last copy does. A default-made icon is null and shows nothing.
class Icon {
  public:
    // The half's native icon.
    struct Impl;

    Icon() = default;
    explicit Icon(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

    bool IsNull() const { return impl_ == nullptr; }
    // The native icon, or null for a null icon; for the platform's halves.
    const Impl* GetImpl() const { return impl_.get(); }

  private:
    std::shared_ptr<const Impl> impl_;
};

// The size of a window's big icon, as the system draws it.
Size LargeIconSize();

}  // namespace platform
