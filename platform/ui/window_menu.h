// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace platform {

// A dialog's window menu: the system's commands (Restore, Minimize, Maximize, Close and the
// like), each sending its system command to the window, and the items the window appends.
// Belongs to its dialog, which hands it out with Dialog::GetSystemMenu.
class WindowMenu {
  public:
    // The half's native menu.
    struct Impl;

    explicit WindowMenu(std::unique_ptr<Impl> impl);
    ~WindowMenu();
    WindowMenu(const WindowMenu&) = delete;
    WindowMenu& operator=(const WindowMenu&) = delete;

    void AppendSeparator();
    // An item with text (UTF-8, & before a mnemonic) that sends the system command id to the
    // window.
    void AppendItem(unsigned id, const std::string& text);

    // For the platform's halves.
    Impl& GetImpl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
