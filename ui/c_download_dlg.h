#pragma once

#include <QIcon>

#include "engine/transfer_procedure.h"
#include "engine/transfer_ui.h"
#include "platform/qt/dialog.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

// The program's main window. It starts a transfer on Go!, fills the File box from the file
// picker, opens the About box from its window menu, and is what the transfer acts on.
class CDownloadDlg : public platform::Dialog, public engine::TransferUi {
  public:
    // settings: what Go!'s transfers are tuned by; the program's own by default.
    explicit CDownloadDlg(QWidget* parent = nullptr, engine::TransferSettings settings = {});

    void EnableDone(bool enable) override;
    void EnableGo(bool enable) override;
    void SetProgress(int position) override;
    void ShowMessage(const std::string& text, bool owned) override;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::ControlBinder& binder) override;
    const platform::MessageMap& GetMessageMap() const override { return messageMap_; }

  private:
    void OnSysCommand(unsigned id);
    void OnPaint();
    QIcon OnQueryDragIcon();
    void OnGo();
    void OnPickFile();

    QPushButton* go_ = nullptr;
    QPushButton* done_ = nullptr;
    QLineEdit* target_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* file_ = nullptr;
    QIcon icon_;
    engine::TransferSettings settings_;

    static const platform::MessageMap messageMap_;
};
