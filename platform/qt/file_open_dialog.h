#pragma once

#include <QFileDialog>
#include <QString>
#include <vector>

#include "platform/qt/file_filter.h"

namespace platform {

class FileFilterProxy;

// The common dialog for choosing an existing file to open.
class FileOpenDialog {
  public:
    // Starts from initialFileName (its folder and name; the current folder when empty) and
    // lists files by filter, written "text|patterns|...||", its first entry selected.
    FileOpenDialog(QWidget* owner, const QString& initialFileName, const QString& filter);

    // IDOK when the user chose a file, IDCANCEL when not.
    int DoModal();
    // The chosen file's full absolute path.
    QString PathName() const;

  private:
    void UseEntry(const QString& text);

    QFileDialog dialog_;
    FileFilterProxy* proxy_;  // owned by dialog_
    std::vector<FileFilterEntry> entries_;
};

}  // namespace platform
