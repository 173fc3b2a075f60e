#include "ui/c_download_dlg.h"

#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include "platform/qt/command_ids.h"
#include "platform/qt/control_binder.h"
#include "platform/qt/file_open_dialog.h"
#include "platform/qt/icon_metrics.h"
#include "platform/qt/message_box.h"
#include "platform/qt/port_completer.h"
#include "platform/qt/resource_loader.h"
#include "platform/qt/scoped_input_discard.h"
#include "platform/qt/window_menu.h"
#include "ui/c_about_dlg.h"
#include "ui/resource_ids.h"

namespace {

const QString kMessageCaption = QStringLiteral("Brindlecast");
const QString kFileFilter =
    QStringLiteral("Flash Files (*.hex)|*.hex|Altera Files (*.ttf)|*.ttf|All Files (*.*)|*.*||");

// The dialog's texts as the engine takes them: the locale's 8-bit bytes, as file names are.
std::string EightBit(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

const platform::MessageMap CDownloadDlg::messageMap_ = {
    platform::MapSysCommand(&CDownloadDlg::OnSysCommand),
    platform::MapPaint(&CDownloadDlg::OnPaint),
    platform::MapQueryDragIcon(&CDownloadDlg::OnQueryDragIcon),
    platform::MapCommand(IDC_GO, &CDownloadDlg::OnGo),
    platform::MapCommand(IDC_PICK_FILE, &CDownloadDlg::OnPickFile),
};

CDownloadDlg::CDownloadDlg(QWidget* parent, engine::TransferSettings settings)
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

    if (platform::WindowMenu* systemMenu = GetSystemMenu()) {
        const QString aboutItem = platform::LoadString(IDS_ABOUT_ITEM);
        if (!aboutItem.isEmpty()) {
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
    if ((id & platform::kSysCommandMask) == IDM_ABOUT) {
        CAboutDlg about;
        about.DoModal();
    } else {
        platform::Dialog::OnSysCommand(id);
    }
}

void CDownloadDlg::OnPaint() {
    if (!IsIconic()) {
        platform::Dialog::OnPaint();
        return;
    }
    QPainter painter(this);
    EraseIconBackground(painter);
    const QSize icon = platform::LargeIconSize();
    const QRect client = rect();
    const int x = (client.width() - icon.width() + 1) / 2;
    const int y = (client.height() - icon.height() + 1) / 2;
    painter.drawPixmap(x, y, icon_.pixmap(icon));
}

QIcon CDownloadDlg::OnQueryDragIcon() { return icon_; }

void CDownloadDlg::OnGo() {
    const std::string target = EightBit(target_->text());
    const std::string file = EightBit(file_->text());
    const platform::ScopedInputDiscard busy;
    engine::TransferProcedure(settings_).Run(target, file, *this);
}

void CDownloadDlg::OnPickFile() {
    platform::FileOpenDialog picker(this, file_->text(), kFileFilter);
    if (picker.DoModal() == platform::IDOK) file_->setText(picker.PathName());
}

void CDownloadDlg::EnableDone(bool enable) { done_->setEnabled(enable); }

void CDownloadDlg::EnableGo(bool enable) { go_->setEnabled(enable); }

void CDownloadDlg::SetProgress(int position) {
    // The transfer sets the bar once a line; painting it again at the same place would
    // cost more than sending the line.
    if (position == progress_->value()) return;
    progress_->setValue(position);
    progress_->repaint();
}

void CDownloadDlg::ShowMessage(const std::string& text, bool owned) {
    platform::ShowMessageBox(owned ? this : nullptr, QString::fromLocal8Bit(text), kMessageCaption,
                             platform::MessageIcon::None);
}
