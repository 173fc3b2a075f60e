// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/transfer_procedure.h"
#include "engine/transfer_ui.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/icon.h"
#include "platform/ui/progress_bar.h"

// The program's main window. It starts a transfer on Go!, fills the File box from the file
// picker, opens the About box from its window menu, and is what the transfer acts on.
class CDownloadDlg : public platform::Dialog, public engine::TransferUi {
  public:
    // settings: what Go!'s transfers are tuned by; the program's own by default.
    explicit CDownloadDlg(platform::Dialog* parent = nullptr,
                          engine::TransferSettings settings = {});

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
    platform::Icon OnQueryDragIcon();
    void OnGo();
    void OnPickFile();

    platform::Button go_;
    platform::Button done_;
    platform::Edit target_;
    platform::ProgressBar progress_;
    platform::Edit file_;
    platform::Icon icon_;
    engine::TransferSettings settings_;

    static const platform::MessageMap messageMap_;
};
