#include "platform/win32/ui/open_file_dialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/win32/ui/file_filter_text.h"
#include "platform/win32/ui/wide_text.h"

namespace platform::win32_ui {

namespace {

// Room for the longest path the system's wide functions take.
constexpr size_t kPathRoom = 32768;

struct Outcome {
    bool chosen;
    DWORD error;  // the common dialog's, when nothing was chosen; 0 for a cancel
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
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR;
    if (GetOpenFileNameW(&dialog)) return {true, 0};
    return {false, CommDlgExtendedError()};
}

}  // namespace

std::optional<std::string> ChooseFileToOpen(HWND owner, const std::string& initialFileName,
                                            const std::string& filter) {
    const std::wstring systemFilter = SystemFileFilter(filter);
    std::vector<wchar_t> path;
    Outcome outcome = Run(owner, Widen(initialFileName), systemFilter, path);
    // A box holding a name the dialog cannot start from must not keep the user from picking
    // another file: start again from the current folder.
    if (!outcome.chosen && outcome.error == FNERR_INVALIDFILENAME && !initialFileName.empty())
        outcome = Run(owner, std::wstring(), systemFilter, path);
    if (outcome.chosen) return Narrow(path.data());
    if (outcome.error == 0) return std::nullopt;
    throw std::runtime_error("The file dialog could not be shown (common dialog error " +
                             std::to_string(outcome.error) + ").");
}

}  // namespace platform::win32_ui
