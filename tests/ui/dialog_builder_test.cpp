// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialog_builder.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Parses small JSON templates, builds them into a QDialog and checks the resulting Qt widgets. The
// helper supplies the fixed frame of title, font, size and style, so each test passes only its
// control objects, separated by commas and without the enclosing brackets. BuildDialog returns the
// controls in template order, which is why the tests pick them by index.
platform::DialogTemplate SmallTemplate(const char* controls) {
    return platform::ParseDialogTemplate(
        QByteArray(R"({"id": 9, "title": "Small", "font": {"face": "MS Sans Serif", "points": 8},
                       "size": [200, 100], "style": ["caption", "sysmenu"], "extendedStyle": [],
                       "controls": [)") +
        controls + "]}");
}

TEST(DialogBuilder, AStaticsMnemonicFocusesTheNextTabStopUnlessItTakesNoPrefix) {
    QDialog dialog;
    const auto controls = platform::BuildDialog(SmallTemplate(R"(
          {"class": "static", "text": "&Name:", "id": -1, "style": ["child", "visible", "left"],
           "rect": [0, 0, 40, 8]},
          {"class": "static", "text": "hint", "id": -1, "style": ["child", "visible", "left"],
           "rect": [0, 10, 40, 8]},
          {"class": "edit", "text": "", "id": 10, "style": ["child", "visible", "tabstop"],
           "rect": [50, 0, 60, 14]},
          {"class": "static", "text": "A&B", "id": -1,
           "style": ["child", "visible", "left", "noprefix"], "rect": [0, 20, 40, 8]},
          {"class": "edit", "text": "", "id": 11, "style": ["child", "visible", "tabstop"],
           "rect": [50, 20, 60, 14]})"),
                                                dialog, nullptr);
    ASSERT_EQ(controls.size(), 5u);
    // The label's buddy is control 2, not control 1: the static between them has no tabstop style
    // and is skipped.
    EXPECT_EQ(static_cast<QLabel*>(controls[0].widget)->buddy(), controls[2].widget);
    // An edit with a tab stop follows this label directly, so the missing buddy comes from
    // noprefix and not from the lack of a target. Its ampersand stays in the text as an ordinary
    // character.
    EXPECT_EQ(static_cast<QLabel*>(controls[3].widget)->buddy(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(controls[3].widget)->text(), "A&B");
}

TEST(DialogBuilder, OnlyTabStopsAreReachedWithTabAndHiddenControlsStayHidden) {
    QDialog dialog;
    const auto controls = platform::BuildDialog(SmallTemplate(R"(
          {"class": "button", "text": "One", "id": 1, "style": ["child", "visible", "tabstop"],
           "rect": [0, 0, 40, 14]},
          {"class": "button", "text": "Two", "id": 2, "style": ["child", "visible"],
           "rect": [0, 20, 40, 14]},
          {"class": "edit", "text": "x", "id": 3, "style": ["child", "tabstop", "border"],
           "rect": [0, 40, 40, 14]})"),
                                                dialog, nullptr);
    // A child of a hidden dialog is never visible, so without this call the visibility check below
    // would pass for any control.
    dialog.show();
    EXPECT_EQ(controls[0].widget->focusPolicy(), Qt::StrongFocus);
    // A button without tabstop can still take the focus by a click, but Tab passes it by;
    // StrongFocus allows both.
    EXPECT_EQ(controls[1].widget->focusPolicy(), Qt::ClickFocus);
    // This edit has tabstop but lacks the visible style, and showing the dialog must not reveal
    // it.
    EXPECT_FALSE(controls[2].widget->isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Small");
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "no maximize box: a fixed size";
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    dialog.hide();
}

}  // namespace
