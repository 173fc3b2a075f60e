// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/support/loopback_receiver.h"
#include "tests/support/silent_listener.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/main_dialog_controls.h"
#include "tests/ui/modal_script.h"
#include "tests/ui/window_system_input.h"

namespace {

using ui_testing::WindowOf;

using testing_support::LoopbackReceiver;
using testing_support::SilentListener;
using testing_support::TempDir;
using ui_testing::Click;
using ui_testing::MainControls;
using ui_testing::ModalScript;

// How long after the timer is set the input is given. It has to be shorter than the slow transfer
// and than the 500 ms timeouts below, or the input would arrive after the sending is over.
constexpr auto kIntoTheTransfer = std::chrono::milliseconds(100);

// Whether the dialog is in the middle of a transfer: both buttons grey and no box over it.
bool Sending(const CDownloadDlg& dialog, const MainControls& controls) {
    // Grey buttons alone are not enough: a message box over the dialog would be the active modal
    // widget in its place, and the answer is then false.
    return !controls.go->isEnabled() && !controls.done->isEnabled() &&
           QApplication::activeModalWidget() == &WindowOf(dialog);
}

// A device that takes a few kilobytes at a time, so that a few hundred kilobytes take it
// well over a second.
LoopbackReceiver::Options SlowReader() {
    LoopbackReceiver::Options slow;
    slow.receiveBuffer = 4096;
    slow.readDelay = std::chrono::milliseconds(5);
    return slow;
}

// Each line is 1000 characters plus CR LF, so 300 lines make 300,600 bytes.
std::string Source(const TempDir& dir, int lines) {
    return dir.Write("main.hex", ui_testing::WithCrLf(std::vector<std::string>(
                                     static_cast<size_t>(lines), std::string(1000, 'F'))));
}

// One kind of input. give runs from a timer during the transfer and only queues events, so their
// effect, if they have one, comes after it has returned.
struct InputCase {
    const char* name;
    std::function<void(CDownloadDlg&, const MainControls&)> give;
};

class InputDuringATransfer : public testing::TestWithParam<InputCase> {
  protected:
    TempDir dir;
};

// Queues one input while the sending runs, then looks at the dialog once the transfer is over. The
// dialog must still be open, with no other window and no menu over it.
TEST_P(InputDuringATransfer, IsDroppedAndDoesNothingAfterIt) {
    LoopbackReceiver receiver(SlowReader());
    engine::TransferSettings settings = ui_testing::QuickSettings();
    settings.port = receiver.Port();
    CDownloadDlg dialog(nullptr, settings);
    const std::string source = Source(dir, 300);

    bool givenWhileSending = false;
    bool doneAfter = false;
    bool openAfter = false;
    QWidget* modalAfter = nullptr;
    QWidget* popupAfter = nullptr;
    ModalScript script(std::chrono::seconds(10));
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        controls.file->setText(QString::fromStdString(source));
        controls.target->setText("127.0.0.1");
        // Set before the click, because Click() returns only when the transfer has ended. The
        // timer can therefore fire only from events processed during the sending. The dialog's
        // window is the context object, so the timer is dropped if that window is destroyed.
        QTimer::singleShot(kIntoTheTransfer, &WindowOf(*shown), [&] {
            givenWhileSending = Sending(*shown, controls);
            GetParam().give(*shown, controls);
        });
        Click(controls.go);
        doneAfter = controls.done->isEnabled();
        // Lets the event loop run, so that input which was merely held back during the transfer
        // takes effect before the state is read.
        QTest::qWait(100);
        openAfter = WindowOf(*shown).isVisible();
        modalAfter = QApplication::activeModalWidget();
        popupAfter = QApplication::activePopupWidget();
        // An open menu would take the Escape meant for the dialog.
        if (popupAfter != nullptr) popupAfter->close();
        // Skipped when the input has already closed the dialog.
        if (openAfter) QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();

    // Without this the test could pass with input that came too late to meet a transfer.
    EXPECT_TRUE(givenWhileSending) << "the transfer ended before the input was given";
    EXPECT_TRUE(doneAfter) << "the transfer ended well";
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(modalAfter, &WindowOf(dialog)) << "no window opened after the transfer";
    EXPECT_EQ(popupAfter, nullptr) << "no menu opened after the transfer";
}

INSTANTIATE_TEST_SUITE_P(
    KeysClicksAndCloseRequests, InputDuringATransfer,
    testing::Values(
        InputCase{"ClickOnDone",
                  [](CDownloadDlg&, const MainControls& controls) {
                      // Done is grey during the sending, so this click would matter if it were
                      // handled later, when the button is enabled again.
                      ui_testing::QueueClick(controls.done, controls.done->rect().center());
                  }},
        InputCase{"ClickOnPickFile",
                  [](CDownloadDlg&, const MainControls& controls) {
                      ui_testing::QueueClick(controls.pick, controls.pick->rect().center());
                  }},
        InputCase{"RightClickOnTheBackground",
                  [](CDownloadDlg& dialog, const MainControls&) {
                      const QPoint background(3, 3);
                      // The point must hit no control, or the click would not reach the
                      // background. A failure here leaves only this lambda, with nothing queued.
                      ASSERT_EQ(WindowOf(dialog).childAt(background), nullptr);
                      ui_testing::QueueClick(&WindowOf(dialog), background, Qt::RightButton);
                  }},
        InputCase{"Enter",
                  [](CDownloadDlg&, const MainControls&) { ui_testing::QueueKey(Qt::Key_Return); }},
        InputCase{"Escape",
                  [](CDownloadDlg&, const MainControls&) { ui_testing::QueueKey(Qt::Key_Escape); }},
        InputCase{"CloseButton",
                  [](CDownloadDlg& dialog, const MainControls&) {
                      ui_testing::QueueCloseRequest(&WindowOf(dialog));
                  }}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// Presses Return on every message box just before it appears: a key the user typed a moment
// too early, still queued when the box comes up.
class ReturnAsBoxesAppear : public QObject {
  public:
    // A filter on the application object sees the events of the objects in the main thread, so
    // boxes need not be known beforehand.
    ReturnAsBoxesAppear() { qApp->installEventFilter(this); }
    ~ReturnAsBoxesAppear() override { qApp->removeEventFilter(this); }

    // Counts the boxes that were shown, so a test can tell that exactly one appeared.
    int pressed = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        // Without a window handle the key would go to whichever window has the focus, not to this
        // box.
        if (event->type() == QEvent::Show && box != nullptr && box->windowHandle() != nullptr) {
            ui_testing::QueueKey(Qt::Key_Return, box->windowHandle());
            ++pressed;
        }
        // Lets the Show event go on to the box.
        return false;
    }
};

struct FailureCase {
    const char* name;
    bool stall;  // a device that takes nothing; else one that never answers the connect
    const char* textPart;
};

class KeysBeforeAFailureBox : public testing::TestWithParam<FailureCase> {
  protected:
    static LoopbackReceiver::Options NeverReads() {
        LoopbackReceiver::Options stalled;
        stalled.neverRead = true;
        // With a small buffer that is never emptied, the sender soon has no room left to write
        // into.
        stalled.receiveBuffer = 4096;
        return stalled;
    }

    TempDir dir;
    SilentListener silent;
    LoopbackReceiver stalled{NeverReads()};
};

// Queues keys at two moments, during the sending and as the box appears, and expects the box to
// outlast them. A key pressed later must still close it.
TEST_P(KeysBeforeAFailureBox, NeitherCloseTheBoxNorKeepItFromTakingKeysLater) {
    const FailureCase& failure = GetParam();
    engine::TransferSettings settings = ui_testing::QuickSettings();
    settings.port = failure.stall ? stalled.Port() : silent.Port();
    // Both limits lie well above the 100 ms at which the keys are queued, so the transfer is still
    // trying at that moment.
    settings.limits.connectTimeout = std::chrono::milliseconds(500);
    settings.limits.sendStallTimeout = std::chrono::milliseconds(500);
    CDownloadDlg dialog(nullptr, settings);
    // 16000 lines are about 16 MB, meant to be more than the socket buffers take, so the sending
    // stalls. One line is enough where the connection is never made.
    const std::string source = Source(dir, failure.stall ? 16000 : 1);

    bool pressedWhileSending = false;
    QString text;
    bool shownAWhileLater = false;
    bool closedByALaterKey = false;
    const ReturnAsBoxesAppear early;
    ModalScript script(std::chrono::seconds(10));
    script
        .On<CDownloadDlg>("the main dialog",
                          [&](CDownloadDlg* shown) {
                              const MainControls controls(*shown);
                              controls.file->setText(QString::fromStdString(source));
                              controls.target->setText("127.0.0.1");
                              QTimer::singleShot(kIntoTheTransfer, &WindowOf(*shown), [&] {
                                  pressedWhileSending = Sending(*shown, controls);
                                  // Each of these keys could close a box with a focused OK button.
                                  // No window is named, so they go wherever the focus is when they
                                  // are handled.
                                  ui_testing::QueueKey(Qt::Key_Return);
                                  ui_testing::QueueKey(Qt::Key_Escape);
                                  ui_testing::QueueKey(Qt::Key_Space);
                              });
                              Click(controls.go);
                              // Reached once the click has returned, with the failure box gone; it
                              // closes the main dialog.
                              QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
                          })
        .On<QMessageBox>("the failure", [&](QMessageBox* box) {
            text = box->text();
            // Becomes null if the box is deleted, so the checks below never touch a dead object.
            const QPointer<QMessageBox> watched(box);
            // Processes events long enough for the early keys to close the box if they were still
            // waiting.
            QTest::qWait(150);
            shownAWhileLater = watched && watched->isVisible();
            // The box may be deleted by now, so the raw pointer must not be used.
            if (!shownAWhileLater) return;
            // Takes the same queued route as the early keys, so only the moment of the press
            // differs.
            ui_testing::QueueKey(Qt::Key_Return, box->windowHandle());
            closedByALaterKey = ui_testing::WaitFor(
                [&] { return !watched || !watched->isVisible(); }, std::chrono::seconds(2));
            // Closes the box by hand when the key did not, so that DoModal() can still return and
            // the failure is reported.
            if (!closedByALaterKey) box->accept();
        });
    dialog.DoModal();

    EXPECT_TRUE(pressedWhileSending) << "the transfer failed before the keys were pressed";
    // One box in all: a second one would raise the count to 2.
    EXPECT_EQ(early.pressed, 1);
    EXPECT_TRUE(text.contains(failure.textPart)) << text.toStdString();
    EXPECT_TRUE(shownAWhileLater);
    EXPECT_TRUE(closedByALaterKey) << "the box takes the keys pressed while it is shown";
}

INSTANTIATE_TEST_SUITE_P(
    ReportedInsideAndAfterTheTransfer, KeysBeforeAFailureBox,
    testing::Values(FailureCase{"ConnectNeverAnswered", false, "Socket error from connect"},
                    FailureCase{"DeviceTakesNothing", true, "accepted no data"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
