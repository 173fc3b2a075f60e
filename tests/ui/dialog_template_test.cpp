// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialog_template.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/qt/resource_loader.h"

namespace {

using platform::ControlStyle;
using platform::ControlStyles;
using platform::DialogStyle;

// Feeds JSON text to the dialog template parser, checks the structure that comes back, and checks
// the complaint thrown for text the parser refuses. Template wraps a control list and a style
// array in a fixed window description, so a case spells out only the part it is about. The later
// tests go through the resource loader instead, asking for dialogs and strings by number.
QByteArray Template(const char* controls, const char* style = R"(["popup", "caption"])") {
    return QByteArray(R"({"id": 7, "title": "T", "font": {"face": "MS Sans Serif", "points": 8},
                          "size": [100, 50], "style": )") +
           style + R"(, "extendedStyle": ["appwindow"], "controls": [)" + controls + "]}";
}

TEST(DialogTemplate, ReadsTheWindowAndEachControlInOrder) {
    const platform::DialogTemplate parsed = platform::ParseDialogTemplate(Template(
        R"({"class": "button", "text": "&Go!", "id": 1002, "style": ["child", "tabstop"],
            "rect": [1, 2, 3, 4]},
           {"class": "static", "icon": 128, "id": -1, "style": ["icon"], "rect": [5, 6, 7, 8]})"));
    EXPECT_EQ(parsed.id, 7);
    EXPECT_EQ(parsed.title, "T");
    EXPECT_EQ(parsed.fontFace, "MS Sans Serif");
    EXPECT_EQ(parsed.fontPoints, 8);
    EXPECT_EQ(parsed.size, QSize(100, 50));
    // The parser merges "style" and "extendedStyle" into one set of flags: caption comes from the
    // first array and appwindow from the second.
    EXPECT_EQ(parsed.style, DialogStyle::Caption | DialogStyle::AppWindow) << "popup is implied";
    // Must stop the test on a mismatch, because the lines below index the vector.
    ASSERT_EQ(parsed.controls.size(), 2u);
    EXPECT_EQ(parsed.controls[0].controlClass, platform::ControlClass::Button);
    EXPECT_EQ(parsed.controls[0].text, "&Go!");
    EXPECT_EQ(parsed.controls[0].id, 1002);
    EXPECT_EQ(parsed.controls[0].style, ControlStyles(ControlStyle::TabStop)) << "child is implied";
    EXPECT_EQ(parsed.controls[0].rect, QRect(1, 2, 3, 4));
    EXPECT_EQ(parsed.controls[1].iconId, 128);
}

TEST(DialogTemplate, RefusesWhatItCannotBuildAndSaysWhere) {
    struct Case {
        QByteArray json;
        const char* complaint;
    };
    // Complaints number controls from 1, so the only control in a case is "control 1".
    const std::vector<Case> cases = {
        {"not json", "not a JSON object"},
        {Template("", R"(["popup", "thickframe"])"), "unknown style 'thickframe' in 'style'"},
        {Template(R"({"class": "listbox", "text": "", "id": 1, "style": [], "rect": [0,0,1,1]})"),
         "control 1: unknown class 'listbox'"},
        {Template(
             R"({"class": "edit", "text": "", "id": 1, "style": ["bold"], "rect": [0,0,1,1]})"),
         "control 1: unknown style 'bold'"},
        {Template(R"({"class": "edit", "text": "", "id": 1, "style": []})"), "'rect' is missing"},
        {Template(R"({"class": "edit", "text": "", "id": 1, "style": [], "rect": [0,0,1]})"),
         "'rect' does not hold 4 numbers"},
        {Template(R"({"class": "static", "id": -1, "style": ["icon"], "rect": [0,0,1,1]})"),
         "'icon' is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.complaint);
        try {
            platform::ParseDialogTemplate(c.json);
            // Reached only when the parser returns without throwing, which fails the case. An
            // exception of another type isn't caught here and fails the whole test.
            ADD_FAILURE() << "accepted";
        } catch (const platform::TemplateError& error) {
            // A complaint needs to be only a part of the message, so the wording around it may
            // change freely.
            EXPECT_NE(std::string(error.what()).find(c.complaint), std::string::npos)
                << error.what();
        }
    }
}

TEST(DialogTemplate, TheProgramsTemplatesLoadFromItsResources) {
    EXPECT_EQ(platform::LoadDialogTemplate(102).controls.size(), 9u);
    EXPECT_EQ(platform::LoadDialogTemplate(100).controls.size(), 4u);
    // Dialogs and strings are numbered apart: 101 is no dialog, yet it is a string in the next
    // test.
    EXPECT_THROW(platform::LoadDialogTemplate(101), platform::TemplateError);
}

TEST(ResourceStrings, HoldTheAboutItemAndTheSocketsFailure) {
    EXPECT_EQ(platform::LoadString(101), "&About Brindlecast...");
    EXPECT_EQ(platform::LoadString(103), "Windows sockets initialization failed.");
    // A missing string gives empty text, where a missing dialog throws.
    EXPECT_EQ(platform::LoadString(102), "") << "no such string";
}

}  // namespace
