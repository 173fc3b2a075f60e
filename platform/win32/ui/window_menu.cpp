// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/window_menu.h"

#include <stdexcept>
#include <string>

#include "platform/win32/ui/wide_text.h"
#include "platform/win32/ui/window_menu_impl.h"

namespace platform {

namespace {

// Turns a failed append into an exception carrying the system's error code, so callers need no
// check.
void Append(HMENU menu, UINT flags, unsigned id, const wchar_t* text) {
    if (!AppendMenuW(menu, flags, id, text)) {
        throw std::runtime_error("the window menu could not be extended (system error " +
                                 std::to_string(GetLastError()) + ")");
    }
}

}  // namespace

WindowMenu::WindowMenu(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Frees only the Impl; the menu itself belongs to the window and is not destroyed.
WindowMenu::~WindowMenu() = default;

void WindowMenu::AppendSeparator() { Append(impl_->menu, MF_SEPARATOR, 0, nullptr); }

// The widened text is a temporary that lives until Append returns.
void WindowMenu::AppendItem(unsigned id, const std::string& text) {
    Append(impl_->menu, MF_STRING, id, win32_ui::Widen(text).c_str());
}

}  // namespace platform
