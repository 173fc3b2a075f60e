// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/port_completer.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QTest>

#include "engine/destination_resolver.h"
#include "tests/support/injected_ports.h"
#include "tests/ui/main_dialog_controls.h"
#include "tests/ui/modal_script.h"

namespace {

using ui_testing::WindowOf;

using platform::PortInfo;
using testing_support::InjectedPorts;
using ui_testing::MainControls;
using ui_testing::ModalScript;

// Types into the main dialog's target box with a fixed set of serial ports injected, and checks
// what the completer offers and what a choice puts into the box. A port with a stable by-id path
// is offered under that path plus a colon, not under its device path. The injected ports are set
// up before the dialog is built, and each script step ends the dialog with Esc so that DoModal
// returns.
const std::string kAdapterById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";

PortInfo Port(std::string path, std::string byId, std::string product) {
    PortInfo port;
    port.devicePath = std::move(path);
    port.byIdPath = std::move(byId);
    port.product = std::move(product);
    return port;
}

QString Cell(QAbstractItemView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

TEST(PortCompleter, TypingAPrefixOffersTheStableNameAndChoosingItFillsTheBox) {
    const InjectedPorts ports(
        {Port("/dev/ttyUSB0", kAdapterById, "FT232R USB UART"), Port("/dev/ttyS0", "", "")});
    const QString suggestion = QString::fromStdString(kAdapterById) + ":";
    CDownloadDlg dialog;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        QCompleter* completer = controls.target->completer();
        ASSERT_NE(completer, nullptr);
        controls.target->setFocus();
        // The focus may arrive only after setFocus() has returned, so typing waits for it.
        ASSERT_TRUE(ui_testing::WaitFor([&] { return controls.target->hasFocus(); }));

        QTest::keyClicks(controls.target, "/dev/se");
        QAbstractItemView* popup = completer->popup();
        ASSERT_TRUE(ui_testing::WaitFor([&] { return popup->isVisible(); }));
        // "/dev/se" begins the adapter's by-id path but neither "/dev/ttyUSB0" nor "/dev/ttyS0",
        // so one row is left of two ports.
        ASSERT_EQ(popup->model()->rowCount(), 1) << "only the port whose name starts so";
        EXPECT_EQ(Cell(popup, 0, 0), suggestion);
        EXPECT_EQ(Cell(popup, 0, 1), "FT232R USB UART");
        EXPECT_EQ(controls.target->text(), "/dev/se") << "nothing is filled in before a choice";

        // The open popup takes the keys: Down selects the first row and Return accepts it.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(controls.target->text(), suggestion);
        // The suggestion must work as a target as it stands: its colon makes it a local device,
        // and resolving strips the colon again.
        const engine::Destination destination =
            engine::DestinationResolver::Resolve(controls.target->text().toStdString());
        EXPECT_EQ(destination.kind, engine::Destination::Kind::LocalDevice);
        EXPECT_EQ(destination.text, kAdapterById);
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
}

TEST(PortCompleter, TextThatNoPortStartsWithIsTakenAsTypedWithNothingOffered) {
    const InjectedPorts ports({Port("/dev/ttyUSB0", kAdapterById, "FT232R USB UART")});
    CDownloadDlg dialog;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        controls.target->setFocus();
        ASSERT_TRUE(ui_testing::WaitFor([&] { return controls.target->hasFocus(); }));
        // "/dev/tty" does begin the adapter's device path, but that port is offered by its stable
        // name, so nothing matches.
        for (const char* typed : {"127.0.0.1", "LPT2:", "/dev/tty"}) {
            controls.target->clear();
            QTest::keyClicks(controls.target, typed);
            // That a popup stays away cannot be waited for, so one gets 50 ms to appear before the
            // check.
            QTest::qWait(50);
            EXPECT_FALSE(controls.target->completer()->popup()->isVisible()) << typed;
            EXPECT_EQ(controls.target->text(), typed);
        }
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
}

}  // namespace
