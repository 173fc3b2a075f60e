// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>

#include "platform/qt/icon_metrics.h"
#include "platform/qt/native_window.h"
#include "platform/qt/resource_loader.h"
#include "platform/qt/window_menu.h"
#include "tests/ui/main_dialog_controls.h"
#include "tests/ui/modal_script.h"
#include "ui/c_about_dlg.h"

namespace {

using ui_testing::WindowOf;

using ui_testing::Click;
using ui_testing::MainControls;
using ui_testing::ModalScript;

// Exercises the main dialog's window menu, the ways the dialog can end, and its painting while
// minimized. The tests script what happens in each modal window and then call DoModal, so the
// checks inside a step run while the dialog is up and those after DoModal work on copies taken by
// the step. Menu items are found by the command id stored in their action's data, and commands go
// in either through the menu or straight through SendSysCommand.
QAction* ItemWithCommand(QMenu& menu, unsigned id) {
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->data().toUInt() == id) return action;
    return nullptr;
}

// Opens the window menu and chooses the item with command id, as a user would.
void Choose(platform::Dialog& dialog, unsigned id) {
    QMenu& menu = platform::NativeMenu(*dialog.GetSystemMenu());
    // popup() returns at once, unlike exec(), so the lines below run with the menu open and see
    // each item as the user would at that moment.
    menu.popup(WindowOf(dialog).mapToGlobal(QPoint(10, 10)));
    QAction* item = ItemWithCommand(menu, id);
    // Ends only this function when the item is missing; the caller's step carries on.
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    // The menu is closed before the command runs, because the command may open a modal box, and
    // trigger() then returns only after that box has closed.
    menu.hide();
    item->trigger();
}

// A plain copy of a menu entry, so that a whole menu can be compared after the dialog has ended.
struct MenuItem {
    QString text;
    bool separator;
    bool enabled;
    unsigned id;

    bool operator==(const MenuItem& other) const {
        return text == other.text && separator == other.separator && enabled == other.enabled &&
               id == other.id;
    }
};

// GoogleTest finds this by its name and argument type and uses it to print the items when a
// comparison fails.
void PrintTo(const MenuItem& item, std::ostream* out) {
    *out << (item.separator ? std::string("----") : item.text.toStdString())
         << (item.enabled ? "" : " (greyed)") << " " << item.id;
}

// A separator is recorded with id 0, whatever data its action carries.
std::vector<MenuItem> ItemsOf(QMenu& menu) {
    std::vector<MenuItem> items;
    for (QAction* action : menu.actions())
        items.push_back({action->text(), action->isSeparator(), action->isEnabled(),
                         action->isSeparator() ? 0u : action->data().toUInt()});
    return items;
}

TEST(MainDialogWindowMenu, HoldsTheWindowCommandsThenASeparatorAndTheAboutItem) {
    CDownloadDlg dialog;
    std::vector<MenuItem> items;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        platform::WindowMenu* systemMenu = shown->GetSystemMenu();
        ASSERT_NE(systemMenu, nullptr);
        QMenu* menu = &platform::NativeMenu(*systemMenu);
        menu->popup(WindowOf(*shown).mapToGlobal(QPoint(10, 10)));
        items = ItemsOf(*menu);
        menu->hide();
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
    // Restore is greyed because the dialog is in its normal state, neither minimized nor
    // maximized.
    const std::vector<MenuItem> expected = {
        {"&Restore", false, false, platform::SC_RESTORE},
        {"Mi&nimize", false, true, platform::SC_MINIMIZE},
        {"Ma&ximize", false, true, platform::SC_MAXIMIZE},
        {"&Close", false, true, platform::SC_CLOSE},
        {"", true, true, 0},
        {"&About Brindlecast...", false, true, IDM_ABOUT},
    };
    EXPECT_EQ(items, expected);
}

// How the window menu is opened: a right-click on the background or Alt+Space.
TEST(MainDialogWindowMenu, OpensOnARightClickOnTheBackgroundAndOnAltSpace) {
    CDownloadDlg dialog;
    // Each flag starts at the value that fails its check below, so a step that never ran can't
    // pass.
    bool onBackground = false, onLabel = false, onButton = true, onAltSpace = false;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        QMenu* menu = &platform::NativeMenu(*shown->GetSystemMenu());
        // sendEvent delivers the event before it returns, so the menu's visibility can be read
        // straight away. Qt passes a context menu event that a widget ignores on to its parent,
        // which is how a click on a label can reach the dialog.
        const auto rightClickOn = [&](QWidget* widget, QPoint at) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
            QApplication::sendEvent(widget, &event);
            const bool opened = menu->isVisible();
            menu->hide();
            return opened;
        };
        onBackground = rightClickOn(&WindowOf(*shown), QPoint(5, 5));
        // Index 4 is the fifth control of the template, the "File:" label.
        onLabel = rightClickOn(WindowOf(*shown).Controls()[4].widget, QPoint(2, 2));
        onButton = rightClickOn(MainControls(*shown).go, QPoint(5, 5));

        WindowOf(*shown).activateWindow();
        // QApplication::focusWidget() is null unless a window of the program is active, so the key
        // press must wait for activation. A dialog that never becomes active is reported as such.
        if (QTest::qWaitForWindowActive(&WindowOf(*shown))) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::AltModifier);
            onAltSpace = menu->isVisible();
            menu->hide();
        } else {
            ADD_FAILURE() << "the dialog did not become active";
        }
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
    EXPECT_TRUE(onBackground);
    EXPECT_TRUE(onLabel) << "a static is part of the background";
    EXPECT_FALSE(onButton);
    EXPECT_TRUE(onAltSpace);
}

TEST(MainDialogWindowMenu, MinimizeMaximizeAndRestoreAreCarriedOutByThePlatform) {
    CDownloadDlg dialog;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        Choose(*shown, platform::SC_MINIMIZE);
        // A change of window state may take effect only after events have been processed, so each
        // one is waited for. The order matters too: Choose expects an enabled item, and Restore is
        // enabled only once the dialog has left its normal state.
        EXPECT_TRUE(ui_testing::WaitFor([&] { return WindowOf(*shown).isMinimized(); }));
        Choose(*shown, platform::SC_RESTORE);
        EXPECT_TRUE(ui_testing::WaitFor([&] { return !WindowOf(*shown).isMinimized(); }));
        Choose(*shown, platform::SC_MAXIMIZE);
        EXPECT_TRUE(ui_testing::WaitFor([&] { return WindowOf(*shown).isMaximized(); }));
        Choose(*shown, platform::SC_RESTORE);
        EXPECT_TRUE(ui_testing::WaitFor([&] { return !WindowOf(*shown).isMaximized(); }));
        EXPECT_TRUE(WindowOf(*shown).isVisible());
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
}

TEST(MainDialogWindowMenu, TheAboutItemOpensTheAboutBoxWhateverTheLowFourBits) {
    CDownloadDlg dialog;
    int aboutBoxes = 0;
    ModalScript script;
    // Serves both About steps, so the count covers the box opened from the menu and the one opened
    // by the direct command.
    const auto closeAbout = [&](CAboutDlg* about) {
        ++aboutBoxes;
        QTest::keyClick(&WindowOf(*about), Qt::Key_Escape);
    };
    script
        .On<CDownloadDlg>("the main dialog",
                          [&](CDownloadDlg* shown) {
                              Choose(*shown, IDM_ABOUT);
                              // Setting the low four bits must not change which command is meant.
                              // Adding 0x0010 changes a higher bit, so three commands are sent but
                              // only two boxes are expected.
                              shown->SendSysCommand(IDM_ABOUT | 0x000F);
                              // Another command whose bits differ above the low four.
                              shown->SendSysCommand(IDM_ABOUT + 0x0010);
                              // The main dialog is still the innermost modal window, so the last
                              // command has left no box open.
                              EXPECT_EQ(QApplication::activeModalWidget(), &WindowOf(*shown));
                              QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
                          })
        .On<CAboutDlg>("the About box from the menu", closeAbout)
        .On<CAboutDlg>("the About box from 0x001F", closeAbout);
    dialog.DoModal();
    EXPECT_EQ(aboutBoxes, 2);
}

// Every way of ending the dialog, and what DoModal returns for it.
struct EndCase {
    const char* name;
    // Called while the dialog is shown and has to end it, or DoModal would not return.
    std::function<void(CDownloadDlg&)> end;
    int result;
};

class MainDialogEnd : public testing::TestWithParam<EndCase> {};

TEST_P(MainDialogEnd, EndsTheModalDialog) {
    CDownloadDlg dialog;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog",
                            [&](CDownloadDlg* shown) { GetParam().end(*shown); });
    EXPECT_EQ(dialog.DoModal(), GetParam().result);
    EXPECT_FALSE(WindowOf(dialog).isVisible());
}

// Only the Done button gives IDOK; the key, the close box and the menu item all count as
// cancelling.
INSTANTIATE_TEST_SUITE_P(
    Ways, MainDialogEnd,
    testing::Values(
        EndCase{"Done", [](CDownloadDlg& dialog) { Click(MainControls(dialog).done); },
                platform::IDOK},
        EndCase{"Escape",
                [](CDownloadDlg& dialog) { QTest::keyClick(&WindowOf(dialog), Qt::Key_Escape); },
                platform::IDCANCEL},
        EndCase{"CloseBox", [](CDownloadDlg& dialog) { WindowOf(dialog).close(); },
                platform::IDCANCEL},
        EndCase{"WindowMenuClose", [](CDownloadDlg& dialog) { Choose(dialog, platform::SC_CLOSE); },
                platform::IDCANCEL}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The client area as the dialog paints it itself, without its controls.
QImage OwnPainting(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it gets one known colour before the dialog paints
    // over it.
    image.fill(Qt::magenta);
    // The flags leave out DrawChildren, which keeps the controls out of the picture.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

TEST(MainDialogMinimized, PaintsTheIconCentredAndOffersItAsTheDragIcon) {
    CDownloadDlg dialog;
    QImage minimized, normal;
    QImage dragIcon;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        shown->SendSysCommand(platform::SC_MINIMIZE);
        // The paint check below is meaningful only once the dialog reports itself minimized, so a
        // timeout ends the step here.
        ASSERT_TRUE(ui_testing::WaitFor([&] { return shown->IsIconic(); }));
        minimized = OwnPainting(WindowOf(*shown));
        dragIcon = platform::NativeIcon(shown->QueryDragIcon())
                       .pixmap(platform::NativeLargeIconSize())
                       .toImage();
        shown->SendSysCommand(platform::SC_RESTORE);
        ASSERT_TRUE(ui_testing::WaitFor([&] { return !shown->IsIconic(); }));
        normal = OwnPainting(WindowOf(*shown));
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();

    // The icon is loaded afresh and brought to the same pixel format as the painted images, so
    // that pixels can be compared for exact equality.
    const QImage icon = platform::NativeIcon(platform::LoadIcon(IDI_MAIN))
                            .pixmap(platform::NativeLargeIconSize())
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(dragIcon.convertToFormat(QImage::Format_ARGB32_Premultiplied), icon);

    // (417 - 32 + 1) / 2 and (177 - 32 + 1) / 2.
    const QPoint at(193, 73);
    // The minimized dialog keeps its normal client size, on which the offset above rests: 386 / 2
    // = 193 and 146 / 2 = 73.
    ASSERT_EQ(minimized.size(), QSize(417, 177));
    // The top left corner lies outside the icon, so it gives the plain background colour.
    const QRgb background = minimized.pixel(0, 0);
    int differences = 0;
    for (int y = 0; y < minimized.height(); ++y) {
        for (int x = 0; x < minimized.width(); ++x) {
            const QPoint inIcon = QPoint(x, y) - at;
            QRgb expected = background;
            // The bounds are tested first because pixel() needs a point inside the image. Only
            // fully opaque icon pixels are expected to show; everywhere else the background must
            // remain. For example, (200, 80) is compared with the icon's pixel (7, 7), while (192,
            // 80) lies just left of it.
            if (icon.rect().contains(inIcon) && qAlpha(icon.pixel(inIcon)) == 255)
                expected = icon.pixel(inIcon);
            if (minimized.pixel(x, y) != expected) ++differences;
        }
    }
    EXPECT_EQ(differences, 0);
    // The point compared is (209, 81), inside the icon's area.
    EXPECT_NE(normal.pixel(at + QPoint(16, 8)), minimized.pixel(at + QPoint(16, 8)))
        << "the icon is painted only while minimized";
}

}  // namespace
