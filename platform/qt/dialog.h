#pragma once

#include <QDialog>
#include <QIcon>
#include <vector>

#include "platform/qt/command_target.h"
#include "platform/qt/dialog_builder.h"

class QPainter;

namespace platform {

class ControlBinder;
class WindowMenu;

// A dialog built from a template: its controls are created from the template and bound to
// members by id, and its commands, window-menu commands and painting go to handlers through
// the derived class's message map.
class Dialog : public QDialog, public CommandTarget {
  public:
    // parent owns the window; without one, the application's main window or the modal window
    // that is up when the dialog is created does.
    explicit Dialog(int templateId, QWidget* parent = nullptr);
    ~Dialog() override;

    // Builds the window from its template and initialises it, once; DoModal calls it.
    // Raises a TemplateError for a broken template and std::logic_error for a missing control.
    void Create();
    // Runs the dialog modally; returns how it ended: IDOK, IDCANCEL or what EndDialog was given.
    int DoModal();
    void EndDialog(int result);

    int TemplateId() const { return templateId_; }
    // The first control with id, or null.
    QWidget* GetDlgItem(int id) const;
    const std::vector<Control>& Controls() const { return controls_; }
    // Null when the template gives the window no system menu, or before Create.
    WindowMenu* GetSystemMenu() const { return systemMenu_; }

    // Sends a command as its button would: to this dialog's map, then to IDOK's and
    // IDCANCEL's default handling, then to the application. Returns whether anyone took it.
    bool SendCommand(unsigned id);
    // Sends a command of the window menu: to this dialog's map, else the default processing.
    void SendSysCommand(unsigned id);
    // The icon that stands for the minimized window.
    QIcon QueryDragIcon();

    // Esc and the close box come here; they send IDCANCEL.
    void reject() override;

    bool IsIconic() const { return isMinimized(); }
    // Sets the window's big or small icon.
    void SetIcon(const QIcon& icon, bool big);

  protected:
    // Binds the controls through DoDataExchange. Returning true asks for the focus to go to
    // the first control with a tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(ControlBinder& binder);
    virtual void OnOK();
    virtual void OnCancel();

    // The default processing of the messages that a map may take over.
    void OnSysCommand(unsigned id);
    void OnPaint();
    QIcon OnQueryDragIcon();

    // Fills the client area behind a minimized window's icon.
    void EraseIconBackground(QPainter& painter);

    QWidget* ReportOwner() override { return this; }

    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QWidget* DefaultOwner() const;
    void ConnectButtons();
    void InstallShortcuts();
    void FocusFirstTabStop();
    void UpdateWindowIcon();

    int templateId_;
    bool parentGiven_;
    bool created_ = false;
    std::vector<Control> controls_;
    WindowMenu* systemMenu_ = nullptr;  // a child of this window
    QIcon bigIcon_;
    QIcon smallIcon_;
};

}  // namespace platform
