// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "platform/ui/command_ids.h"
#include "tests/ui/ui_test_support.h"
#include "ui/c_download_dlg.h"
#include "ui/resource_ids.h"

namespace ui_testing {

// The main dialog's controls, found by id as a test reaches them.
struct MainControls {
    // Looks up all the widgets at once, so build it while the dialog is shown, as the tests do
    // inside their steps.
    explicit MainControls(const CDownloadDlg& dialog)
        : done(ControlOf<QPushButton>(dialog, platform::IDOK)),
          go(ControlOf<QPushButton>(dialog, IDC_GO)),
          pick(ControlOf<QPushButton>(dialog, IDC_PICK_FILE)),
          file(ControlOf<QLineEdit>(dialog, IDC_FILE)),
          target(ControlOf<QLineEdit>(dialog, IDC_TARGET)),
          progress(ControlOf<QProgressBar>(dialog, IDC_PROGRESS)) {}

    // These pointers are borrowed: nothing here deletes them, and they are of use only as long as
    // the dialog's widgets exist.
    QPushButton* done;
    QPushButton* go;
    QPushButton* pick;
    QLineEdit* file;
    QLineEdit* target;
    QProgressBar* progress;
};

}  // namespace ui_testing
