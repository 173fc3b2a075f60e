// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace platform {

// A member that stands for one control of a dialog: a handle to the control the dialog's
// template made, attached by a ControlBinder when the dialog initialises. The control belongs
// to the dialog's window; the handle only reaches it, and must not be used before it is bound
// or after the window is gone. Not copyable: each control has one member.
class DialogItem {
  public:
    // The half's reference to its native control.
    struct Impl;

    DialogItem();
    ~DialogItem();
    DialogItem(const DialogItem&) = delete;
    DialogItem& operator=(const DialogItem&) = delete;

    // Whether the control takes input; a disabled one is shown greyed.
    void Enable(bool enable);
    bool IsEnabled() const;

    // The native control; raises std::logic_error when the item is not bound. For the
    // platform's halves.
    Impl& GetImpl() const;

  private:
    friend class ControlBinder;

    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
