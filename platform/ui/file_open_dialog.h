// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace platform {

class Dialog;

// The common dialog for choosing an existing file to open.
class FileOpenDialog {
  public:
    // The half's native dialog.
    struct Impl;

    // Owned by owner (or by no window when it is null). Starts from initialFileName (UTF-8;
    // its folder and name; the current folder when empty) and lists files by filter, written
    // "text|patterns|text|patterns||" with the patterns of one entry separated by ';', its
    // first entry selected. Patterns match in any letter case, and "*.*" lists every file.
    FileOpenDialog(Dialog* owner, const std::string& initialFileName, const std::string& filter);
    ~FileOpenDialog();
    FileOpenDialog(const FileOpenDialog&) = delete;
    FileOpenDialog& operator=(const FileOpenDialog&) = delete;

    // IDOK when the user chose a file, IDCANCEL when not.
    int DoModal();
    // The chosen file's full absolute path, in UTF-8.
    std::string PathName() const;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
