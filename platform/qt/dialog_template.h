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

enum class ControlStyle : unsigned {
    Child = 1u << 0,
    Visible = 1u << 1,
    TabStop = 1u << 2,
    Group = 1u << 3,  // starts a group of controls
    PushButton = 1u << 4,
    DefPushButton = 1u << 5,  // the push button that Enter presses
    Border = 1u << 6,
    ReadOnly = 1u << 7,
    AutoHScroll = 1u << 8,  // the text scrolls sideways as it grows past the box
    Left = 1u << 9,         // left-aligned text, wrapped at words
    NoPrefix = 1u << 10,    // an & in the text is shown as it stands, not as a mnemonic
    Icon = 1u << 11,        // a static that shows an icon instead of text
};
Q_DECLARE_FLAGS(ControlStyles, ControlStyle)

enum class DialogStyle : unsigned {
    Popup = 1u << 0,
    Visible = 1u << 1,
    Caption = 1u << 2,
    SysMenu = 1u << 3,
    MinimizeBox = 1u << 4,
    MaximizeBox = 1u << 5,
    ModalFrame = 1u << 6,  // a frame without a sizing border
    ThreeDLook = 1u << 7,
    SetFont = 1u << 8,    // the template names the dialog's font
    AppWindow = 1u << 9,  // has a taskbar button of its own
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
