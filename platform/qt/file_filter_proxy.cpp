// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/file_filter_proxy.h"

#include <QFileSystemModel>

#include "platform/qt/file_filter.h"

namespace platform {

void FileFilterProxy::SetPatterns(const QStringList& patterns) {
    patterns_ = patterns;
    // Rows already listed were judged by the old patterns, so the filter has to run again.
    invalidateFilter();
}

Qt::ItemFlags FileFilterProxy::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsEnabled : flags;
}

bool FileFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Only a file-system model can tell folders from files; over any other source nothing is
    // filtered.
    if (files == nullptr) return true;
    const QModelIndex index = files->index(sourceRow, 0, sourceParent);
    // Folders pass before any pattern is tried, or the user could not browse into them.
    return files->isDir(index) || MatchesFilePatterns(files->fileName(index), patterns_);
}

}  // namespace platform
