// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "bench/delivery.h"
#include "bench/silent_ui.h"

namespace bench {

// Raises std::runtime_error unless the run showed no message and the receiving end got the
// expected stream exactly, so that a broken transfer is never timed as a fast one.
void RequireDelivered(const std::optional<Delivery>& delivery, const std::string& who,
                      const SilentUi* ui = nullptr);

}  // namespace bench
