// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

namespace platform {

// Sits between a file dialog's file-system model and its views and decides which files are
// listed, by the patterns of the filter entry in use, so that they match as
// MatchesFilePatterns says rather than as the dialog itself would. Folders are always listed.
class FileFilterProxy : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetPatterns(const QStringList& patterns);

    // Every listed row can be chosen, including those that the file-system model's own name
    // filter would grey out.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    QStringList patterns_;
};

}  // namespace platform
