// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/c_download_app.h"

#include "platform/sockets_init.h"
#include "platform/ui/command_ids.h"
#include "platform/ui/resources.h"
#include "ui/c_download_dlg.h"
#include "ui/resource_ids.h"

const platform::MessageMap CDownloadApp::messageMap_ = {
    platform::MapCommand(platform::ID_HELP, &CDownloadApp::OnHelp),
};

CDownloadApp::CDownloadApp(SocketsInit initSockets)
    : initSockets_(initSockets != nullptr ? initSockets : &platform::InitSockets) {
    SetVersion(BRINDLECAST_VERSION);
    SetDesktopEntry("brindlecast");
}

bool CDownloadApp::InitInstance() {
    if (!initSockets_()) {
        MessageBox(platform::LoadString(IDS_SOCKETS_INIT_FAILED));
        SetExitCode(1);
        return false;
    }

    // The platform's controls need no control-container support and have their
    // three-dimensional look already, so nothing is to be enabled for them.

    CDownloadDlg dialog;
    SetMainWindow(&dialog);
    dialog.DoModal();
    SetMainWindow(nullptr);
    return false;
}
