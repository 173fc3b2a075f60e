// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/edit.h"

#include <string>

#include "platform/win32/ui/dialog_item_impl.h"
#include "platform/win32/ui/wide_text.h"
#include "platform/win32/wide_text.h"

namespace platform {

std::string Edit::Text() const {
    const HWND control = GetImpl().control;
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) return {};
    // The extra character is for the NUL that GetWindowTextW writes. The reported length may
    // exceed the real one, so the count actually copied sets the final size and cuts off the NUL.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return Utf8FromWide(text);
}

void Edit::SetText(const std::string& text) {
    SetWindowTextW(GetImpl().control, win32_ui::Widen(text).c_str());
}

}  // namespace platform
