// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/file_open_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <vector>

#include "platform/qt/file_filter.h"
#include "platform/qt/file_filter_proxy.h"
#include "platform/qt/native_window.h"
#include "platform/ui/command_ids.h"

namespace platform {

struct FileOpenDialog::Impl {
    Impl(QWidget* owner, const QString& initialFileName, const QString& filter);

    void UseEntry(const QString& text);

    // Members are initialised in this order, so dialog must stand before proxy, which takes it as
    // its parent.
    QFileDialog dialog;
    FileFilterProxy* proxy;  // owned by dialog
    std::vector<FileFilterEntry> entries;
};

FileOpenDialog::Impl::Impl(QWidget* owner, const QString& initialFileName, const QString& filter)
    : dialog(owner), proxy(new FileFilterProxy(&dialog)), entries(ParseFileFilter(filter)) {
    // The desktop's own dialogs match patterns in one letter case only and let "*.*" hide
    // names without a dot, so Qt's dialog is used, with the listing decided by the proxy.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // This makes the dialog's own file-system model the proxy's source, so sourceModel() has
    // something to return only after it. The option above comes first because a native dialog has
    // no Qt views for a proxy to feed.
    dialog.setProxyModel(proxy);
    // Names that miss the model's own filter are now greyed out instead of hidden, so their rows
    // still reach the proxy, whose flags() enables them again.
    if (auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel()))
        files->setNameFilterDisables(true);
    dialog.setWindowTitle(QStringLiteral("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);

    QStringList texts;
    for (const FileFilterEntry& entry : entries) texts << entry.text;
    dialog.setNameFilters(texts);
    // The signal carries only the filter's text, which UseEntry looks up in entries.
    QObject::connect(&dialog, &QFileDialog::filterSelected, proxy,
                     [this](const QString& text) { UseEntry(text); });
    // filterSelected reports a choice made by the user, not this call, so the first entry's
    // patterns are set directly. Without that the proxy would start with an empty list and show
    // folders only.
    if (!texts.isEmpty()) {
        dialog.selectNameFilter(texts.front());
        UseEntry(texts.front());
    }
    if (!initialFileName.isEmpty()) dialog.selectFile(initialFileName);
}

// The first entry with this text wins, so entries that share a text share the first one's
// patterns. An unknown text leaves the patterns as they were.
void FileOpenDialog::Impl::UseEntry(const QString& text) {
    for (const FileFilterEntry& entry : entries) {
        if (entry.text == text) {
            proxy->SetPatterns(entry.patterns);
            return;
        }
    }
}

FileOpenDialog::FileOpenDialog(Dialog* owner, const std::string& initialFileName,
                               const std::string& filter)
    : impl_(std::make_unique<Impl>(owner != nullptr ? &NativeWindow(*owner) : nullptr,
                                   QString::fromStdString(initialFileName),
                                   QString::fromStdString(filter))) {}

FileOpenDialog::~FileOpenDialog() = default;

// Any result but Accepted, such as closing the window, counts as IDCANCEL.
int FileOpenDialog::DoModal() {
    return impl_->dialog.exec() == QDialog::Accepted ? static_cast<int>(IDOK)
                                                     : static_cast<int>(IDCANCEL);
}

// Empty when nothing is selected. ExistingFile mode allows one file, so the first is the whole
// choice.
std::string FileOpenDialog::PathName() const {
    const QStringList chosen = impl_->dialog.selectedFiles();
    return chosen.isEmpty() ? std::string()
                            : QFileInfo(chosen.front()).absoluteFilePath().toStdString();
}

}  // namespace platform
