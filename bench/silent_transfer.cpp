// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/silent_transfer.h"

#include <cstdio>
#include <exception>

#include "bench/silent_ui.h"
#include "engine/transfer_procedure.h"

namespace bench {

// Turns both ways a transfer can fail into one false result: an exception is caught here, and a
// message is looked for in the window after Run returns, so a normal return alone does not count
// as success.
bool RunSilentTransfer(const engine::TransferSettings& settings, const std::string& target,
                       const std::string& source) {
    SilentUi ui;
    try {
        engine::TransferProcedure(settings).Run(target, source, ui);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "transfer failed: %s\n", error.what());
        return false;
    }
    if (!ui.lastMessage.empty()) {
        std::fprintf(stderr, "transfer failed: %s\n", ui.lastMessage.c_str());
        return false;
    }
    return true;
}

}  // namespace bench
