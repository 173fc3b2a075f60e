// SPDX-License-Identifier: GPL-3.0-or-later
// Pick File as the user meets it: the system's file-open dialog, owned by the main dialog,
// with its three filters, and what it puts into the File box.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_windows.h"
#include "tests/windows/support/temp_folder.h"
#include "ui/c_download_dlg.h"
#include "window_script.h"

namespace {

using windows_ui_test::MainWindows;
using windows_ui_test::TextOfControl;
using windows_ui_test::WindowScript;

// The common dialog's own controls: the list of file types, the name box and the read-only
// check box.
constexpr int kFileTypes = 0x470;
constexpr int kFileName = 0x47c;
constexpr int kReadOnly = 0x410;

// The owner ties the dialog to this test's main dialog, and the list of file types tells it from a
// message box, which has the same class and may have the same owner.
bool IsFileDialogOver(HWND window, HWND owner) {
    return windows_ui_test::ClassOf(window) == L"#32770" && GetWindow(window, GW_OWNER) == owner &&
           GetDlgItem(window, kFileTypes) != nullptr;
}

// What the file-open dialog showed.
struct SeenPicker {
    // The starting values are ones the tests reject, so a picker that was never looked at cannot
    // pass for a good one.
    bool shown = false;
    std::vector<std::string> fileTypes;
    int selectedType = -1;
    bool readOnlyShown = true;
    std::string name;
};

SeenPicker LookAtPicker(HWND picker) {
    SeenPicker seen;
    seen.shown = true;
    const HWND types = GetDlgItem(picker, kFileTypes);
    // The entries are read by index in the order the list shows them, so fileTypes[0] is the one
    // that selectedType 0 refers to.
    const int count = static_cast<int>(WindowScript::Send(types, CB_GETCOUNT));
    for (int index = 0; index < count; ++index) {
        wchar_t text[256] = {};
        WindowScript::Send(types, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        seen.fileTypes.push_back(windows_ui_test::Utf8(text));
    }
    seen.selectedType = static_cast<int>(WindowScript::Send(types, CB_GETCURSEL));
    const HWND readOnly = GetDlgItem(picker, kReadOnly);
    // A picker without the check box counts the same as one that hides it: the user sees none
    // either way.
    seen.readOnlyShown = readOnly != nullptr && IsWindowVisible(readOnly);
    seen.name = TextOfControl(GetDlgItem(picker, kFileName));
    return seen;
}

// How the user answers the picker.
enum class Answer { Cancel, ChooseByName, ChooseMissing };

struct PickOutcome {
    SeenPicker picker;
    bool missingRefused = false;  // a box said so and the picker stayed up
    std::string fileBoxAfter;
};

// Runs the main dialog modally while the script plays the user, and returns what the script noted.
// When a window does not come the script leaves early, and the outcome keeps its starting values
// from that point on, which is why the tests first assert that the picker was shown.
PickOutcome Pick(const std::string& fileBoxBefore, Answer answer, const std::string& name = {}) {
    PickOutcome outcome;
    CDownloadDlg dialog;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = windows_ui_test::WaitForMainDialog(self);
        if (shown == nullptr) return;
        const MainWindows windows(shown);
        windows_ui_test::SetTextOfControl(windows.file, fileBoxBefore);
        // 1004 is the Pick File button. The click is posted because its handler stays inside the
        // picker's own modal loop, and the script must go on meanwhile to answer it.
        WindowScript::PostClick(shown, 1004);
        const HWND picker =
            self.WaitForWindow([&](HWND window) { return IsFileDialogOver(window, shown); });
        if (picker == nullptr) return;
        outcome.picker = LookAtPicker(picker);
        if (answer != Answer::Cancel) {
            // The name box takes a full path as well as a bare name, so the picker's current
            // folder does not matter.
            windows_ui_test::SetTextOfControl(GetDlgItem(picker, kFileName), name);
            WindowScript::PostClick(picker, IDOK);
        }
        // The picker answers a name without a file with a message box of its own. Looking for one
        // owned by the picker keeps a box raised by the main dialog from being taken for it.
        if (answer == Answer::ChooseMissing) {
            const HWND box = self.WaitForWindow([&](HWND window) {
                return windows_ui_test::IsMessageBox(window) &&
                       GetWindow(window, GW_OWNER) == picker;
            });
            if (box != nullptr) {
                WindowScript::PostClick(box, IDOK);
                WindowScript::WaitUntil([&] { return !IsWindow(box); });
                // Looked at only after the box has gone: the refusal counts only if the picker is
                // still there for another try.
                outcome.missingRefused = IsWindowVisible(picker) != FALSE;
            }
        }
        // Choosing an existing file has already ended the picker with OK. The other two answers
        // still need Cancel: Cancel itself, which has pressed nothing yet, and ChooseMissing,
        // whose OK was refused.
        if (answer != Answer::ChooseByName) WindowScript::PostClick(picker, IDCANCEL);
        // The File box is read after the picker's window is gone, since the chosen path cannot be
        // expected there while the picker is still open.
        WindowScript::WaitUntil([&] { return !IsWindow(picker); });
        outcome.fileBoxAfter = TextOfControl(windows.file);
    });
    dialog.DoModal();
    return outcome;
}

class FilePicker : public testing::Test {
  protected:
    // GoogleTest makes a new fixture for each test, so two tests can both write earlier.hex
    // without meeting each other's file, and the folder goes when the test ends.
    testing_support::TempFolder folder;
};

TEST_F(FilePicker, OffersTheThreeFiltersFirstSelectedWithoutTheReadOnlyBoxAndCancelKeepsTheBox) {
    const std::string before = folder.Write("earlier.hex", "S9030000FC\r\n");
    const PickOutcome outcome = Pick(before, Answer::Cancel);

    ASSERT_TRUE(outcome.picker.shown) << "the picker is owned by the main dialog";
    EXPECT_EQ(outcome.picker.fileTypes,
              (std::vector<std::string>{"Flash Files (*.hex)", "Altera Files (*.ttf)",
                                        "All Files (*.*)"}));
    EXPECT_EQ(outcome.picker.selectedType, 0);
    EXPECT_FALSE(outcome.picker.readOnlyShown);
    // The File box holds the full path, while the picker shows the last part alone as the name and
    // takes the rest as its folder.
    EXPECT_EQ(outcome.picker.name, "earlier.hex") << "it starts from the File box";
    EXPECT_EQ(outcome.fileBoxAfter, before);
}

// The name's literal is split after its second byte because the b that follows is a hex digit and
// would otherwise be read as part of the escape.
TEST_F(FilePicker, PutsTheChosenFilesFullPathIntoTheFileBox) {
    // A name in several scripts, which must come back exactly.
    const std::string chosen = folder.Write(
        "\xc3\xbc"
        "bung-\xce\xa9-\xe6\x97\xa5.ttf",
        "x\r\n");
    const PickOutcome outcome = Pick("", Answer::ChooseByName, chosen);

    ASSERT_TRUE(outcome.picker.shown);
    EXPECT_EQ(outcome.fileBoxAfter, chosen);
}

TEST_F(FilePicker, RefusesANameThatNoFileHasAndLeavesTheBoxAsItWas) {
    const std::string before = folder.Write("earlier.hex", "S9030000FC\r\n");
    // File only builds the path and writes nothing, so no file of this name exists in the fresh
    // folder.
    const PickOutcome outcome = Pick(before, Answer::ChooseMissing, folder.File("missing.hex"));

    ASSERT_TRUE(outcome.picker.shown);
    EXPECT_TRUE(outcome.missingRefused);
    EXPECT_EQ(outcome.fileBoxAfter, before);
}

}  // namespace
