// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "platform/ui/command_target.h"
#include "platform/ui/geometry.h"
#include "platform/ui/icon.h"

namespace platform {

class ControlBinder;
class PaintContext;
class WindowMenu;

// A dialog built from a template: its controls are created from the template and bound to
// members by id, and its commands, window-menu commands and painting go to handlers through
// the derived class's message map. The template, by id, is the program's dialog resource.
class Dialog : public CommandTarget {
  public:
    // The half's native window.
    struct Impl;

    // parent owns the window; without one, the application's main window or the modal window
    // that is up when the dialog is created does. When the dialog goes while it is the
    // application's main window, the application has none from then on.
    explicit Dialog(int templateId, Dialog* parent = nullptr);
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Builds the window from its template, initialises it and runs it modally; returns how it
    // ended: IDOK, IDCANCEL or what EndDialog was given. Raises std::runtime_error for a
    // missing or broken template and std::logic_error for a control that cannot be bound.
    int DoModal();
    // Ends the modal run with result.
    void EndDialog(int result);

    int TemplateId() const { return templateId_; }
    // Null when the template gives the window no system menu, or before the window is built.
    WindowMenu* GetSystemMenu() const;

    // Sends a command as its button would: to this dialog's map, then to IDOK's and
    // IDCANCEL's default handling, then to the application. Returns whether anyone took it.
    bool SendCommand(unsigned id);
    // Sends a command of the window menu: to this dialog's map, else the default processing.
    void SendSysCommand(unsigned id);
    // Paints the window: the map's Paint handler, else the default painting. The half calls
    // it whenever the window is to be painted.
    void Paint();
    // The icon that stands for the minimized window: the map's handler's, else the default.
    Icon QueryDragIcon();

    // Whether the window is minimized.
    bool IsIconic() const;
    // Sets the window's big or small icon.
    void SetIcon(const Icon& icon, bool big);
    // The client area, its top left corner at (0, 0).
    Rect GetClientRect() const;

    // The native window; for the platform's halves and their tests.
    Impl& GetImpl() const { return *impl_; }

  protected:
    // Binds the controls through DoDataExchange. Returning true asks for the focus to go to
    // the first control with a tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(ControlBinder& binder);
    // The default handling of IDOK and IDCANCEL: each ends the dialog with its id.
    virtual void OnOK();
    virtual void OnCancel();

    // The default processing of the messages that a map may take over.
    void OnSysCommand(unsigned id);
    void OnPaint();
    Icon OnQueryDragIcon();

    // Fills the client area behind a minimized window's icon, as the system would.
    void EraseIconBackground(PaintContext& context);

    Dialog* ReportOwner() override { return this; }

  private:
    int templateId_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
