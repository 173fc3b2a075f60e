// SPDX-License-Identifier: GPL-3.0-or-later
// Go! as the user presses it in the main dialog under the system's dialog manager: the stream
// it sends to a file and to a device on the loopback network, the boxes it shows with their
// owners, and the report of an error that escapes the transfer.
#include <windows.h>
//
#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialog_windows.h"
#include "platform/file_error.h"
#include "platform/sockets_init.h"
#include "platform/ui/application.h"
#include "tests/support/expected_stream.h"
#include "tests/support/quick_settings.h"
#include "tests/support/sample_lines.h"
#include "tests/windows/platform/loopback_device.h"
#include "tests/windows/support/temp_folder.h"
#include "ui/c_download_dlg.h"
#include "user_input.h"
#include "window_script.h"

namespace {

using testing_support::AlteraStream;
using testing_support::FlashStream;
using testing_support::TenFortyCharacterLines;
using testing_support::WithCrLf;
using windows_ui_test::Enabled;
using windows_ui_test::MainWindows;
using windows_ui_test::SeenBox;
using windows_ui_test::SetTextOfControl;
using windows_ui_test::WindowScript;

// The buttons and the bar as a transfer leaves them.
struct AfterTransfer {
    // Each starting value is the opposite of what the tests expect after a good run, so a script
    // that gives up early leaves a result that fails them instead of passing by chance.
    bool ended = false;
    bool doneEnabled = false;
    bool goEnabled = true;
    bool pickEnabled = false;
    int bar = -1;
    // The keyboard still reaches a control that takes it, though the one it was on went grey.
    bool focusOnAnEnabledControl = false;

    // Has to run while the dialog is still up, because every value is read from live windows.
    static AfterTransfer Of(const MainWindows& windows) {
        AfterTransfer after;
        after.ended = true;
        after.doneEnabled = Enabled(windows.done);
        after.goEnabled = Enabled(windows.go);
        after.pickEnabled = Enabled(windows.pick);
        after.bar = static_cast<int>(WindowScript::Send(windows.progress, PBM_GETPOS));
        // Focus left on nothing, outside the dialog or on a greyed control all count as lost: the
        // focused window must be a direct child of the dialog and enabled.
        const HWND focus = windows_ui_test::FocusOf(windows.dialog);
        after.focusOnAnEnabledControl =
            focus != nullptr && GetParent(focus) == windows.dialog && Enabled(focus);
        return after;
    }
};

class MainDialogTransfer : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no dialog is opened without
    // sockets.
    void SetUp() override { ASSERT_TRUE(platform::InitSockets()); }

    // Presses Go! with these texts, waits until Done is enabled again and ends the dialog.
    static AfterTransfer PressGo(CDownloadDlg& dialog, const std::string& file,
                                 const std::string& target) {
        // The script is set up before DoModal because DoModal returns only once the dialog has
        // ended, and it is the script that ends it. The result is filled through the captured
        // reference meanwhile.
        AfterTransfer after;
        WindowScript script([&](WindowScript& self) {
            const HWND shown = windows_ui_test::WaitForMainDialog(self);
            if (shown == nullptr) return;
            const MainWindows windows(shown);
            SetTextOfControl(windows.file, file);
            SetTextOfControl(windows.target, target);
            WindowScript::PostClick(shown, 1002);
            // Waiting for Go! to grey first proves that the transfer has begun. Without this step,
            // a Done button still enabled from before the click would satisfy the next wait at
            // once.
            if (!WindowScript::WaitUntil([&] { return !Enabled(windows.go); })) return;
            if (!WindowScript::WaitUntil([&] { return Enabled(windows.done); })) return;
            // The state is taken before IDOK is posted, since that click ends the dialog and its
            // windows go with it.
            after = AfterTransfer::Of(windows);
            WindowScript::PostClick(shown, IDOK);
        });
        dialog.DoModal();
        return after;
    }

    // What pressing Go! with these texts shows in the box it brings up, and how it leaves
    // the dialog once the box is closed.
    struct BoxOutcome {
        // Tests assert boxShown before anything else: when no box came, the fields below still
        // hold these starting values and say nothing about the dialog.
        bool boxShown = false;
        SeenBox box;
        HWND dialog = nullptr;
        bool dialogDisabledMeanwhile = false;
        bool doneEnabledAfter = true;
        bool goEnabledAfter = true;
    };
    static BoxOutcome PressGoAndCloseTheBox(CDownloadDlg& dialog, const std::string& file,
                                            const std::string& target) {
        BoxOutcome outcome;
        WindowScript script([&](WindowScript& self) {
            const HWND shown = windows_ui_test::WaitForMainDialog(self);
            if (shown == nullptr) return;
            outcome.dialog = shown;
            const MainWindows windows(shown);
            SetTextOfControl(windows.file, file);
            SetTextOfControl(windows.target, target);
            WindowScript::PostClick(shown, 1002);
            const HWND box = windows_ui_test::WaitForMessageBox(self);
            outcome.boxShown = box != nullptr;
            if (box == nullptr) return;
            outcome.box = windows_ui_test::Look(box);
            // Read between the box appearing and its OK click, the only time when the dialog's
            // disabled state can be told from its normal one.
            outcome.dialogDisabledMeanwhile = !Enabled(shown);
            WindowScript::PostClick(box, IDOK);
            // Both conditions matter: the box must be gone and the dialog must take input again
            // before its buttons are worth reading.
            WindowScript::WaitUntil([&] { return !IsWindow(box) && Enabled(shown); });
            // What the procedure does after the box is done by the time it returns.
            Sleep(200);
            outcome.doneEnabledAfter = Enabled(windows.done);
            outcome.goEnabledAfter = Enabled(windows.go);
        });
        dialog.DoModal();
        return outcome;
    }

    // Must stay declared above device, whose initializer writes into this folder; members are
    // initialized in the order of declaration.
    testing_support::TempFolder folder;
    const std::string device = folder.Write("device", "");
};

struct StreamCase {
    const char* name;
    const char* sourceName;
    // Picks the stream the test compares with: AlteraStream when true, FlashStream when false. The
    // dialog itself is told nothing but the file name.
    bool altera;
};

class MainDialogSendsTheFile : public MainDialogTransfer,
                               public testing::WithParamInterface<StreamCase> {};

TEST_P(MainDialogSendsTheFile, ToALocalTargetExactlyAndLeavesDoneEnabledAndGoDisabled) {
    const auto lines = TenFortyCharacterLines();
    const std::string source = folder.Write(GetParam().sourceName, WithCrLf(lines));
    CDownloadDlg dialog(nullptr, testing_support::QuickSettings());
    const AfterTransfer after = PressGo(dialog, source, device + ":");

    ASSERT_TRUE(after.ended);
    const std::string body = WithCrLf(lines);
    // The expected stream is built from the same CRLF text that was written to the source, so a
    // changed line ending would show up as a difference.
    EXPECT_EQ(testing_support::ReadFileBytes(device),
              GetParam().altera ? AlteraStream(body) : FlashStream(body));
    EXPECT_TRUE(after.doneEnabled);
    EXPECT_FALSE(after.goEnabled) << "one transfer per run";
    EXPECT_TRUE(after.pickEnabled);
    EXPECT_EQ(after.bar, 95);
    EXPECT_TRUE(after.focusOnAnEnabledControl);
}

// The capitals row pins that the extension is matched without regard to case. In the last row the
// literal is split after \xbc because a hex escape swallows every hex digit that follows, and the
// b of "bung" is one.
INSTANTIATE_TEST_SUITE_P(Kinds, MainDialogSendsTheFile,
                         testing::Values(StreamCase{"Flash", "main.hex", false},
                                         StreamCase{"Altera", "logic.ttf", true},
                                         StreamCase{"AlteraInCapitals", "LOGIC.TTF", true},
                                         StreamCase{"FlashUnderANameInAnyLanguage",
                                                    "\xc3\xbc"
                                                    "bung-\xce\xa9.hex",
                                                    false}),
                         [](const testing::TestParamInfo<StreamCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MainDialogTransfer, GoSendsTheFileToADeviceOnTheNetworkExactly) {
    const auto lines = TenFortyCharacterLines();
    const std::string source = folder.Write("main.hex", WithCrLf(lines));
    testing_support::LoopbackDevice device;
    // The listener's port travels in the settings, as the target text holds just the address.
    CDownloadDlg dialog(nullptr, testing_support::QuickSettings(device.Port()));
    const AfterTransfer after = PressGo(dialog, source, "127.0.0.1");

    ASSERT_TRUE(after.ended);
    // Received is compared only after the connection has closed; earlier, the last bytes could
    // still be on their way and a correct transfer would look cut short.
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), FlashStream(WithCrLf(lines)));
    EXPECT_TRUE(after.doneEnabled);
    EXPECT_FALSE(after.goEnabled);
    EXPECT_EQ(after.bar, 95);
}

struct BoxCase {
    const char* name;
    const char* sourceName;  // nullptr: the File box stays empty
    // Compared character for character, so the newline that ends the "NoExtension" text is part of
    // the expectation.
    const char* text;
    // True expects the main dialog as the box's owner, false expects no owner at all.
    bool owned;
};

class MainDialogBoxes : public MainDialogTransfer, public testing::WithParamInterface<BoxCase> {};

TEST_P(MainDialogBoxes, ShowTheProceduresTextCaptionedBrindlecastAndOwnedAsItSays) {
    // A null sourceName creates no file and types an empty name; otherwise a real file is written,
    // so that its name is the only thing wrong with it.
    const std::string source = GetParam().sourceName != nullptr
                                   ? folder.Write(GetParam().sourceName, "S9030000FC\r\n")
                                   : std::string();
    CDownloadDlg dialog(nullptr, testing_support::QuickSettings());
    const BoxOutcome outcome = PressGoAndCloseTheBox(dialog, source, device + ":");

    ASSERT_TRUE(outcome.boxShown);
    EXPECT_EQ(outcome.box.caption, "Brindlecast");
    EXPECT_EQ(outcome.box.text, GetParam().text);
    EXPECT_EQ(outcome.box.owner, GetParam().owned ? outcome.dialog : nullptr);
    EXPECT_FALSE(outcome.box.hasIcon);
    EXPECT_TRUE(outcome.box.okOnly);
    // This holds for the unowned box too, although Windows by itself disables only a message box's
    // owner.
    EXPECT_TRUE(outcome.dialogDisabledMeanwhile) << "the dialog takes no input under any box";
    // A refused file name still ends with Done enabled and Go! disabled, as after a completed
    // transfer. An error that escapes the transfer leaves both disabled.
    EXPECT_TRUE(outcome.doneEnabledAfter);
    EXPECT_FALSE(outcome.goEnabledAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MainDialogBoxes,
    testing::Values(BoxCase{"NoFileName", nullptr, "Must provide a file name", false},
                    BoxCase{"NoExtension", "main", "File Has no extension?\n", true}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(MainDialogTransfer, AnErrorThatEscapesTheTransferIsReportedAndLeavesBothButtonsDisabled) {
    const std::string source = folder.Write("main.hex", "S9030000FC\r\n");
    // The parent folder is not created, so opening this path fails in the system and not in the
    // dialog's own checks of the file name.
    const std::string missing = folder.File("no-such-folder\\device");
    // What the system says of this very path, as the report must show it.
    const HANDLE opened = CreateFileW(testing_support::Wide(missing).c_str(), GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_EQ(opened, INVALID_HANDLE_VALUE);
    const std::string expected =
        platform::FileError::FromSystemError(static_cast<int>(GetLastError()), missing)
            .Description();

    CDownloadDlg dialog(nullptr, testing_support::QuickSettings());
    // The expected text was made from the path without the colon, so the test also pins that the
    // colon is left out of the report.
    const BoxOutcome outcome = PressGoAndCloseTheBox(dialog, source, missing + ":");

    ASSERT_TRUE(outcome.boxShown);
    EXPECT_EQ(outcome.box.caption, platform::ApplicationTitle());
    EXPECT_EQ(outcome.box.text, expected);
    EXPECT_EQ(outcome.box.owner, outcome.dialog);
    EXPECT_TRUE(outcome.box.hasIcon) << "a warning";
    EXPECT_TRUE(outcome.box.okOnly);
    EXPECT_FALSE(outcome.doneEnabledAfter);
    EXPECT_FALSE(outcome.goEnabledAfter);
}

}  // namespace
