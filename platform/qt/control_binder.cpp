#include "platform/qt/control_binder.h"

#include <stdexcept>
#include <string>

#include "platform/qt/dialog.h"

namespace platform {

QWidget* ControlBinder::Find(int id) const { return dialog_.GetDlgItem(id); }

void ControlBinder::FailToBind(int id, const char* className) const {
    throw std::logic_error("dialog " + std::to_string(dialog_.TemplateId()) + " has no " +
                           className + " with control id " + std::to_string(id));
}

}  // namespace platform
