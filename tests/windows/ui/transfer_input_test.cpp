// SPDX-License-Identifier: GPL-3.0-or-later
// Input that reaches the program while a transfer holds its thread is dropped, not held back:
// nothing of it happens after the transfer either.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_windows.h"
#include "input_settled.h"
#include "platform/sockets_init.h"
#include "tests/support/expected_stream.h"
#include "tests/support/quick_settings.h"
#include "tests/windows/platform/loopback_device.h"
#include "tests/windows/support/temp_folder.h"
#include "ui/c_download_dlg.h"
#include "user_input.h"
#include "window_script.h"

namespace {

using windows_ui_test::Enabled;
using windows_ui_test::InputSettled;
using windows_ui_test::MainWindows;
using windows_ui_test::PostKey;
using windows_ui_test::PostMouseClick;
using windows_ui_test::PressOnTheKeyboard;
using windows_ui_test::WindowScript;

// A device that takes nothing until the test lets it, so that the transfer is in progress for
// as long as the test gives input; the source below is more than the sockets' buffers hold.
testing_support::LoopbackDevice::Options HeldDevice() {
    testing_support::LoopbackDevice::Options held;
    held.receiveBuffer = 4096;
    held.heldUntilReleased = true;
    return held;
}

// Quick waits, except that a device the test holds does not count as stalled.
engine::TransferSettings SettingsFor(const testing_support::LoopbackDevice& device) {
    engine::TransferSettings settings = testing_support::QuickSettings(device.Port());
    settings.limits.sendStallTimeout = std::chrono::seconds(60);
    return settings;
}

bool Sending(const MainWindows& windows) { return !Enabled(windows.go) && !Enabled(windows.done); }

// Where keys go now: the focus, or the dialog itself when no control has it.
HWND Focus(HWND dialog) {
    const HWND focus = windows_ui_test::FocusOf(dialog);
    return focus != nullptr ? focus : dialog;
}

struct InputCase {
    const char* name;
    void (*give)(const MainWindows& windows);
};

class InputDuringATransfer : public testing::TestWithParam<InputCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::InitSockets()); }

    testing_support::TempFolder folder;
};

TEST_P(InputDuringATransfer, IsDroppedAndDoesNothingAfterIt) {
    testing_support::LoopbackDevice device(HeldDevice());
    const std::string body =
        testing_support::WithCrLf(std::vector<std::string>(600, "S1" + std::string(998, 'F')));
    const std::string source = folder.Write("main.hex", body);
    CDownloadDlg dialog(nullptr, SettingsFor(device));
    InputSettled settled;

    bool givenWhileSending = false;
    bool inputTakenWhileSending = false;
    bool sendingAfterwards = false;
    bool settledAfterwards = false;
    bool ended = false;
    bool doneAfter = false;
    std::vector<HWND> windowsAfter;
    std::string targetAfter;
    HWND shownDialog = nullptr;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        shownDialog = shown;
        const MainWindows windows(shown);
        windows_ui_test::SetTextOfControl(windows.file, source);
        windows_ui_test::SetTextOfControl(windows.target, "127.0.0.1");
        WindowScript::PostClick(shown, 1002);
        givenWhileSending = WindowScript::WaitUntil([&] { return Sending(windows); });
        if (!givenWhileSending) {
            device.Release();
            return;
        }
        GetParam().give(windows);
        // The transfer's waits see the input before it ends.
        inputTakenWhileSending = settled.Wait();
        sendingAfterwards = Sending(windows);
        device.Release();
        ended = WindowScript::WaitUntil([&] { return Enabled(windows.done); },
                                        std::chrono::seconds(30));
        doneAfter = Enabled(windows.done);
        // Whatever input was held back until now has been handled: a file dialog that a
        // click let through would be up.
        settledAfterwards = settled.Wait();
        windowsAfter = windows_ui_test::VisibleWindowsOf(self.Maker());
        targetAfter = windows_ui_test::TextOfControl(windows.target);
    });
    dialog.DoModal();

    EXPECT_TRUE(givenWhileSending) << "the transfer did not start";
    EXPECT_TRUE(inputTakenWhileSending) << "the transfer's waits left the input queued";
    EXPECT_TRUE(sendingAfterwards) << "the transfer ended before its waits saw the input";
    EXPECT_TRUE(settledAfterwards);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(doneAfter) << "the transfer ended well";
    EXPECT_EQ(windowsAfter, std::vector<HWND>{shownDialog})
        << "the dialog stayed open and nothing opened over it";
    EXPECT_EQ(targetAfter, "127.0.0.1");
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), testing_support::FlashStream(body));
}

INSTANTIATE_TEST_SUITE_P(
    KeysClicksAndCloseRequests, InputDuringATransfer,
    testing::Values(
        InputCase{"ClickOnDone", [](const MainWindows& w) { PostMouseClick(w.done); }},
        InputCase{"ClickOnPickFile", [](const MainWindows& w) { PostMouseClick(w.pick); }},
        InputCase{"Enter", [](const MainWindows& w) { PostKey(Focus(w.dialog), VK_RETURN); }},
        InputCase{"Escape", [](const MainWindows& w) { PostKey(Focus(w.dialog), VK_ESCAPE); }},
        InputCase{"EscapeOnTheKeyboard", [](const MainWindows&) { PressOnTheKeyboard(VK_ESCAPE); }},
        InputCase{"TypingIntoTheTargetBox",
                  [](const MainWindows& w) {
                      PostMessageW(w.target, WM_CHAR, L'x', 1);
                      PostMessageW(w.target, WM_CHAR, L'y', 1);
                  }},
        InputCase{"WindowMenuClose",
                  [](const MainWindows& w) { PostMessageW(w.dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        // As another program asks a window to close: sent, and so handled even while waiting.
        InputCase{"CloseSentFromElsewhere",
                  [](const MainWindows& w) { WindowScript::Send(w.dialog, WM_CLOSE); }}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

}  // namespace
