// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>

namespace windows_ui_test {

// Tells a script when the thread that runs the dialog has taken out of its queue every input
// message queued before the script asked, whether a transfer's wait dropped them or a message
// loop handled them: the positive sign that input given has had its effect, or has none.
// Made on the dialog's thread, before the dialog runs; a hidden window of that thread checks
// its queue on a timer, which both the message loops and the transfer's waits serve.
class InputSettled {
  public:
    InputSettled();
    ~InputSettled();
    InputSettled(const InputSettled&) = delete;
    InputSettled& operator=(const InputSettled&) = delete;

    // From the script's thread: waits, at most limit, until the input queued before the call
    // has left the queue; returns whether it did.
    bool Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void Check();

    HWND window_ = nullptr;
    std::atomic<unsigned> asked_{0};
    std::atomic<unsigned> answered_{0};
};

}  // namespace windows_ui_test
