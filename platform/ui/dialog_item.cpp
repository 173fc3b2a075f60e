// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog_item.h"

#include <stdexcept>

namespace platform {

// Stops use of a control that has no native half yet with a std::logic_error.
DialogItem::Impl& DialogItem::GetImpl() const {
    if (impl_ == nullptr) throw std::logic_error("a dialog control was used before it was bound");
    return *impl_;
}

}  // namespace platform
