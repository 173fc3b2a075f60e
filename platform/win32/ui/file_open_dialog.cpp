// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/file_open_dialog.h"

#include <windows.h>
//
#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/command_ids.h"
#include "platform/ui/dialog.h"
#include "platform/win32/ui/dialog_impl.h"
#include "platform/win32/ui/file_filter_text.h"
#include "platform/win32/ui/wide_text.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

// Room for the longest path the system's wide functions take.
constexpr size_t kPathRoom = 32768;

// GetOpenFileNameW's outcome: whether a file was chosen, and when not, the common dialog's
// error, 0 for a cancel.
struct Outcome {
    bool chosen;
    DWORD error;
};

Outcome Run(HWND owner, const std::wstring& initialFileName, const std::wstring& filter,
            std::vector<wchar_t>& path) {
    path.assign(kPathRoom, L'\0');
    initialFileName.copy(path.data(), std::min(initialFileName.size(), kPathRoom - 1));

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    // The program's working folder stays where it was started: a target typed as a relative
    // path means the same file after a pick as before it.
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetOpenFileNameW(&dialog)) return {true, 0};
    return {false, CommDlgExtendedError()};
}

}  // namespace

struct FileOpenDialog::Impl {
    Dialog* owner;
    std::string initialFileName;
    std::wstring filter;
    std::string chosen;
};

FileOpenDialog::FileOpenDialog(Dialog* owner, const std::string& initialFileName,
                               const std::string& filter)
    : impl_(std::make_unique<Impl>(
          Impl{owner, initialFileName, win32_ui::SystemFileFilter(filter), {}})) {}

FileOpenDialog::~FileOpenDialog() = default;

int FileOpenDialog::DoModal() {
    const HWND owner = impl_->owner != nullptr ? impl_->owner->GetImpl().window : nullptr;
    std::vector<wchar_t> path;
    Outcome outcome = Run(owner, win32_ui::Widen(impl_->initialFileName), impl_->filter, path);
    // A box holding a name the dialog cannot start from must not keep the user from picking
    // another file: start again from the current folder.
    if (!outcome.chosen && outcome.error == FNERR_INVALIDFILENAME &&
        !impl_->initialFileName.empty())
        outcome = Run(owner, std::wstring(), impl_->filter, path);
    if (outcome.chosen) {
        impl_->chosen = Utf8FromWide(path.data());
        return static_cast<int>(IDOK);
    }
    if (outcome.error == 0) return static_cast<int>(IDCANCEL);
    throw std::runtime_error("The file dialog could not be shown (common dialog error " +
                             std::to_string(outcome.error) + ").");
}

std::string FileOpenDialog::PathName() const { return impl_->chosen; }

}  // namespace platform
