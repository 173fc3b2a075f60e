// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cerrno>

#include "platform/file_error.h"
#include "tests/support/expected_stream.h"
#include "tests/support/loopback_receiver.h"
#include "tests/support/rewrite_cases.h"
#include "tests/support/rewrite_in_place.h"
#include "tests/support/slow_fifo_reader.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/main_dialog_controls.h"
#include "tests/ui/modal_script.h"

namespace {

using ui_testing::WindowOf;

using testing_support::LoopbackReceiver;
using testing_support::ReadAll;
using testing_support::SlowFifoReader;
using testing_support::TempDir;
using ui_testing::Click;
using ui_testing::Look;
using ui_testing::MainControls;
using ui_testing::ModalScript;
using ui_testing::SeenBox;

// Runs the main dialog modally, works its controls as a user would, and checks what reaches the
// target, which message box appears and how the buttons are left. The steps are given to a
// ModalScript before DoModal, because DoModal blocks and the steps run from its event loop. A step
// copies what it sees into variables that outlive it, and the checks on them follow once DoModal
// has returned. Targets are a path in a temporary folder, a pipe or a loopback receiver; a
// trailing colon marks the first two as local, while a bare address goes over the network.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// The buttons and the bar as a transfer leaves them.
struct AfterTransfer {
    // The defaults are the reverse of what a finished transfer leaves, which is Done on, Go! off
    // and a bar at 0 or more, so values that no step filled in cannot pass for a success.
    bool doneEnabled = false;
    bool goEnabled = true;
    bool pickEnabled = false;
    int bar = -1;

    static AfterTransfer Of(const MainControls& controls) {
        return {controls.done->isEnabled(), controls.go->isEnabled(), controls.pick->isEnabled(),
                controls.progress->value()};
    }
};

// What of a box lies where on the screen.
struct BoxOnScreen {
    QRect screen;
    QRect box;
    QRect ok;
    bool textCutOff = true;  // a line of the text is wider than the label that shows it
    QString text;
    QString details;

    // Must be called while the box is shown, since the layout is only final then. All three
    // rectangles are in global coordinates, so they can be compared with each other:
    // frameGeometry() already is, and includes the title bar and borders, while the button has to
    // be mapped.
    static BoxOnScreen Of(QMessageBox* box) {
        BoxOnScreen seen;
        seen.screen = box->screen()->availableGeometry();
        seen.box = box->frameGeometry();
        const QAbstractButton* ok = box->button(QMessageBox::Ok);
        seen.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        // A message box may hold other labels, such as the one for its icon, so the right one is
        // found by its text. If no label carries the text, textCutOff keeps its default of true
        // and the check fails rather than passing unseen.
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == box->text())
                seen.textCutOff = label->minimumSizeHint().width() > label->width();
        seen.text = box->text();
        seen.details = box->detailedText();
        return seen;
    }
};

class MainDialogTransfer : public testing::Test {
  protected:
    // What pressing Go! in dialog with these texts shows in a box, and how it leaves the
    // dialog, which is then ended with Esc.
    struct GoOutcome {
        SeenBox box;
        BoxOnScreen onScreen;
        AfterTransfer after;
        int result = -1;
    };
    // The box opens while the click on Go! is still being handled, so the second step runs nested
    // inside the first. Callers must expect exactly one box: with none, the script reports a step
    // that never ran.
    static GoOutcome PressGoAndCloseTheBox(CDownloadDlg& dialog, const std::string& file,
                                           const std::string& target) {
        // Declared before the script because the steps write into it by reference, so it has to
        // outlive them.
        GoOutcome outcome;
        ModalScript script;
        script
            .On<CDownloadDlg>("the main dialog",
                              [&](CDownloadDlg* shown) {
                                  const MainControls controls(*shown);
                                  controls.file->setText(Text(file));
                                  controls.target->setText(Text(target));
                                  Click(controls.go);
                                  // Read after the box has been closed and before Esc, so it shows
                                  // the state the user is left with in the open dialog.
                                  outcome.after = AfterTransfer::Of(controls);
                                  QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
                              })
            .On<QMessageBox>("the box", [&](QMessageBox* box) {
                outcome.box = Look(box);
                outcome.onScreen = BoxOnScreen::Of(box);
                QTest::keyClick(box, Qt::Key_Return);
            });
        outcome.result = dialog.DoModal();
        return outcome;
    }

    TempDir dir;
    // Declared after dir, because its initializer writes into that folder and members are
    // initialized in order of declaration. The file has to exist beforehand, as a transfer does
    // not create its target.
    const std::string device = dir.Write("device", "");
};

TEST_F(MainDialogTransfer, GoSendsTheFileToALocalTargetAndLeavesDoneEnabledAndGoDisabled) {
    const auto lines = ui_testing::TenFortyCharacterLines();
    const std::string source = dir.Write("main.hex", ui_testing::WithCrLf(lines));
    CDownloadDlg dialog(nullptr, ui_testing::QuickSettings());
    AfterTransfer after;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        controls.file->setText(Text(source));
        // Typed key by key, so the text passes through the edit box as user input does. The colon
        // makes the path a local target.
        QTest::keyClicks(controls.target, Text(device + ":"));
        Click(controls.go);
        after = AfterTransfer::Of(controls);
        // Done ends the dialog with IDOK, where the tests that press Esc get IDCANCEL.
        Click(controls.done);
    });
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(platform::IDOK));
    EXPECT_EQ(ReadAll(device), ui_testing::FlashStream(lines));
    EXPECT_TRUE(after.doneEnabled);
    EXPECT_FALSE(after.goEnabled) << "one transfer per run";
    EXPECT_TRUE(after.pickEnabled);
    // Ten lines of 40 characters are 400 bytes, and their CR LF ends add 20, so the file has 420.
    // The bar counts only the 400, and 400 * 100 / 420 is 95 after rounding down, so a complete
    // transfer does not reach 100.
    EXPECT_EQ(after.bar, 95) << "line bytes without their line ends, of 420";
}

TEST_F(MainDialogTransfer, GoSendsToAHostNamedInTheTarget) {
    const std::vector<std::string> lines = {"0000FFFF", "12345678"};
    const std::string source = dir.Write("logic.ttf", ui_testing::WithCrLf(lines));
    LoopbackReceiver receiver;
    engine::TransferSettings settings = ui_testing::QuickSettings();
    // The receiver listens on a port of its own, and the target text holds only an address, so the
    // port has to come from the settings.
    settings.port = receiver.Port();
    CDownloadDlg dialog(nullptr, settings);
    AfterTransfer after;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        controls.file->setText(Text(source));
        QTest::keyClicks(controls.target, "127.0.0.1");
        Click(controls.go);
        after = AfterTransfer::Of(controls);
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(platform::IDCANCEL));
    // The bytes cross a socket and may still be under way when DoModal returns, so the stream is
    // compared only after the connection has closed.
    ASSERT_TRUE(receiver.WaitUntilClosed());
    EXPECT_EQ(receiver.Received(), ui_testing::AlteraStream(lines));
    EXPECT_TRUE(after.doneEnabled);
    EXPECT_FALSE(after.goEnabled);
}

TEST_F(MainDialogTransfer, WaitingOnTheNetworkKeepsEventsFlowingAndAStallGetsTheGenericReport) {
    // A device that takes nothing, and a file far bigger than the buffers between the two.
    LoopbackReceiver::Options stalled;
    stalled.neverRead = true;
    stalled.receiveBuffer = 4096;
    LoopbackReceiver receiver(stalled);
    // 256 lines of 65536 characters are 16 MiB, against a receive buffer of 4 KiB, so the send
    // must block however much the system buffers on the sending side.
    const std::string source = dir.Write(
        "big.hex", ui_testing::WithCrLf(std::vector<std::string>(256, std::string(65536, 'F'))));
    engine::TransferSettings settings = ui_testing::QuickSettings();
    settings.port = receiver.Port();
    // Short, so that the test ends soon, yet long enough for many ticks: at one per 5 ms, about 80
    // fit into the 400 ms.
    settings.limits.sendStallTimeout = std::chrono::milliseconds(400);
    CDownloadDlg dialog(nullptr, settings);

    int ticksWhileSending = 0;
    QTimer ticker;
    ticker.setInterval(5);
    AfterTransfer after;
    SeenBox report;
    ModalScript script;
    script
        .On<CDownloadDlg>("the main dialog",
                          [&](CDownloadDlg* shown) {
                              const MainControls controls(*shown);
                              // A tick counts only while both buttons are disabled, which marks a
                              // running transfer, and while the dialog itself is the active modal
                              // window. Without the second condition, ticks from the event loop of
                              // the report box would count too and prove nothing about the wait.
                              QObject::connect(&ticker, &QTimer::timeout, [&] {
                                  if (!controls.go->isEnabled() && !controls.done->isEnabled() &&
                                      QApplication::activeModalWidget() == &WindowOf(*shown))
                                      ++ticksWhileSending;
                              });
                              controls.file->setText(Text(source));
                              QTest::keyClicks(controls.target, "127.0.0.1");
                              ticker.start();
                              Click(controls.go);
                              // The tick handler holds controls by reference, and controls ends
                              // with this step, so the ticker has to stop before the step returns.
                              ticker.stop();
                              after = AfterTransfer::Of(controls);
                              QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
                          })
        .On<QMessageBox>("the report of the stalled send", [&](QMessageBox* box) {
            report = Look(box);
            box->accept();
        });
    dialog.DoModal();

    EXPECT_GT(ticksWhileSending, 0) << "the dialog's events were processed while it waited";
    EXPECT_EQ(report.caption, ui_testing::ExpectedApplicationTitle());
    EXPECT_TRUE(report.text.contains("accepted no data")) << report.text.toStdString();
    EXPECT_EQ(report.owner, &WindowOf(dialog));
    EXPECT_TRUE(report.okOnly);
    // A failed send leaves Done disabled as well, unlike a finished one, so Esc is what ends the
    // dialog here.
    EXPECT_FALSE(after.doneEnabled);
    EXPECT_FALSE(after.goEnabled);
}

TEST_F(MainDialogTransfer, ASourceRewrittenWhileItIsSentGetsAnOwnedBoxAndNoTerminator) {
    // A device that takes nothing until the file has been written over, and a file far bigger
    // than the buffers between the two.
    LoopbackReceiver::Options held;
    held.held = true;
    held.receiveBuffer = 4096;
    LoopbackReceiver receiver(held);
    const std::string before = testing_support::ImageLines(200'000, 'S');
    const std::string source = dir.Write("image.hex", before);
    engine::TransferSettings settings = ui_testing::QuickSettings();
    settings.port = receiver.Port();
    // Far longer than the receiver is held, so that the wait is not reported as a stall, but below
    // the script's default limit of 30 seconds.
    settings.limits.sendStallTimeout = std::chrono::seconds(20);
    CDownloadDlg dialog(nullptr, settings);

    bool rewritten = false;
    QTimer ticker;
    ticker.setInterval(5);
    SeenBox report;
    ModalScript script;
    script
        .On<CDownloadDlg>(
            "the main dialog",
            [&](CDownloadDlg* shown) {
                const MainControls controls(*shown);
                // The rewrite has to fall in the middle of the transfer, so it is done from a tick
                // that the waiting send lets through. The zero timeout makes the look at the queue
                // return at once; a real wait here would block the event loop that the dialog is
                // running on.
                QObject::connect(&ticker, &QTimer::timeout, [&] {
                    // Lines of the file wait at the device: it was opened, and is being sent.
                    const bool linesQueued =
                        receiver.WaitUntilQueued(1000, std::chrono::milliseconds(0));
                    // Rewrites once only, and not after Done is enabled again, when the transfer
                    // would already be over.
                    if (rewritten || controls.done->isEnabled() || !linesQueued) return;
                    rewritten = true;
                    // The order matters: the file changes while the receiver still takes nothing,
                    // so most of it is unsent. Released first, the receiver could drain the old
                    // contents before the change.
                    testing_support::RewriteInPlace(source, testing_support::ImageLines(100, 'T'));
                    receiver.Release();
                });
                controls.file->setText(Text(source));
                QTest::keyClicks(controls.target, "127.0.0.1");
                ticker.start();
                Click(controls.go);
                ticker.stop();
                QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
            })
        .On<QMessageBox>("the report of the changed source", [&](QMessageBox* box) {
            report = Look(box);
            box->accept();
        });
    dialog.DoModal();
    // Repeated for the case that no tick got as far as the rewrite: the receiver would still be
    // holding back, and the wait for the close below depends on it reading on.
    receiver.Release();
    ASSERT_TRUE(receiver.WaitUntilClosed());
    const std::string received = receiver.Received();

    // Checked before the report, so that a rewrite that never took place is told apart from one
    // that went unnoticed.
    ASSERT_TRUE(rewritten);
    EXPECT_TRUE(report.text.contains("changed while it was being sent"))
        << report.text.toStdString();
    EXPECT_TRUE(report.text.contains("incomplete image")) << report.text.toStdString();
    EXPECT_EQ(report.owner, &WindowOf(dialog));
    // The dialog gives the connection up with a reset, which may cut a line.
    EXPECT_TRUE(testing_support::IsAnUnfinishedStreamOf(before, received,
                                                        testing_support::Abort::ResetCuts));
}

// How long a pipe's reader pauses before it takes each 4 KiB: longer or shorter than the
// transfer's hook interval of 10 ms, so that a single wait of the writer outlasts the interval
// or only many short waits together do.
struct SlowPipeCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::chrono::milliseconds pause;
};

class MainDialogSlowPipe : public MainDialogTransfer,
                           public testing::WithParamInterface<SlowPipeCase> {};

TEST_P(MainDialogSlowPipe, RepaintsTheDialogWhileTheWritesWait) {
    SlowFifoReader device(dir.File("pipe"), GetParam().pause);
    // Each line is 4 + 996 = 1000 characters, so the file holds over 200,000 bytes. A Linux pipe
    // takes 64 KiB by default, so the writer soon finds it full and has to wait for the reader.
    const std::vector<std::string> lines(200, "S113" + std::string(996, 'F'));
    const std::string source = dir.Write("big.hex", ui_testing::WithCrLf(lines));
    engine::TransferSettings settings = ui_testing::QuickSettings();
    // With a pause of 30 ms a single wait spans the interval three times. With 4 ms no single wait
    // reaches it, and only about three in a row do, so the time has to be added up across waits.
    settings.limits.hookInterval = std::chrono::milliseconds(10);
    CDownloadDlg dialog(nullptr, settings);

    // Every tick, the dialog is asked to repaint; a tick only comes when the waits of the
    // transfer let the event loop run.
    int repaintsWhileSending = 0;
    bool doneAfter = false;
    QTimer ticker;
    ticker.setInterval(5);
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        // Tied to the window as context object, so the connection ends with the window. The ticker
        // is still stopped below, because controls is gone once the step returns.
        QObject::connect(&ticker, &QTimer::timeout, &WindowOf(*shown), [&] {
            // Both buttons are disabled only during the transfer, so ticks before or after it are
            // not counted.
            if (controls.go->isEnabled() || controls.done->isEnabled()) return;
            WindowOf(*shown).update();
            ++repaintsWhileSending;
        });
        controls.file->setText(Text(source));
        controls.target->setText(Text(device.Path() + ":"));
        ticker.start();
        Click(controls.go);
        ticker.stop();
        doneAfter = controls.done->isEnabled();
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();

    ASSERT_TRUE(device.WaitUntilClosed());
    // The stream must arrive whole and in order although the event loop ran between the writes.
    EXPECT_EQ(device.Received(), ui_testing::FlashStream(lines));
    EXPECT_TRUE(doneAfter);
    EXPECT_GT(repaintsWhileSending, 0) << "the dialog repainted while the full pipe was waited on";
}

// Both cases are needed: one lets a single wait outlast the hook interval, the other reaches it
// only through many short waits.
INSTANTIATE_TEST_SUITE_P(
    ReadersPausing, MainDialogSlowPipe,
    testing::Values(SlowPipeCase{"LongerThanTheHookInterval", std::chrono::milliseconds(30)},
                    SlowPipeCase{"ShorterThanTheHookInterval", std::chrono::milliseconds(4)}),
    [](const testing::TestParamInfo<SlowPipeCase>& info) { return std::string(info.param.name); });

struct MessageCase {
    const char* name;
    const char* fileName;  // made in the test's folder; empty for an empty File box
    QString text;
    // Whether the box has the dialog's window as its owner; if not, the owner is expected to be
    // null.
    bool owned;
};

class MainDialogMessage : public MainDialogTransfer,
                          public testing::WithParamInterface<MessageCase> {};

TEST_P(MainDialogMessage, IsABoxCaptionedBrindlecastWithOkAndNoIcon) {
    const MessageCase& message = GetParam();
    // An empty fileName leaves the File box empty and creates nothing. Otherwise the file really
    // exists, so that the message can only be about its name.
    const std::string file =
        *message.fileName == '\0' ? std::string() : dir.Write(message.fileName, "S1130000\n");
    CDownloadDlg dialog(nullptr, ui_testing::QuickSettings());
    const GoOutcome outcome = PressGoAndCloseTheBox(dialog, file, device + ":");

    EXPECT_EQ(outcome.box.caption, "Brindlecast");
    EXPECT_EQ(outcome.box.text, message.text);
    EXPECT_EQ(outcome.box.icon, QMessageBox::NoIcon);
    EXPECT_TRUE(outcome.box.okOnly);
    EXPECT_EQ(outcome.box.owner, message.owned ? &WindowOf(dialog) : nullptr);
    // A refused file name leaves the buttons as a finished transfer does, with Done on and Go!
    // off, whereas a failed target leaves both off.
    EXPECT_TRUE(outcome.after.doneEnabled);
    EXPECT_FALSE(outcome.after.goEnabled);
    EXPECT_EQ(ReadAll(device), "") << "nothing is sent before the file name is accepted";
}

// The texts are compared exactly, including the line feed that ends the second one. Only that
// second box is owned by the dialog.
INSTANTIATE_TEST_SUITE_P(
    FileBoxFaults, MainDialogMessage,
    testing::Values(MessageCase{"EmptyFileBox", "", "Must provide a file name", false},
                    MessageCase{"NameWithoutDot", "firmware", "File Has no extension?\n", true}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST_F(MainDialogTransfer,
       ATargetThatDoesNotExistGetsTheGenericReportAndLeavesBothButtonsDisabled) {
    // Only the path is formed here and no file is made, so opening the target fails with ENOENT.
    // The expected text is built from the same error and path.
    const std::string missing = dir.File("missing");
    CDownloadDlg dialog(nullptr, ui_testing::QuickSettings());
    const GoOutcome outcome =
        PressGoAndCloseTheBox(dialog, dir.Write("main.hex", "S1130000\n"), missing + ":");

    EXPECT_EQ(outcome.box.caption, ui_testing::ExpectedApplicationTitle());
    EXPECT_EQ(outcome.box.text.toStdString(),
              platform::FileError::FromSystemError(ENOENT, missing).Description());
    EXPECT_TRUE(outcome.box.okOnly);
    EXPECT_EQ(outcome.box.owner, &WindowOf(dialog));
    EXPECT_FALSE(outcome.after.doneEnabled);
    EXPECT_FALSE(outcome.after.goEnabled);
    EXPECT_EQ(outcome.result, static_cast<int>(platform::IDCANCEL)) << "Esc still ends the dialog";
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a target is never created";
}

struct LongTargetCase {
    const char* name;
    size_t length;  // of the target's name in its folder
    char between;   // what stands between the pieces of that name
    bool shortened;
};

class MainDialogLongTarget : public MainDialogTransfer,
                             public testing::WithParamInterface<LongTargetCase> {};

TEST_P(MainDialogLongTarget, GetsABoxInsideTheScreenWithTheWholeTextShownOrInItsDetails) {
    const LongTargetCase& longTarget = GetParam();
    // Each piece is six characters, so the name can run past the wanted length: 5000 gives 834
    // pieces and 5004 characters, while 60 gives exactly ten pieces. The file is not created; the
    // failure to open it is what puts the name into the box.
    std::string name;
    while (name.size() < longTarget.length) name += std::string("piece") + longTarget.between;
    const std::string target = dir.File(name);
    CDownloadDlg dialog(nullptr, ui_testing::QuickSettings());
    const BoxOnScreen seen =
        PressGoAndCloseTheBox(dialog, dir.Write("main.hex", "S1130000\n"), target + ":").onScreen;

    // The whole frame must lie on the screen and the Ok button inside the frame, or the user could
    // not see or reach the button that closes the box.
    EXPECT_TRUE(seen.screen.contains(seen.box))
        << "box " << seen.box.width() << "x" << seen.box.height();
    EXPECT_TRUE(seen.box.contains(seen.ok));
    EXPECT_FALSE(seen.textCutOff);
    // A name that fits is shown whole, and then the details must be empty, as they would only
    // repeat it.
    if (!longTarget.shortened) {
        EXPECT_TRUE(seen.text.contains(Text(target))) << seen.text.toStdString();
        EXPECT_EQ(seen.details, "");
        return;
    }
    EXPECT_TRUE(seen.details.contains(Text(target))) << "the whole text stays in the details";
    EXPECT_TRUE(seen.text.contains(QStringLiteral("\u2026")));
    // The cut is made in the middle: the first and last 20 characters of the full text survive on
    // either side of the ellipsis.
    EXPECT_TRUE(seen.text.startsWith(seen.details.left(20))) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.endsWith(seen.details.right(20))) << seen.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    LongNames, MainDialogLongTarget,
    testing::Values(LongTargetCase{"FiveThousandWithSpaces", 5000, ' ', true},
                    LongTargetCase{"FiveThousandWithoutSpaces", 5000, '_', true},
                    LongTargetCase{"SixtyWithoutSpacesFitWhole", 60, '_', false}),
    [](const testing::TestParamInfo<LongTargetCase>& info) {
        return std::string(info.param.name);
    });

// Enter in an edit box presses the default button, Done; a focused button takes it itself.
struct EnterCase {
    const char* name;
    int focusedControl;
    // Zero doubles as the mark for a dialog that stays open, so a case that ends the dialog must
    // expect a nonzero result.
    int expectedResult;  // 0 while the dialog stays open
    bool sends;
};

class MainDialogEnter : public MainDialogTransfer, public testing::WithParamInterface<EnterCase> {};

TEST_P(MainDialogEnter, GoesToTheFocusedButtonOrElseToDone) {
    const EnterCase& enter = GetParam();
    const auto lines = ui_testing::TenFortyCharacterLines();
    const std::string source = dir.Write("main.hex", ui_testing::WithCrLf(lines));
    CDownloadDlg dialog(nullptr, ui_testing::QuickSettings());
    bool openAfterEnter = false;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        controls.file->setText(Text(source));
        controls.target->setText(Text(device + ":"));
        QWidget* focused = WindowOf(*shown).GetDlgItem(enter.focusedControl);
        focused->setFocus();
        // When Go! has the focus, the whole transfer runs inside this call, so the window's state
        // can be read right after it.
        QTest::keyClick(focused, Qt::Key_Return);
        openAfterEnter = WindowOf(*shown).isVisible();
        // Esc is sent only if Enter left the dialog open, since DoModal would otherwise not
        // return. The result then stems from Esc, which is why it is not checked for such a case.
        if (openAfterEnter) QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    const int result = dialog.DoModal();

    // Both edit boxes are filled in for every case, so an empty device shows that Enter ended the
    // dialog without starting a transfer.
    EXPECT_EQ(ReadAll(device), enter.sends ? ui_testing::FlashStream(lines) : "");
    if (enter.expectedResult != 0) {
        EXPECT_FALSE(openAfterEnter);
        EXPECT_EQ(result, enter.expectedResult);
    } else {
        EXPECT_TRUE(openAfterEnter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, MainDialogEnter,
    testing::Values(EnterCase{"InTargetEndsTheDialog", IDC_TARGET, platform::IDOK, false},
                    EnterCase{"InFileEndsTheDialog", IDC_FILE, platform::IDOK, false},
                    EnterCase{"OnGoStartsTheTransfer", IDC_GO, 0, true}),
    [](const testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });

}  // namespace
