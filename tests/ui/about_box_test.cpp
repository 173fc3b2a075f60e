// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "platform/qt/icon_metrics.h"
#include "platform/qt/native_window.h"
#include "platform/qt/resource_loader.h"
#include "tests/ui/main_dialog_controls.h"
#include "tests/ui/modal_script.h"
#include "ui/c_about_dlg.h"

namespace {

using ui_testing::WindowOf;

using ui_testing::Click;
using ui_testing::MainControls;
using ui_testing::ModalScript;

// Opens the About box from a running main dialog and checks its layout, then that closing it in
// different ways leaves the main dialog unchanged. Each test gives ModalScript one step for the
// main dialog and one for the box, then starts both with DoModal. The main dialog's step sends
// IDM_ABOUT and counts on that call returning only after the box has closed; Escape then ends the
// main dialog. Pictures are converted to one pixel format before they are compared, so that a
// difference in storage does not count as a difference in looks.
QImage ImageOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(AboutBox, ShowsTheIconTheVersionLineAndANoticeOnTemplate100) {
    CDownloadDlg mainDialog;
    ModalScript script;
    script
        .On<CDownloadDlg>("the main dialog",
                          [](CDownloadDlg* shown) {
                              shown->SendSysCommand(IDM_ABOUT);
                              QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
                          })
        .On<CAboutDlg>("the About box", [&](CAboutDlg* about) {
            EXPECT_EQ(WindowOf(*about).windowTitle(), "About Brindlecast");
            EXPECT_EQ(WindowOf(*about).size(), QSize(326, 89));
            EXPECT_EQ(WindowOf(*about).minimumSize(), WindowOf(*about).maximumSize())
                << "no sizing border";
            EXPECT_EQ(WindowOf(*about).parentWidget(), &WindowOf(mainDialog));
            // The checks below index the controls from 0 to 3, so the count must hold before they
            // run.
            ASSERT_EQ(WindowOf(*about).Controls().size(), 4u);

            auto* icon = qobject_cast<QLabel*>(WindowOf(*about).Controls()[0].widget);
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->geometry(), QRect(17, 28, 32, 32)) << "an icon keeps its own size";
            // QPixmap has no equality operator, so the icon is compared pixel by pixel with one
            // loaded afresh at the large icon size.
            EXPECT_EQ(ImageOf(icon->pixmap()),
                      ImageOf(platform::NativeIcon(platform::LoadIcon(IDI_MAIN))
                                  .pixmap(platform::NativeLargeIconSize())));

            auto* version = qobject_cast<QLabel*>(WindowOf(*about).Controls()[1].widget);
            ASSERT_NE(version, nullptr);
            EXPECT_EQ(version->text(), "Brindlecastr Version 1.3");
            EXPECT_EQ(version->geometry(), QRect(60, 16, 179, 13));
            EXPECT_EQ(version->buddy(), nullptr) << "no mnemonic processing";

            auto* notice = qobject_cast<QLabel*>(WindowOf(*about).Controls()[2].widget);
            ASSERT_NE(notice, nullptr);
            EXPECT_FALSE(notice->text().isEmpty());
            EXPECT_EQ(notice->geometry(), QRect(60, 41, 245, 13));
            // The text is measured in the label's own font and must fit in the 245 pixels just
            // checked, or the end of the notice would be cut off.
            EXPECT_LE(notice->fontMetrics().horizontalAdvance(notice->text()), notice->width())
                << "the notice fits on its one line";

            auto* ok = qobject_cast<QPushButton*>(WindowOf(*about).GetDlgItem(platform::IDOK));
            ASSERT_NE(ok, nullptr);
            // The button found by its id must also be the last of the four controls, which ties
            // IDOK to its place in the template.
            EXPECT_EQ(ok, WindowOf(*about).Controls()[3].widget);
            EXPECT_EQ(ok->text(), "OK");
            EXPECT_EQ(ok->geometry(), QRect(267, 11, 48, 23));
            EXPECT_TRUE(ok->isDefault());
            EXPECT_EQ(WindowOf(*about).focusWidget(), ok);
            // This closes the box, so that the main dialog's step can go on and send Escape.
            Click(ok);
        });
    mainDialog.DoModal();
}

// What a user sees of the main dialog.
struct MainDialogState {
    QString file, target;
    bool done, go, pick;
    int bar;
    QRect geometry;
    Qt::WindowStates state;
    // Compared by address, which works because both snapshots are taken from the same dialog while
    // it is open.
    QWidget* focus;

    static MainDialogState Of(CDownloadDlg& dialog) {
        const MainControls controls(dialog);
        // The values must stay in the order the fields are declared in. The three enabled flags
        // are all bool, so swapping two of them would still compile and only mix up the snapshot.
        return {controls.file->text(),         controls.target->text(),
                controls.done->isEnabled(),    controls.go->isEnabled(),
                controls.pick->isEnabled(),    controls.progress->value(),
                WindowOf(dialog).geometry(),   WindowOf(dialog).windowState(),
                WindowOf(dialog).focusWidget()};
    }
    // A field added to the struct has to be added here as well, or a change in it goes unnoticed.
    bool operator==(const MainDialogState& other) const {
        return file == other.file && target == other.target && done == other.done &&
               go == other.go && pick == other.pick && bar == other.bar &&
               geometry == other.geometry && state == other.state && focus == other.focus;
    }
};

struct CloseCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    std::function<void(CAboutDlg&)> close;
};

class AboutBoxClose : public testing::TestWithParam<CloseCase> {};

TEST_P(AboutBoxClose, EndsItAndLeavesTheMainDialogAsItWas) {
    CDownloadDlg mainDialog;
    // Both snapshots start out equal, so their comparison would pass even if no step ran.
    // aboutEnded, false until the box's step has run, is what catches that.
    MainDialogState before{}, after{};
    bool aboutEnded = false;
    ModalScript script;
    script
        .On<CDownloadDlg>("the main dialog",
                          [&](CDownloadDlg* shown) {
                              const MainControls controls(*shown);
                              controls.file->setText("/somewhere/main.hex");
                              QTest::keyClicks(controls.target, "LPT2:");
                              controls.progress->setValue(37);
                              controls.go->setEnabled(false);
                              controls.go->setFocus();
                              controls.pick->setFocus();
                              // Taken after the last change and just before the command, so that
                              // only the opening and closing of the box lies between the two
                              // snapshots.
                              before = MainDialogState::Of(*shown);
                              shown->SendSysCommand(IDM_ABOUT);
                              after = MainDialogState::Of(*shown);
                              QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
                          })
        .On<CAboutDlg>("the About box", [&](CAboutDlg* about) {
            GetParam().close(*about);
            // Read inside the step, while the box object still exists; after DoModal the pointer
            // could no longer be used.
            aboutEnded = !WindowOf(*about).isVisible();
        });
    mainDialog.DoModal();
    EXPECT_TRUE(aboutEnded);
    EXPECT_TRUE(before == after);
}

// The last argument names the cases, giving for example
// Ways/AboutBoxClose.EndsItAndLeavesTheMainDialogAsItWas/Escape.
INSTANTIATE_TEST_SUITE_P(
    Ways, AboutBoxClose,
    testing::Values(
        CloseCase{"OkButton",
                  [](CAboutDlg& about) {
                      Click(qobject_cast<QPushButton*>(WindowOf(about).GetDlgItem(platform::IDOK)));
                  }},
        CloseCase{"Enter",
                  [](CAboutDlg& about) { QTest::keyClick(&WindowOf(about), Qt::Key_Return); }},
        CloseCase{"Escape",
                  [](CAboutDlg& about) { QTest::keyClick(&WindowOf(about), Qt::Key_Escape); }},
        CloseCase{"CloseBox", [](CAboutDlg& about) { WindowOf(about).close(); }}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
