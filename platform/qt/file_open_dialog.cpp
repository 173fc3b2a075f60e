#include "platform/qt/file_open_dialog.h"

#include <QFileInfo>
#include <QFileSystemModel>

#include "platform/qt/command_ids.h"
#include "platform/qt/file_filter_proxy.h"

namespace platform {

FileOpenDialog::FileOpenDialog(QWidget* owner, const QString& initialFileName,
                               const QString& filter)
    : dialog_(owner), proxy_(new FileFilterProxy(&dialog_)), entries_(ParseFileFilter(filter)) {
    // The desktop's own dialogs match patterns in one letter case only and let "*.*" hide
    // names without a dot, so Qt's dialog is used, with the listing decided by the proxy.
    dialog_.setOption(QFileDialog::DontUseNativeDialog);
    dialog_.setProxyModel(proxy_);
    if (auto* files = qobject_cast<QFileSystemModel*>(proxy_->sourceModel()))
        files->setNameFilterDisables(true);
    dialog_.setWindowTitle(QStringLiteral("Open"));
    dialog_.setAcceptMode(QFileDialog::AcceptOpen);
    dialog_.setFileMode(QFileDialog::ExistingFile);

    QStringList texts;
    for (const FileFilterEntry& entry : entries_) texts << entry.text;
    dialog_.setNameFilters(texts);
    QObject::connect(&dialog_, &QFileDialog::filterSelected, proxy_,
                     [this](const QString& text) { UseEntry(text); });
    if (!texts.isEmpty()) {
        dialog_.selectNameFilter(texts.front());
        UseEntry(texts.front());
    }
    if (!initialFileName.isEmpty()) dialog_.selectFile(initialFileName);
}

int FileOpenDialog::DoModal() {
    return dialog_.exec() == QDialog::Accepted ? static_cast<int>(IDOK)
                                               : static_cast<int>(IDCANCEL);
}

QString FileOpenDialog::PathName() const {
    const QStringList chosen = dialog_.selectedFiles();
    return chosen.isEmpty() ? QString() : QFileInfo(chosen.front()).absoluteFilePath();
}

void FileOpenDialog::UseEntry(const QString& text) {
    for (const FileFilterEntry& entry : entries_) {
        if (entry.text == text) {
            proxy_->SetPatterns(entry.patterns);
            return;
        }
    }
}

}  // namespace platform
