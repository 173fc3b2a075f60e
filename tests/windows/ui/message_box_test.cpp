// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 half's message box takes only input made after it appeared.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <string>

#include "dialog_windows.h"
#include "input_settled.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "user_input.h"
#include "window_script.h"

namespace {

using windows_ui_test::WindowScript;

// A dialog on the About box's template whose command kShowBox presses Return on the
// keyboard and shows a box before the key has been read.
class BoxAfterAKey : public platform::Dialog {
  public:
    static constexpr unsigned kShowBox = 0x7001;

    explicit BoxAfterAKey(bool owned) : platform::Dialog(100), owned_(owned) {}

    bool keyQueued = false;

  protected:
    const platform::MessageMap& GetMessageMap() const override { return messageMap_; }

  private:
    void OnShowBox() {
        windows_ui_test::PressOnTheKeyboard(VK_RETURN);
        for (int waited = 0; waited < 1000 && !keyQueued; ++waited) {
            keyQueued = HIWORD(GetQueueStatus(QS_KEY)) != 0;
            if (!keyQueued) Sleep(1);
        }
        platform::ShowMessageBox(owned_ ? this : nullptr, "A key typed before this box",
                                 "Brindlecast", platform::MessageIcon::None);
    }

    bool owned_;

    static const platform::MessageMap messageMap_;
};

const platform::MessageMap BoxAfterAKey::messageMap_ = {
    platform::MapCommand(BoxAfterAKey::kShowBox, &BoxAfterAKey::OnShowBox),
};

class MessageBoxInput : public testing::TestWithParam<bool> {};

TEST_P(MessageBoxInput, AKeyQueuedBeforeTheBoxAppearedDoesNotAnswerIt) {
    BoxAfterAKey dialog(GetParam());
    windows_ui_test::InputSettled settled;
    bool boxShown = false;
    bool keyTaken = false;
    bool stillUp = false;
    WindowScript script([&](WindowScript& self) {
        const HWND shown = self.WaitForDialog(L"About Brindlecast");
        if (shown == nullptr) return;
        WindowScript::PostClick(shown, BoxAfterAKey::kShowBox);
        const HWND box = windows_ui_test::WaitForMessageBox(self);
        boxShown = box != nullptr;
        if (box == nullptr) return;
        // The box's own loop has had the key: it answered the box by now if it ever will.
        keyTaken = settled.Wait();
        stillUp = IsWindowVisible(box) != FALSE;
        WindowScript::PostClick(box, IDOK);
        WindowScript::WaitUntil([&] { return !IsWindow(box); });
    });
    dialog.DoModal();

    ASSERT_TRUE(dialog.keyQueued) << "the key never reached the program";
    ASSERT_TRUE(boxShown);
    EXPECT_TRUE(keyTaken);
    EXPECT_TRUE(stillUp);
}

INSTANTIATE_TEST_SUITE_P(OwnedOrNot, MessageBoxInput, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Owned" : "Unowned");
                         });

}  // namespace
