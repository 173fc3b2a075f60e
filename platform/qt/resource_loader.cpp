// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/resource_loader.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/qt/native_window.h"

namespace platform {

namespace {

QByteArray ReadResource(const QString& path) {
    QFile file(path);
    // A resource that cannot be opened looks the same as an empty one; LoadDialogTemplate reports
    // both as not found.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

const QJsonObject& StringTable() {
    // Parsed once, on first use. A missing or malformed table gives an empty object, so every
    // lookup then yields an empty string.
    static const QJsonObject table =
        QJsonDocument::fromJson(ReadResource(QStringLiteral(":/string/table.json"))).object();
    return table;
}

}  // namespace

std::string LoadString(int id) {
    // An id that is absent, or whose value is not a string, gives an empty string rather than an
    // error.
    return StringTable().value(QString::number(id)).toString().toStdString();
}

Icon LoadIcon(int id) {
    const QDir group(QString(":/icon/%1").arg(id));
    QIcon icon;
    // All sizes go into one QIcon, which picks among them when drawn. A group without images
    // leaves it null, and so the returned Icon.
    for (const QString& image : group.entryList({"*.png"}, QDir::Files))
        icon.addFile(group.filePath(image));
    return IconFromNative(icon);
}

DialogTemplate LoadDialogTemplate(int id) {
    const QByteArray json = ReadResource(QString(":/dialog/%1.json").arg(id));
    if (json.isEmpty()) throw TemplateError("dialog template " + std::to_string(id) + " not found");
    DialogTemplate dialog = ParseDialogTemplate(json);
    // The id inside the file must agree with the one in its name, which catches a template stored
    // under the wrong number.
    if (dialog.id != id)
        throw TemplateError("dialog template " + std::to_string(id) + " holds template " +
                            std::to_string(dialog.id));
    return dialog;
}

}  // namespace platform
