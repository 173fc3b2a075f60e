// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/transfer_ui.h"

namespace bench {

// A window that does nothing, so a benchmark times the transfer alone. It keeps the last
// message so that a run that failed is not timed as a success.
class SilentUi : public engine::TransferUi {
  public:
    void EnableDone(bool) override {}
    void EnableGo(bool) override {}
    void SetProgress(int) override {}
    void ShowMessage(const std::string& text, bool) override { lastMessage = text; }

    std::string lastMessage;
};

}  // namespace bench
