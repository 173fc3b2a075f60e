#pragma once

#include <QWidget>

namespace platform {

class Dialog;

// Binds a dialog's controls to the members that stand for them, by control id.
class ControlBinder {
  public:
    explicit ControlBinder(const Dialog& dialog) : dialog_(dialog) {}

    // Points member at control id; raises std::logic_error when the dialog has no such
    // control or it is not a Widget.
    template <class Widget>
    void Bind(int id, Widget*& member) {
        member = qobject_cast<Widget*>(Find(id));
        if (member == nullptr) FailToBind(id, Widget::staticMetaObject.className());
    }

  private:
    QWidget* Find(int id) const;
    [[noreturn]] void FailToBind(int id, const char* className) const;

    const Dialog& dialog_;
};

}  // namespace platform
