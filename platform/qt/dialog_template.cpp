// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialog_template.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <set>

namespace platform {

namespace {

// Parses a dialog template from JSON into a DialogTemplate, checking fields as it goes.
// ParseDialogTemplate reads the window's fields through a Reader and hands each entry of the
// control list to ReadControl, which uses a Reader of its own. The lookup tables turn class and
// style names into enumerators, while the implied sets list names that are accepted and dropped. A
// failed check throws a TemplateError that says where it happened, so a caller never receives a
// half-read template.
const std::map<QString, ControlClass>& ControlClasses() {
    static const std::map<QString, ControlClass> classes = {
        {"button", ControlClass::Button},
        {"edit", ControlClass::Edit},
        {"static", ControlClass::Static},
        {"msctls_progress32", ControlClass::ProgressBar},
    };
    return classes;
}

// Styles a template may name that every control built here has anyway: each is a child
// window, a button is a plain push button unless it is the default one, an edit box scrolls
// sideways as its text grows, and arrow keys do not move within groups.
const std::set<QString>& ImpliedControlStyles() {
    static const std::set<QString> names = {"child", "pushbutton", "autohscroll", "group"};
    return names;
}

// Likewise for the window: a pop-up with a frame that does not size, shown by DoModal, in
// the toolkit's own look and the template's font.
const std::set<QString>& ImpliedDialogStyles() {
    static const std::set<QString> names = {"popup", "visible", "modalframe", "3dlook", "setfont"};
    return names;
}

// Names match exactly, in lower case. A style found neither here nor among the implied ones is an
// error, so a new style needs an entry in one of the two.
const std::map<QString, ControlStyle>& ControlStyleNames() {
    static const std::map<QString, ControlStyle> names = {
        {"visible", ControlStyle::Visible},
        {"tabstop", ControlStyle::TabStop},
        {"defpushbutton", ControlStyle::DefPushButton},
        {"border", ControlStyle::Border},
        {"readonly", ControlStyle::ReadOnly},
        {"left", ControlStyle::Left},
        {"noprefix", ControlStyle::NoPrefix},
        {"icon", ControlStyle::Icon},
    };
    return names;
}

const std::map<QString, DialogStyle>& DialogStyleNames() {
    static const std::map<QString, DialogStyle> names = {
        {"caption", DialogStyle::Caption},
        {"sysmenu", DialogStyle::SysMenu},
        {"minimizebox", DialogStyle::MinimizeBox},
        {"maximizebox", DialogStyle::MaximizeBox},
    };
    return names;
}

// Kept apart from DialogStyleNames because these names are read from another field: "appwindow" is
// accepted in "extendedStyle" but rejected in "style". Both tables feed the same set of flags.
const std::map<QString, DialogStyle>& ExtendedStyleNames() {
    static const std::map<QString, DialogStyle> names = {
        {"appwindow", DialogStyle::AppWindow},
    };
    return names;
}

// Reads fields of one JSON object, naming the object in every complaint.
class Reader {
  public:
    Reader(const QJsonObject& object, QString where) : object_(object), where_(std::move(where)) {}

    // Never returns, which is why the checks below can go on to use a value right after calling
    // it.
    [[noreturn]] void Fail(const QString& what) const {
        throw TemplateError((where_ + ": " + what).toStdString());
    }

    QJsonValue Required(const char* key) const {
        const QJsonValue value = object_.value(QLatin1String(key));
        // Only an absent key is undefined. A JSON null gets through here and is then caught by the
        // type checks of Int, String and Array.
        if (value.isUndefined()) Fail(QString("'%1' is missing").arg(key));
        return value;
    }

    int Int(const char* key) const {
        const QJsonValue value = Required(key);
        if (!value.isDouble()) Fail(QString("'%1' is not a number").arg(key));
        return value.toInt();
    }

    QString String(const char* key) const {
        const QJsonValue value = Required(key);
        if (!value.isString()) Fail(QString("'%1' is not a text").arg(key));
        return value.toString();
    }

    QJsonArray Array(const char* key) const {
        const QJsonValue value = Required(key);
        if (!value.isArray()) Fail(QString("'%1' is not a list").arg(key));
        return value.toArray();
    }

    std::vector<int> Ints(const char* key, int count) const {
        const QJsonArray array = Array(key);
        // An exact count lets callers index the result without checking, as ReadControl does with
        // rect[3].
        if (array.size() != count)
            Fail(QString("'%1' does not hold %2 numbers").arg(key).arg(count));
        std::vector<int> numbers;
        for (const QJsonValue& value : array) {
            if (!value.isDouble())
                Fail(QString("'%1' holds something that is not a number").arg(key));
            numbers.push_back(value.toInt());
        }
        return numbers;
    }

    // Combines the flags of all names in the list; an empty list gives no flags, but the list
    // itself must be there. For a control, "child", "visible" and "tabstop" give Visible and
    // TabStop, 1 | 2 = 3, with "child" dropped as implied.
    template <class Flag>
    QFlags<Flag> Flags(const char* key, const std::map<QString, Flag>& names,
                       const std::set<QString>& implied = {}) const {
        QFlags<Flag> flags;
        for (const QJsonValue& value : Array(key)) {
            if (implied.count(value.toString()) > 0) continue;
            const auto found = names.find(value.toString());
            if (found == names.end())
                Fail(QString("unknown style '%1' in '%2'").arg(value.toString(), key));
            flags |= found->second;
        }
        return flags;
    }

  private:
    // A copy, so a Reader may be built from a temporary object, as ParseDialogTemplate does.
    QJsonObject object_;
    QString where_;
};

ControlTemplate ReadControl(const QJsonObject& object, const QString& where) {
    const Reader reader(object, where);
    // Zeroes everything first, since just one of iconId and text is read below and the other keeps
    // its empty value.
    ControlTemplate control{};
    const auto found = ControlClasses().find(reader.String("class"));
    if (found == ControlClasses().end())
        reader.Fail("unknown class '" + reader.String("class") + "'");
    control.controlClass = found->second;
    control.id = reader.Int("id");
    control.style = reader.Flags("style", ControlStyleNames(), ImpliedControlStyles());
    const std::vector<int> rect = reader.Ints("rect", 4);
    // The four numbers are left, top, width and height, still in dialog units; BuildDialog scales
    // them.
    control.rect = QRect(rect[0], rect[1], rect[2], rect[3]);
    // The style has to be read before this point, because it decides whether "icon" or "text" is
    // the required field.
    if (control.style.testFlag(ControlStyle::Icon)) {
        control.iconId = reader.Int("icon");
    } else {
        control.text = reader.String("text");
    }
    return control;
}

}  // namespace

DialogTemplate ParseDialogTemplate(const QByteArray& json) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A failed parse leaves a null document and a valid list is no object either, so this one test
    // covers both.
    if (!document.isObject())
        throw TemplateError("dialog template: not a JSON object: " +
                            parseError.errorString().toStdString());

    // Serves just to read the id; once that is known, a second Reader names the template by number
    // in its complaints.
    const Reader top(document.object(), "dialog template");
    DialogTemplate dialog{};
    dialog.id = top.Int("id");
    const QString where = QString("dialog template %1").arg(dialog.id);
    const Reader reader(document.object(), where);
    dialog.title = reader.String("title");
    // A "font" that is not an object turns into an empty one, so the complaint is then that 'face'
    // is missing.
    const Reader font(reader.Required("font").toObject(), where + " font");
    dialog.fontFace = font.String("face");
    dialog.fontPoints = font.Int("points");
    const std::vector<int> size = reader.Ints("size", 2);
    dialog.size = QSize(size[0], size[1]);
    // Both lists are required, even when a window has no extended styles and the second is empty.
    dialog.style = reader.Flags("style", DialogStyleNames(), ImpliedDialogStyles()) |
                   reader.Flags("extendedStyle", ExtendedStyleNames());

    const QJsonArray controls = reader.Array("controls");
    for (qsizetype index = 0; index < controls.size(); ++index) {
        // Counts from 1 in messages: index 0 of template 5 is "dialog template 5 control 1".
        const QString controlWhere = QString("%1 control %2").arg(where).arg(index + 1);
        // This Reader has no fields to read; it exists to raise the error in the usual form.
        if (!controls[index].isObject()) Reader({}, controlWhere).Fail("not an object");
        dialog.controls.push_back(ReadControl(controls[index].toObject(), controlWhere));
    }
    return dialog;
}

}  // namespace platform
