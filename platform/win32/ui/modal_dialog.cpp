#include "platform/win32/ui/modal_dialog.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/win32/ui/error_report.h"

namespace platform::win32_ui {

namespace {

// One modal run, kept with its window.
struct ModalRun {
    DialogProcedure& procedure;
    std::exception_ptr initFailure;
};

ModalRun* RunOf(HWND window) {
    return reinterpret_cast<ModalRun*>(GetWindowLongPtrW(window, DWLP_USER));
}

// A dialog that could not be initialised is ended at once, and the run raises why.
INT_PTR InitDialog(HWND window, ModalRun& run) {
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&run));
    try {
        return run.procedure.OnInitDialog(window) ? TRUE : FALSE;
    } catch (...) {
        run.initFailure = std::current_exception();
        EndDialog(window, -1);
        return FALSE;
    }
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) return InitDialog(window, *reinterpret_cast<ModalRun*>(lparam));
    ModalRun* run = RunOf(window);
    if (run == nullptr || run->initFailure) return FALSE;
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, DWLP_USER, 0);
    try {
        INT_PTR result = 0;
        return run->procedure.OnMessage(window, message, wparam, lparam, &result) ? result : FALSE;
    } catch (...) {
        ReportCurrentException(window);
        return FALSE;
    }
}

}  // namespace

INT_PTR RunModalDialog(int templateId, HWND owner, DialogProcedure& procedure) {
    ModalRun run{procedure, nullptr};
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner,
                        DialogProc, reinterpret_cast<LPARAM>(&run));
    if (run.initFailure) std::rethrow_exception(run.initFailure);
    if (result == -1) {
        throw std::runtime_error("Dialog " + std::to_string(templateId) +
                                 " could not be shown (system error " +
                                 std::to_string(GetLastError()) + ").");
    }
    return result;
}

}  // namespace platform::win32_ui
