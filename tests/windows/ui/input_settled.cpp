// SPDX-License-Identifier: GPL-3.0-or-later
#include "input_settled.h"

#include <stdexcept>

#include "window_script.h"

namespace windows_ui_test {

namespace {

constexpr wchar_t kClass[] = L"BrindlecastTestInputSettled";
constexpr UINT_PTR kTimer = 1;

// The messages that carry user input, mouse and keyboard, in the window and on its frame,
// and the window menu's commands.
constexpr UINT kInputRanges[][2] = {
    {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
    {WM_KEYFIRST, WM_KEYLAST},
    {WM_MOUSEFIRST, WM_MOUSELAST},
    {WM_SYSCOMMAND, WM_SYSCOMMAND},
};

bool InputQueued() {
    MSG message;
    for (const auto& range : kInputRanges) {
        if (PeekMessageW(&message, nullptr, range[0], range[1], PM_NOREMOVE | PM_NOYIELD))
            return true;
    }
    return false;
}

}  // namespace

InputSettled::InputSettled() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &InputSettled::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
    if (window_ == nullptr) throw std::runtime_error("CreateWindowExW failed");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(window_, kTimer, USER_TIMER_MINIMUM, nullptr);
}

InputSettled::~InputSettled() {
    KillTimer(window_, kTimer);
    DestroyWindow(window_);
}

bool InputSettled::Wait(std::chrono::milliseconds limit) {
    const unsigned asked = ++asked_;
    return WindowScript::WaitUntil([&] { return answered_ >= asked; }, limit);
}

// The question is read before the queue is looked at, so that input queued before it was
// asked is in the queue when it is looked at.
void InputSettled::Check() {
    const unsigned asked = asked_;
    if (answered_ < asked && !InputQueued()) answered_ = asked;
}

LRESULT CALLBACK InputSettled::Procedure(HWND window, UINT message, WPARAM wparam,
                                         LPARAM lparam) {
    if (message == WM_TIMER && wparam == kTimer) {
        if (auto* self = reinterpret_cast<InputSettled*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->Check();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace windows_ui_test
