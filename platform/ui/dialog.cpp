// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog.h"

#include "platform/ui/application.h"
#include "platform/ui/command_ids.h"
#include "platform/ui/control_binder.h"

namespace platform {

// The routing of messages, the same on every platform; the window itself is the half's.

bool Dialog::SendCommand(unsigned id) {
    // Offers each message to the dialog's own map through Dispatch and falls back to a default
    // only when the map has no entry for it.
    MessageParams params;
    params.id = id;
    if (Dispatch(Message::Command, params)) return true;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    // IDOK and IDCANCEL have returned by now, so the application is offered only other ids.
    Application* application = Application::Instance();
    return application != nullptr && application->SendCommand(id);
}

void Dialog::SendSysCommand(unsigned id) {
    MessageParams params;
    params.id = id;
    if (!Dispatch(Message::SysCommand, params)) OnSysCommand(id);
}

void Dialog::Paint() {
    MessageParams params;
    if (!Dispatch(Message::Paint, params)) OnPaint();
}

Icon Dialog::QueryDragIcon() {
    MessageParams params;
    // The handler's answer comes back in params.icon, which stays a null icon if the handler
    // throws.
    if (Dispatch(Message::QueryDragIcon, params)) return params.icon;
    return OnQueryDragIcon();
}

bool Dialog::OnInitDialog() {
    ControlBinder binder(*this);
    // Members are bound here, so an override of OnInitDialog must call this one before it uses
    // them.
    DoDataExchange(binder);
    return true;
}

void Dialog::DoDataExchange(ControlBinder&) {}

void Dialog::OnOK() { EndDialog(static_cast<int>(IDOK)); }

void Dialog::OnCancel() { EndDialog(static_cast<int>(IDCANCEL)); }

}  // namespace platform
