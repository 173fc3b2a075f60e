// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/ui/modal_dialog.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace platform::win32_ui {

namespace {

// One modal run, kept with its window.
struct ModalRun {
    DialogProcedure& procedure;
    std::exception_ptr failure;
};

ModalRun* RunOf(HWND window) {
    return reinterpret_cast<ModalRun*>(GetWindowLongPtrW(window, DWLP_USER));
}

// Nothing may unwind through the system's dialog manager: the run ends at once instead, and
// raises what went wrong once the system has returned.
INT_PTR Fail(HWND window, ModalRun& run) {
    if (!run.failure) run.failure = std::current_exception();
    EndDialog(window, -1);
    return FALSE;
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    ModalRun* run = nullptr;
    if (message == WM_INITDIALOG) {
        run = reinterpret_cast<ModalRun*>(lparam);
        SetWindowLongPtrW(window, DWLP_USER, lparam);
    } else {
        run = RunOf(window);
    }
    // Messages that come before WM_INITDIALOG, or after a failure, get the default.
    if (run == nullptr || run->failure) return FALSE;
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, DWLP_USER, 0);
    try {
        if (message == WM_INITDIALOG) return run->procedure.OnInitDialog(window) ? TRUE : FALSE;
        INT_PTR result = 0;
        return run->procedure.OnMessage(window, message, wparam, lparam, &result) ? result : FALSE;
    } catch (...) {
        return Fail(window, *run);
    }
}

}  // namespace

INT_PTR RunModalDialog(int templateId, HWND owner, DialogProcedure& procedure) {
    ModalRun run{procedure, nullptr};
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId),
                                           owner, DialogProc, reinterpret_cast<LPARAM>(&run));
    if (run.failure) std::rethrow_exception(run.failure);
    if (result == -1) {
        throw std::runtime_error("Dialog " + std::to_string(templateId) +
                                 " could not be shown (system error " +
                                 std::to_string(GetLastError()) + ").");
    }
    return result;
}

}  // namespace platform::win32_ui
