// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFlags>
#include <QRect>
#include <QSize>
#include <QString>
#include <stdexcept>
#include <vector>

class QByteArray;

namespace platform {

enum class ControlClass { Button, Edit, Static, ProgressBar };

// The styles that change how a control is built here. A template may name others that
// hold on every control built here anyway; the parser accepts and drops them.
enum class ControlStyle : unsigned {
    Visible = 1u << 0,
    TabStop = 1u << 1,
    DefPushButton = 1u << 2,  // the push button that Enter presses
    Border = 1u << 3,
    ReadOnly = 1u << 4,
    Left = 1u << 5,      // left-aligned text, wrapped at words
    NoPrefix = 1u << 6,  // an & in the text is shown as it stands, not as a mnemonic
    Icon = 1u << 7,      // a static that shows an icon instead of text
};
Q_DECLARE_FLAGS(ControlStyles, ControlStyle)

// Likewise for the window.
enum class DialogStyle : unsigned {
    Caption = 1u << 0,
    SysMenu = 1u << 1,
    MinimizeBox = 1u << 2,
    MaximizeBox = 1u << 3,
    AppWindow = 1u << 4,  // has a taskbar button of its own
};
Q_DECLARE_FLAGS(DialogStyles, DialogStyle)

// One control of a dialog template. Positions and sizes are in dialog units.
struct ControlTemplate {
    ControlClass controlClass;
    QString text;
    int iconId = 0;  // the icon group an icon static shows
    int id;
    ControlStyles style;
    QRect rect;
};

// A dialog as its resource describes it: the window, then its controls in template order,
// which is also their tab order.
struct DialogTemplate {
    int id;
    QString title;
    QString fontFace;
    int fontPoints;
    QSize size;  // of the client area, in dialog units
    DialogStyles style;
    std::vector<ControlTemplate> controls;
};

class TemplateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a template from its JSON text; raises a TemplateError naming what is wrong.
DialogTemplate ParseDialogTemplate(const QByteArray& json);

}  // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::ControlStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(platform::DialogStyles)
