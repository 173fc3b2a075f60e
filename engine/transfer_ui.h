// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace engine {

// What a transfer does to the window that started it.
class TransferUi {
  public:
    virtual ~TransferUi() = default;

    virtual void EnableDone(bool enable) = 0;
    virtual void EnableGo(bool enable) = 0;
    // Sets the progress bar to position (0 to 100) and repaints it at once.
    virtual void SetProgress(int position) = 0;
    // Shows a modal box captioned "Brindlecast" with text and an OK button, owned by the
    // window or, when owned is false, by no window; returns when the user has closed it.
    virtual void ShowMessage(const std::string& text, bool owned) = 0;
};

}  // namespace engine
