// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/control_binder.h"

#include <windows.h>
//
#include <commctrl.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/progress_bar.h"
#include "platform/win32/ui/dialog_impl.h"
#include "platform/win32/ui/dialog_item_impl.h"

namespace platform {

namespace {

// The type bits hold one number, not separate flags, so they are masked and compared whole. Check
// boxes and radio buttons share the window class "Button" and are told apart only here.
bool IsPushButton(HWND control) {
    const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The control with id in dialog's window when it is of windowClass (and passes the check
// given), else a std::logic_error that names what was looked for.
HWND FindControl(const Dialog& dialog, int id, const wchar_t* windowClass, const char* kind,
                 bool (*isOfKind)(HWND) = nullptr) {
    // Before the modal run the dialog's window is null, so no control is found and the call ends
    // in the same error as a wrong id.
    const HWND control = GetDlgItem(dialog.GetImpl().window, id);
    wchar_t found[64] = {};
    if (control != nullptr) GetClassNameW(control, found, 64);
    // Window class names ignore case, hence lstrcmpiW. The null test stands first, so that
    // isOfKind gets a real control.
    if (control == nullptr || lstrcmpiW(found, windowClass) != 0 ||
        (isOfKind != nullptr && !isOfKind(control))) {
        throw std::logic_error("dialog " + std::to_string(dialog.TemplateId()) + " has no " + kind +
                               " with id " + std::to_string(id));
    }
    return control;
}

}  // namespace

void ControlBinder::Bind(int id, Button& member) {
    // FindControl runs before the assignment, so when it raises, member keeps the binding it had.
    member.impl_ = std::make_unique<DialogItem::Impl>(
        DialogItem::Impl{FindControl(dialog_, id, L"Button", "push button", &IsPushButton)});
}

void ControlBinder::Bind(int id, Edit& member) {
    member.impl_ = std::make_unique<DialogItem::Impl>(
        DialogItem::Impl{FindControl(dialog_, id, L"Edit", "edit box")});
}

void ControlBinder::Bind(int id, ProgressBar& member) {
    member.impl_ = std::make_unique<DialogItem::Impl>(
        DialogItem::Impl{FindControl(dialog_, id, PROGRESS_CLASSW, "progress bar")});
}

}  // namespace platform
