// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_script.h"

#include "platform/win32/ui/wide_text.h"
#include "platform/win32/wide_text.h"

namespace windows_ui_test {

namespace {

// Runs a test's steps on a second thread while the thread that made the script sits in its modal
// loops. The steps find that thread's visible windows by polling and act on them with sent or
// posted messages. Once they return, the same polling cancels whatever is still open, so that the
// modal loops can end and the destructor can join the thread.
constexpr auto kPoll = std::chrono::milliseconds(20);
// What is left open after the steps gets this long to close.
constexpr auto kClosingLimit = std::chrono::seconds(10);

BOOL CALLBACK CollectVisible(HWND window, LPARAM found) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

}  // namespace

std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t text[2048] = {};
    DWORD_PTR copied = 0;
    // The timeout keeps a busy window from blocking the script; copied then stays 0 and the result
    // is empty. Text beyond 2047 characters is cut off.
    SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000,
                        &copied);
    return std::wstring(text, copied);
}

std::string Utf8(const std::wstring& text) { return platform::Utf8FromWide(text); }

std::wstring Wide(const std::string& text) { return platform::win32_ui::Widen(text); }

std::vector<HWND> VisibleWindowsOf(DWORD thread) {
    std::vector<HWND> found;
    EnumThreadWindows(thread, CollectVisible, reinterpret_cast<LPARAM>(&found));
    return found;
}

WindowScript::WindowScript(Steps steps) : maker_(GetCurrentThreadId()) {
    // Started in the body, after maker_ is set, because the steps may use maker_ at once.
    thread_ = std::thread([this, steps = std::move(steps)] {
        steps(*this);
        CloseWhatIsLeft();
    });
}

WindowScript::~WindowScript() { thread_.join(); }

HWND WindowScript::WaitForWindow(const std::function<bool(HWND)>& matches,
                                 std::chrono::milliseconds limit) const {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            // The windows are listed afresh on each poll, since they come and go while the script
            // waits.
            for (HWND window : VisibleWindowsOf(maker_)) {
                if (matches(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        limit);
    return found;
}

HWND WindowScript::WaitForDialog(const std::wstring& title, std::chrono::milliseconds limit) const {
    return WaitForWindow(
        [&](HWND window) { return ClassOf(window) == L"#32770" && TextOf(window) == title; },
        limit);
}

bool WindowScript::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so a limit of 0 still looks once: done() runs,
    // and if it is false the deadline has already passed and the result is false.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

LRESULT WindowScript::Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR result = 0;
    // A timeout gives the same 0 that a handled message may answer, so callers cannot tell the two
    // apart.
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, 5000, &result)) return 0;
    return static_cast<LRESULT>(result);
}

void WindowScript::PostClick(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Each window is cancelled as Esc would cancel it; a box with OK alone takes that as OK.
void WindowScript::CloseWhatIsLeft() const {
    WaitUntil(
        [&] {
            const std::vector<HWND> open = VisibleWindowsOf(maker_);
            for (HWND window : open) {
                // A window disabled by a modal box above it is passed over. Closing the box
                // enables its owner again, and a later poll then cancels the owner.
                if (IsWindowEnabled(window)) PostClick(window, IDCANCEL);
            }
            return open.empty();
        },
        kClosingLimit);
}

}  // namespace windows_ui_test
