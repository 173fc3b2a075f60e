// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace windows_ui_test {

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);
// The visible top-level windows of thread, topmost first.
std::vector<HWND> VisibleWindowsOf(DWORD thread);

// Drives the windows of the thread that makes it from a thread of its own, while the maker
// runs its modal loops: steps finds windows by what they show and acts on them with messages.
// Every wait is bounded. When steps returns, every window the maker still shows is closed, so
// that its modal loops end and a test never hangs; the destructor waits for that.
class WindowScript {
  public:
    using Steps = std::function<void(WindowScript&)>;

    explicit WindowScript(Steps steps);
    ~WindowScript();
    WindowScript(const WindowScript&) = delete;
    WindowScript& operator=(const WindowScript&) = delete;

    // The first visible top-level window of the maker's for which matches holds, waiting
    // at most limit for one; null when none came.
    HWND WaitForWindow(const std::function<bool(HWND)>& matches,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // A dialog window (a message box, a common dialog or one of the program's) titled title.
    HWND WaitForDialog(const std::wstring& title,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Waits at most limit until done holds; returns done().
    static bool WaitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Sends message to window and returns what it answered, waiting at most five seconds
    // for the maker to handle it (0 then).
    static LRESULT Send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
    // Presses the dialog's button id as the dialog manager would on a click, once the maker
    // looks into its queue again.
    static void PostClick(HWND dialog, int id);

    DWORD Maker() const { return maker_; }

  private:
    void CloseWhatIsLeft() const;

    DWORD maker_;
    std::thread thread_;
};

}  // namespace windows_ui_test
