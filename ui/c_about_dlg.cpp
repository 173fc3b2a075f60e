// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/c_about_dlg.h"

#include "ui/resource_ids.h"

// Builds the dialog from the IDD_ABOUT resource and adds no behaviour.
CAboutDlg::CAboutDlg() : platform::Dialog(IDD_ABOUT) {}
