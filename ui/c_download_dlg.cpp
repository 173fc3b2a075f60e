// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/c_download_dlg.h"

#include "platform/ui/command_ids.h"
#include "platform/ui/control_binder.h"
#include "platform/ui/engine_text.h"
#include "platform/ui/file_open_dialog.h"
#include "platform/ui/input_discard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint_context.h"
#include "platform/ui/port_completer.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_menu.h"
#include "ui/c_about_dlg.h"
#include "ui/resource_ids.h"

namespace {

// Connects the main dialog's controls and commands to the transfer engine. The message map routes
// commands to the handlers, and DoDataExchange ties the control members to their ids. Go! passes
// the two box texts and the dialog itself to the transfer, which reports back through the
// TransferUi overrides at the end. Text is converted on the way to the engine and back again for
// messages.
const char kMessageCaption[] = "Brindlecast";
const char kFileFilter[] =
    "Flash Files (*.hex)|*.hex|Altera Files (*.ttf)|*.ttf|All Files (*.*)|*.*||";

}  // namespace

const platform::MessageMap CDownloadDlg::messageMap_ = {
    platform::MapSysCommand(&CDownloadDlg::OnSysCommand),
    platform::MapPaint(&CDownloadDlg::OnPaint),
    platform::MapQueryDragIcon(&CDownloadDlg::OnQueryDragIcon),
    platform::MapCommand(IDC_GO, &CDownloadDlg::OnGo),
    platform::MapCommand(IDC_PICK_FILE, &CDownloadDlg::OnPickFile),
};

CDownloadDlg::CDownloadDlg(platform::Dialog* parent, engine::TransferSettings settings)
    : platform::Dialog(IDD_MAIN, parent),
      icon_(platform::LoadIcon(IDI_MAIN)),
      settings_(settings) {}

void CDownloadDlg::DoDataExchange(platform::ControlBinder& binder) {
    platform::Dialog::DoDataExchange(binder);
    binder.Bind(IDC_GO, go_);
    binder.Bind(platform::IDOK, done_);
    binder.Bind(IDC_TARGET, target_);
    binder.Bind(IDC_PROGRESS, progress_);
    binder.Bind(IDC_FILE, file_);
}

bool CDownloadDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();

    // The window menu may be missing. An empty label adds nothing, so no stray separator is left
    // behind.
    if (platform::WindowMenu* systemMenu = GetSystemMenu()) {
        const std::string aboutItem = platform::LoadString(IDS_ABOUT_ITEM);
        if (!aboutItem.empty()) {
            systemMenu->AppendSeparator();
            systemMenu->AppendItem(IDM_ABOUT, aboutItem);
        }
    }

    SetIcon(icon_, true);
    SetIcon(icon_, false);
    platform::AttachPortCompleter(target_);
    return true;
}

void CDownloadDlg::OnSysCommand(unsigned id) {
    // The mask clears some bits of the id before the comparison, so IDM_ABOUT must have none of
    // those bits set or it would never match. Other commands go to the base class.
    if ((id & platform::kSysCommandMask) == IDM_ABOUT) {
        CAboutDlg about;
        about.DoModal();
    } else {
        platform::Dialog::OnSysCommand(id);
    }
}

void CDownloadDlg::OnPaint() {
    // Only the minimised window is drawn here; otherwise the base class paints.
    if (!IsIconic()) {
        platform::Dialog::OnPaint();
        return;
    }
    platform::PaintContext context(*this);
    EraseIconBackground(context);
    const platform::Size icon = platform::LargeIconSize();
    const platform::Rect client = GetClientRect();
    // Adding 1 rounds an odd gap up: a client width of 37 and an icon width of 32 give x = 3,
    // while 36 gives 2.
    const int x = (client.Width() - icon.width + 1) / 2;
    const int y = (client.Height() - icon.height + 1) / 2;
    context.DrawIcon(x, y, icon_);
}

platform::Icon CDownloadDlg::OnQueryDragIcon() { return icon_; }

void CDownloadDlg::OnGo() {
    const std::string target = platform::ToEngineText(target_.Text());
    const std::string file = platform::ToEngineText(file_.Text());
    // Stays in scope until Run has returned, so it covers the whole transfer.
    const platform::ScopedInputDiscard busy;
    engine::TransferProcedure(settings_).Run(target, file, *this);
}

void CDownloadDlg::OnPickFile() {
    // The picker starts from the current File text, and that text changes only if the picker
    // closes with OK.
    platform::FileOpenDialog picker(this, file_.Text(), kFileFilter);
    if (picker.DoModal() == platform::IDOK) file_.SetText(picker.PathName());
}

void CDownloadDlg::EnableDone(bool enable) { done_.Enable(enable); }

void CDownloadDlg::EnableGo(bool enable) { go_.Enable(enable); }

void CDownloadDlg::SetProgress(int position) {
    // The transfer sets the bar once a line; painting it again at the same place would
    // cost more than sending the line.
    if (position == progress_.Position()) return;
    progress_.SetPosition(position);
    progress_.Repaint();
}

void CDownloadDlg::ShowMessage(const std::string& text, bool owned) {
    // With owned false the box gets no owner window, so it isn't tied to this dialog.
    platform::ShowMessageBox(owned ? this : nullptr, platform::FromEngineText(text),
                             kMessageCaption, platform::MessageIcon::None);
}
