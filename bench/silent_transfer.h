// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/transfer_settings.h"

namespace bench {

// Runs one TransferProcedure::Run with a window that does nothing. Returns whether it went
// through: a message shown or an error raised is printed on standard error and is a failure.
bool RunSilentTransfer(const engine::TransferSettings& settings, const std::string& target,
                       const std::string& source);

}  // namespace bench
