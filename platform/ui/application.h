// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/ui/command_target.h"

// The system headers of some platforms define this name as a macro; it is taken back here so
// that the member below means the same in every file that includes this one after such a
// header.
#undef MessageBox

namespace platform {

class Dialog;

// The application object. One exists at a time; the half's user-interface system must be
// ready for it (made by ApplicationMain, or by a test's own main).
class Application : public CommandTarget {
  public:
    // Raises std::logic_error when another one exists or the system is not ready.
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one that exists, or null.
    static Application* Instance();

    // Runs InitInstance; when it returns true, the system's event loop follows until the
    // program quits. Returns the exit code.
    int Run();

    // ApplicationTitle().
    std::string Title() const;

    Dialog* MainWindow() const { return mainWindow_; }
    void SetMainWindow(Dialog* window) { mainWindow_ = window; }

    // Sends a command to the application's message map; returns whether it had a handler.
    bool SendCommand(unsigned id);

    // A modal box with text (UTF-8), OK and a warning icon, captioned with the title and
    // owned by the main window (by no window when there is none).
    void MessageBox(const std::string& text);

    // The default handler of the Help command.
    void OnHelp();

  protected:
    // Starts the program. Returning false ends it without an event loop of its own.
    virtual bool InitInstance() = 0;
    // The code Run returns when InitInstance returned false; 0 unless set.
    void SetExitCode(int code) { exitCode_ = code; }

    // The program's version, as the system shows it for the program where it shows one.
    void SetVersion(const std::string& version);
    // The name of the desktop entry that describes the program, so that the desktop gives
    // its windows that entry's name and icon. Does nothing where desktops have no such
    // entries.
    void SetDesktopEntry(const std::string& name);

    Dialog* ReportOwner() override { return mainWindow_; }

  private:
    // Raises std::logic_error when the half's user-interface system is not ready.
    static void RequireSystemReady();

    Dialog* mainWindow_ = nullptr;
    int exitCode_ = 0;
};

// The application's title: the base name of its executable file, in UTF-8.
std::string ApplicationTitle();

}  // namespace platform
