// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

class Button;
class Dialog;
class Edit;
class ProgressBar;

// Binds a dialog's controls to the members that stand for them, by control id; what a
// dialog's DoDataExchange is given.
class ControlBinder {
  public:
    explicit ControlBinder(Dialog& dialog) : dialog_(dialog) {}

    // Attaches member to the control with id. Each raises std::logic_error, naming the
    // template, the kind and the id, when the dialog has no control of that kind with id.
    void Bind(int id, Button& member);
    void Bind(int id, Edit& member);
    void Bind(int id, ProgressBar& member);

  private:
    Dialog& dialog_;
};

}  // namespace platform
