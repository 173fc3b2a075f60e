// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "engine/transfer_ui.h"

namespace testing_support {

// Records every call a transfer makes on its window, in order, as readable lines such as
// "EnableDone(0)", "SetProgress(95)" or "ShowMessage(owned, Must provide a file name)".
class RecordingUi : public engine::TransferUi {
  public:
    void EnableDone(bool enable) override { Record("EnableDone(" + Flag(enable) + ")"); }
    void EnableGo(bool enable) override { Record("EnableGo(" + Flag(enable) + ")"); }
    void SetProgress(int position) override {
        Record("SetProgress(" + std::to_string(position) + ")");
        lastProgress = position;
    }
    void ShowMessage(const std::string& text, bool owned) override {
        Record(std::string("ShowMessage(") + (owned ? "owned" : "unowned") + ", " + text + ")");
        messages.push_back(text);
    }

    // The calls that are not SetProgress, which a long transfer makes once a line.
    std::vector<std::string> CallsWithoutProgress() const {
        std::vector<std::string> result;
        for (const auto& call : calls)
            if (call.rfind("SetProgress(", 0) != 0) result.push_back(call);
        return result;
    }

    std::vector<std::string> calls;
    std::vector<std::string> messages;
    int lastProgress = -1;

  private:
    static std::string Flag(bool value) { return value ? "1" : "0"; }
    void Record(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace testing_support
