// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog.h"

#include <windows.h>
#include <windowsx.h>

#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/command_ids.h"
#include "platform/ui/paint_context.h"
#include "platform/win32/ui/common_controls.h"
#include "platform/win32/ui/dialog_impl.h"
#include "platform/win32/ui/icon_impl.h"
#include "platform/win32/ui/paint_context_impl.h"
#include "platform/win32/ui/queued_input.h"
#include "platform/win32/ui/window_menu_impl.h"
#include "platform/win32/ui/window_placement.h"

namespace platform {

namespace {

// The dialogs that run modally on this thread, the innermost last.
thread_local std::vector<Dialog*> running;

Dialog* DefaultOwner() {
    const Application* application = Application::Instance();
    if (application != nullptr && application->MainWindow() != nullptr)
        return application->MainWindow();
    return running.empty() ? nullptr : running.back();
}

// The window of owner when it is a dialog that is up now, else none: a dialog that has
// gone meanwhile owns nothing.
HWND WindowOf(Dialog* owner) {
    if (owner == nullptr) return nullptr;
    for (Dialog* dialog : running) {
        if (dialog == owner) return owner->GetImpl().window;
    }
    return nullptr;
}

HICON LargeImageOf(const Icon& icon) {
    return icon.IsNull() ? nullptr : icon.GetImpl()->largeImage.Get();
}

// Statics and the progress bar, which take no focus, count as the dialog's background, as
// the dialog itself does.
bool IsBackground(HWND dialog, HWND clicked) {
    if (clicked == dialog) return true;
    return ::GetParent(clicked) == dialog &&
           (::GetWindowLongPtrW(clicked, GWL_STYLE) & WS_TABSTOP) == 0;
}

HICON SmallImageOf(const Icon& icon) {
    if (icon.IsNull()) return nullptr;
    const HICON image = icon.GetImpl()->smallImage.Get();
    return image != nullptr ? image : icon.GetImpl()->largeImage.Get();
}

}  // namespace

bool Dialog::Impl::OnInitDialog(HWND made) {
    window = made;
    if (const HMENU menu = ::GetSystemMenu(window, FALSE))
        systemMenu = std::make_unique<WindowMenu>(
            std::make_unique<WindowMenu::Impl>(WindowMenu::Impl{menu}));
    // Templates place dialogs at the top left; the system would leave them there.
    win32_ui::CentreWindow(window);
    return dialog.OnInitDialog();
}

bool Dialog::Impl::OnMessage(HWND, UINT message, WPARAM wparam, LPARAM lparam, INT_PTR* result) {
    *result = TRUE;
    switch (message) {
        case WM_COMMAND: {
            // Buttons, menus and accelerators; the edit boxes' notifications are no commands.
            const UINT code = HIWORD(wparam);
            if (code != BN_CLICKED && code != 1) return false;
            return dialog.SendCommand(LOWORD(wparam));
        }
        case WM_SYSCOMMAND:
            sysCommandParam = lparam;
            dialog.SendSysCommand(static_cast<unsigned>(wparam));
            sysCommandParam = 0;
            return true;
        case WM_CLOSE:
            // The close box, Alt+F4 and the window menu's Close all come here; in the middle
            // of a transfer, each is input like any other.
            if (!win32_ui::IsDiscardingInput()) dialog.SendCommand(IDCANCEL);
            return true;
        case WM_PAINT:
            dialog.Paint();
            return true;
        case WM_CONTEXTMENU: {
            // A right-click on the background opens the window menu at the pointer; the
            // keyboard's context-menu key and the controls' own menus stay the system's.
            const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            const bool byMouse = !(at.x == -1 && at.y == -1);
            if (!byMouse || systemMenu == nullptr ||
                !IsBackground(window, reinterpret_cast<HWND>(wparam)))
                return false;
            if (!win32_ui::IsDiscardingInput()) win32_ui::PopUpWindowMenu(window, at);
            return true;
        }
        case WM_QUERYDRAGICON:
            dragIcon = dialog.QueryDragIcon();
            if (dragIcon.IsNull()) return false;
            *result = reinterpret_cast<INT_PTR>(LargeImageOf(dragIcon));
            return true;
        case WM_NCDESTROY:
            window = nullptr;
            systemMenu.reset();
            return false;
        default:
            return false;
    }
}

Dialog::Dialog(int templateId, Dialog* parent)
    : templateId_(templateId), impl_(std::make_unique<Impl>(*this)) {
    impl_->owner = parent != nullptr ? parent : DefaultOwner();
}

Dialog::~Dialog() {
    Application* application = Application::Instance();
    if (application != nullptr && application->MainWindow() == this)
        application->SetMainWindow(nullptr);
}

int Dialog::DoModal() {
    win32_ui::RequireCommonControls();
    const HWND owner = WindowOf(impl_->owner);
    running.push_back(this);
    struct Leave {
        ~Leave() { running.pop_back(); }
    } leave;
    return static_cast<int>(win32_ui::RunModalDialog(templateId_, owner, *impl_));
}

void Dialog::EndDialog(int result) {
    if (impl_->window != nullptr) ::EndDialog(impl_->window, result);
}

WindowMenu* Dialog::GetSystemMenu() const { return impl_->systemMenu.get(); }

bool Dialog::IsIconic() const { return impl_->window != nullptr && ::IsIconic(impl_->window); }

void Dialog::SetIcon(const Icon& icon, bool big) {
    (big ? impl_->bigIcon : impl_->smallIcon) = icon;
    if (impl_->window == nullptr) return;
    const HICON image = big ? LargeImageOf(icon) : SmallImageOf(icon);
    SendMessageW(impl_->window, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(image));
}

Rect Dialog::GetClientRect() const {
    RECT client{};
    if (impl_->window != nullptr) ::GetClientRect(impl_->window, &client);
    return Rect{0, 0, client.right, client.bottom};
}

void Dialog::OnSysCommand(unsigned id) {
    if (impl_->window != nullptr)
        DefWindowProcW(impl_->window, WM_SYSCOMMAND, id, impl_->sysCommandParam);
}

void Dialog::OnPaint() {
    if (impl_->window != nullptr) DefWindowProcW(impl_->window, WM_PAINT, 0, 0);
}

Icon Dialog::OnQueryDragIcon() { return impl_->bigIcon; }

void Dialog::EraseIconBackground(PaintContext& context) {
    SendMessageW(impl_->window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context.GetImpl().dc),
                 0);
}

}  // namespace platform
