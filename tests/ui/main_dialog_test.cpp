// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "platform/qt/dialog_units.h"
#include "tests/ui/main_dialog_controls.h"
#include "tests/ui/modal_script.h"

namespace {

using ui_testing::WindowOf;

using ui_testing::MainControls;
using ui_testing::ModalScript;

// Checks the main dialog as it first appears and how it behaves while open: the place, text and
// class of its controls, the Tab order, the starting state, the layout when maximized and the
// painting of the progress bar. Each test registers one step for the dialog, which makes its
// checks while the dialog is shown and ends it with Escape, so that DoModal returns. Sizes in
// pixels hold only for the 6 by 13 base units that the first test confirms.
QString TextOf(const QWidget* widget) {
    if (auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    // Other widgets have no text to compare; the progress bar ends up here and is expected to give
    // an empty string.
    return {};
}

// One row per control, in template order, since the test pairs rows and controls by index.
struct ExpectedControl {
    const char* className;
    QString text;
    int id;
    QRect pixels;
};

TEST(MainDialogLayout, ControlsFollowTemplate102InPixelsOfTheDialogFont) {
    // Dialog units at 6 by 13 base units: x times 6 over 4 and y times 13 over 8, rounded.
    const std::vector<ExpectedControl> expected = {
        {"QPushButton", "&Done", 1, {332, 76, 75, 23}},
        {"QLineEdit", "", 1000, {26, 36, 281, 23}},
        {"QProgressBar", "", 1001, {23, 143, 275, 23}},
        {"QLabel", "Progress:", -1, {24, 122, 45, 13}},
        {"QLabel", "File:", -1, {27, 16, 21, 13}},
        {"QPushButton", "&Go!", 1002, {332, 47, 75, 23}},
        {"QLineEdit", "", 1003, {26, 91, 215, 23}},
        {"QLabel", "Target:", -1, {27, 73, 36, 13}},
        {"QPushButton", "&Pick File", 1004, {332, 18, 75, 23}},
    };
    CDownloadDlg dialog;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        // Measured from the font the dialog really uses. If these units differ, the pixel checks
        // below fail as a consequence, so look at this failure first.
        const auto units =
            platform::DialogBaseUnits::OfFont(WindowOf(*shown).font(), &WindowOf(*shown));
        EXPECT_EQ(units.width, 6) << "the stand-in for MS Sans Serif 8 pt";
        EXPECT_EQ(units.height, 13) << "the stand-in for MS Sans Serif 8 pt";
        EXPECT_EQ(WindowOf(*shown).windowTitle(), "BrindleCast");
        EXPECT_EQ(WindowOf(*shown).size(), QSize(417, 177));

        // Stops the step on a mismatch, because the loop indexes both lists with the same number.
        ASSERT_EQ(WindowOf(*shown).Controls().size(), expected.size());
        for (size_t index = 0; index < expected.size(); ++index) {
            SCOPED_TRACE("control " + std::to_string(index + 1));
            const platform::Control& control = WindowOf(*shown).Controls()[index];
            // This compares the exact class, so a subclass with its own meta-object would not pass
            // for the Qt class named.
            EXPECT_STREQ(control.widget->metaObject()->className(), expected[index].className);
            EXPECT_EQ(control.id, expected[index].id);
            EXPECT_EQ(TextOf(control.widget), expected[index].text);
            const QRect geometry = control.widget->geometry();
            // Labels are held to their corner, height and least width; other controls must match
            // the whole rectangle.
            if (qobject_cast<QLabel*>(control.widget) == nullptr) {
                EXPECT_EQ(geometry, expected[index].pixels);
            } else {
                // A static may grow to the right so that its whole text shows.
                EXPECT_EQ(geometry.topLeft(), expected[index].pixels.topLeft());
                EXPECT_EQ(geometry.height(), expected[index].pixels.height());
                EXPECT_GE(geometry.width(), expected[index].pixels.width());
                EXPECT_GE(geometry.width(),
                          control.widget->fontMetrics().horizontalAdvance(expected[index].text));
            }
            EXPECT_TRUE(control.widget->isVisible());
        }
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
}

TEST(MainDialogLayout, TabMovesThroughTheTabStopsInTemplateOrderFromDone) {
    CDownloadDlg dialog;
    std::vector<QWidget*> visited;
    std::vector<QWidget*> expected;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        // Five controls take part, so five Tab presses lead from Done back to Done. The labels and
        // the progress bar are skipped.
        expected = {controls.done,   controls.file, controls.go,
                    controls.target, controls.pick, controls.done};
        // Asks the window rather than the application for the focus widget, which works even when
        // the window is not the active one.
        visited.push_back(WindowOf(*shown).focusWidget());
        for (int step = 1; step < 6; ++step) {
            QTest::keyClick(WindowOf(*shown).focusWidget(), Qt::Key_Tab);
            visited.push_back(WindowOf(*shown).focusWidget());
        }
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
    EXPECT_EQ(visited, expected);
}

TEST(MainDialogLayout, StartsEmptyWithAllButtonsEnabledAndDoneAsTheDefault) {
    CDownloadDlg dialog;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        EXPECT_TRUE(controls.file->text().isEmpty());
        // The File box can't be typed into, while the Target box can.
        EXPECT_TRUE(controls.file->isReadOnly());
        EXPECT_TRUE(controls.target->text().isEmpty());
        EXPECT_FALSE(controls.target->isReadOnly());
        EXPECT_EQ(controls.progress->value(), 0);
        EXPECT_EQ(controls.progress->minimum(), 0);
        EXPECT_EQ(controls.progress->maximum(), 100);
        EXPECT_FALSE(controls.progress->isTextVisible());
        for (QPushButton* button : {controls.done, controls.go, controls.pick})
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        // Just one of the three buttons is the default, and it also holds the focus at the start.
        EXPECT_TRUE(controls.done->isDefault());
        EXPECT_FALSE(controls.go->isDefault());
        EXPECT_FALSE(controls.pick->isDefault());
        EXPECT_EQ(WindowOf(*shown).focusWidget(), controls.done);

        const Qt::WindowFlags flags = WindowOf(*shown).windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        // The minimum equals the starting size, so the dialog can only grow.
        EXPECT_EQ(WindowOf(*shown).minimumSize(), QSize(417, 177)) << "it cannot be made smaller";

        const QList<QSize> iconSizes = WindowOf(*shown).windowIcon().availableSizes();
        EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));
        EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
}

TEST(MainDialogLayout, ControlsStayInPlaceWhenMaximized) {
    CDownloadDlg dialog;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        // Geometry is relative to the parent, so moving the window on the screen does not affect
        // the comparison.
        std::vector<QRect> before;
        for (const platform::Control& control : WindowOf(*shown).Controls())
            before.push_back(control.widget->geometry());

        shown->SendSysCommand(platform::SC_MAXIMIZE);
        ASSERT_TRUE(ui_testing::WaitFor([&] { return WindowOf(*shown).isMaximized(); }));
        // The maximized state may be reported before the new size arrives. Comparing earlier could
        // pass simply because nothing had been resized yet.
        ASSERT_TRUE(ui_testing::WaitFor([&] { return WindowOf(*shown).width() > 417; }));
        for (size_t index = 0; index < before.size(); ++index)
            EXPECT_EQ(WindowOf(*shown).Controls()[index].widget->geometry(), before[index])
                << index;

        shown->SendSysCommand(platform::SC_RESTORE);
        // Restoring has to bring back the exact size from the template, not just end the maximized
        // state.
        EXPECT_TRUE(
            ui_testing::WaitFor([&] { return WindowOf(*shown).size() == QSize(417, 177); }));
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
}

TEST(MainDialogProgress, SetProgressRepaintsTheBarAtOnceWhenItsPositionChanges) {
    // A filter that counts the bar's paint events.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            // Returning false lets the paint event go on to the bar, so counting does not change
            // what is drawn.
            return false;
        }
    };
    CDownloadDlg dialog;
    ModalScript script;
    script.On<CDownloadDlg>("the main dialog", [&](CDownloadDlg* shown) {
        const MainControls controls(*shown);
        PaintCounter counter;
        controls.progress->installEventFilter(&counter);
        // No event loop runs between this call and the checks, so a paint counted here came from
        // within SetProgress itself.
        shown->SetProgress(40);
        EXPECT_EQ(controls.progress->value(), 40);
        EXPECT_GE(counter.paints, 1) << "painted before any event was processed";
        // One change may cause more than one paint, so the second call is measured against this
        // count and not against 1.
        const int paintsAt40 = counter.paints;
        shown->SetProgress(40);
        EXPECT_EQ(counter.paints, paintsAt40) << "repainted a position it already showed";
        controls.progress->removeEventFilter(&counter);
        QTest::keyClick(&WindowOf(*shown), Qt::Key_Escape);
    });
    dialog.DoModal();
}

}  // namespace
