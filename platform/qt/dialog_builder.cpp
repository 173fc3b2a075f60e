// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialog_builder.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "platform/qt/dialog_units.h"
#include "platform/qt/icon_metrics.h"
#include "platform/qt/native_window.h"
#include "platform/qt/resource_loader.h"

namespace platform {

namespace {

// Turns a parsed template into a live window with its controls. BuildDialog sets the font,
// measures the base units from it and shapes the window, then creates, places and records one
// widget per template control. Mnemonics and tab order are set in passes over the finished list,
// since they link a control to later ones. The recorded list and the template's list share their
// indexes, and the focus policy given at creation decides what the tab order includes.
Qt::WindowFlags WindowFlagsFor(DialogStyles style) {
    Qt::WindowFlags flags = style.testFlag(DialogStyle::AppWindow) ? Qt::Window : Qt::Dialog;
    // Turns off Qt's default title bar hints, so that just the buttons the template names are
    // asked for.
    flags |= Qt::CustomizeWindowHint;
    if (style.testFlag(DialogStyle::Caption)) flags |= Qt::WindowTitleHint;
    if (style.testFlag(DialogStyle::SysMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style.testFlag(DialogStyle::MinimizeBox)) flags |= Qt::WindowMinimizeButtonHint;
    if (style.testFlag(DialogStyle::MaximizeBox)) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

QFont FontFor(const DialogTemplate& dialogTemplate) {
    QFont font(dialogTemplate.fontFace);
    // Lets Qt fall back to some sans-serif font when the named face is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(dialogTemplate.fontPoints);
    return font;
}

void SetUpWindow(const DialogTemplate& dialogTemplate, QDialog& dialog, QWidget* owner,
                 DialogBaseUnits units) {
    const Qt::WindowFlags flags = WindowFlagsFor(dialogTemplate.style);
    if (owner != nullptr) {
        // Parent and flags go in together: setParent without flags would clear the window flags
        // and embed the dialog in its owner as a plain child.
        dialog.setParent(owner, flags);
    } else {
        dialog.setWindowFlags(flags);
    }
    dialog.setWindowTitle(dialogTemplate.title);
    dialog.setSizeGripEnabled(false);
    const QSize size = units.ToPixels(dialogTemplate.size);
    // Without a sizing border the window keeps its size; a window that can be maximized may
    // only grow, and its controls stay where they are.
    if (dialogTemplate.style.testFlag(DialogStyle::MaximizeBox)) {
        dialog.setMinimumSize(size);
        dialog.resize(size);
    } else {
        dialog.setFixedSize(size);
    }
}

// A control without a tab stop can still be clicked into. The Qt::TabFocus bit, present in
// StrongFocus but not in ClickFocus, is what SetTabOrder later tests.
Qt::FocusPolicy FocusPolicyFor(const ControlTemplate& control) {
    return control.style.testFlag(ControlStyle::TabStop) ? Qt::StrongFocus : Qt::ClickFocus;
}

QWidget* CreateButton(const ControlTemplate& control, QDialog& dialog) {
    auto* button = new QPushButton(control.text, &dialog);
    // A focused button takes over Enter; the default button has it while the focus is on something
    // other than a button.
    button->setAutoDefault(true);
    button->setDefault(control.style.testFlag(ControlStyle::DefPushButton));
    button->setFocusPolicy(FocusPolicyFor(control));
    return button;
}

QWidget* CreateEdit(const ControlTemplate& control, QDialog& dialog) {
    auto* edit = new QLineEdit(control.text, &dialog);
    edit->setReadOnly(control.style.testFlag(ControlStyle::ReadOnly));
    edit->setFrame(control.style.testFlag(ControlStyle::Border));
    edit->setFocusPolicy(FocusPolicyFor(control));
    return edit;
}

QWidget* CreateStatic(const ControlTemplate& control, QDialog& dialog) {
    auto* label = new QLabel(&dialog);
    label->setFocusPolicy(Qt::NoFocus);
    if (control.style.testFlag(ControlStyle::Icon)) {
        // Uses the same size as GeometryFor gives an icon static, so the picture fills its label
        // exactly.
        label->setPixmap(NativeIcon(LoadIcon(control.iconId)).pixmap(NativeLargeIconSize()));
        return label;
    }
    // Keeps text that looks like markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(control.text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(control.style.testFlag(ControlStyle::Left));
    return label;
}

QWidget* CreateProgressBar(QDialog& dialog) {
    auto* bar = new QProgressBar(&dialog);
    bar->setRange(0, 100);
    // A new QProgressBar reports -1 until it is given a value.
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

QWidget* CreateControl(const ControlTemplate& control, QDialog& dialog) {
    switch (control.controlClass) {
        case ControlClass::Button:
            return CreateButton(control, dialog);
        case ControlClass::Edit:
            return CreateEdit(control, dialog);
        case ControlClass::Static:
            return CreateStatic(control, dialog);
        case ControlClass::ProgressBar:
            return CreateProgressBar(dialog);
    }
    // Reached just for a value outside the enumeration, as each enumerator returns above.
    throw TemplateError("unknown control class");
}

QRect GeometryFor(const ControlTemplate& control, const QWidget& widget, DialogBaseUnits units) {
    QRect pixels = units.ToPixels(control.rect);
    // An icon static takes the size of its icon, whatever the template says.
    if (control.style.testFlag(ControlStyle::Icon))
        return {pixels.topLeft(), NativeLargeIconSize()};
    // The templates were laid out for narrower glyphs than the stand-in font's; a one-line
    // static grows to the right rather than cut its text off.
    if (control.controlClass == ControlClass::Static) {
        const QFontMetrics metrics = widget.fontMetrics();
        // Less than two lines high counts as one line. With a 16-pixel font, 8 units give 16
        // pixels, below 32, so the width may grow; 16 units give 32, and the template's width
        // stays.
        if (pixels.height() < 2 * metrics.height())
            pixels.setWidth(std::max(pixels.width(), metrics.horizontalAdvance(control.text)));
    }
    return pixels;
}

// A static's mnemonic moves the focus to the next control that takes it, as a label
// does for the box after it.
void SetMnemonicBuddies(const DialogTemplate& dialogTemplate,
                        const std::vector<Control>& controls) {
    // Relies on controls holding one entry per template control, in the same order.
    for (size_t index = 0; index < controls.size(); ++index) {
        const ControlTemplate& control = dialogTemplate.controls[index];
        if (control.controlClass != ControlClass::Static ||
            control.style.testFlag(ControlStyle::NoPrefix) || !control.text.contains('&'))
            continue;
        for (size_t next = index + 1; next < controls.size(); ++next) {
            if (dialogTemplate.controls[next].style.testFlag(ControlStyle::TabStop)) {
                // The cast holds because CreateStatic makes a QLabel for each Static. QLabel
                // treats & as a mnemonic only once it has a buddy, so a NoPrefix text, skipped
                // above, shows its & as written.
                static_cast<QLabel*>(controls[index].widget)->setBuddy(controls[next].widget);
                break;
            }
        }
    }
}

// Links neighbours pairwise, passing over what Tab cannot reach: with the second of four controls
// skipped, the calls are first to third, then third to fourth. It goes by the widget's policy, so
// a static marked as a tab stop is left out too.
void SetTabOrder(const std::vector<Control>& controls) {
    QWidget* previous = nullptr;
    for (const Control& control : controls) {
        if (!(control.widget->focusPolicy() & Qt::TabFocus)) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, control.widget);
        previous = control.widget;
    }
}

}  // namespace

std::vector<Control> BuildDialog(const DialogTemplate& dialogTemplate, QDialog& dialog,
                                 QWidget* owner) {
    const QFont font = FontFor(dialogTemplate);
    // Must come before the controls are created, as they inherit this font and GeometryFor
    // measures their text with it.
    dialog.setFont(font);
    const DialogBaseUnits units = DialogBaseUnits::OfFont(font, &dialog);
    SetUpWindow(dialogTemplate, dialog, owner, units);

    std::vector<Control> controls;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control, dialog);
        widget->setGeometry(GeometryFor(control, *widget, units));
        // An explicitly hidden child stays hidden when the dialog is shown; the others appear
        // along with it.
        if (!control.style.testFlag(ControlStyle::Visible)) widget->hide();
        controls.push_back({control.id, control.controlClass, widget});
    }
    SetMnemonicBuddies(dialogTemplate, controls);
    SetTabOrder(controls);
    return controls;
}

}  // namespace platform
