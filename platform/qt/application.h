#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/qt/command_target.h"

namespace platform {

// The application object, over the process's QApplication, which must exist before it and
// outlive it. One exists at a time.
class Application : public CommandTarget {
  public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one that exists, or null.
    static Application* Instance();

    // Runs InitInstance; when it returns true, Qt's event loop follows. Returns the exit code.
    int Run();

    // The executable's base name.
    QString Title() const;

    QWidget* MainWindow() const { return mainWindow_; }
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    // Sends a command to the application's message map; returns whether it had a handler.
    bool SendCommand(unsigned id);

    // A modal box with text and OK, captioned with the title and owned by the main window.
    void MessageBox(const QString& text);

    // The default handler of the Help command.
    void OnHelp();

  protected:
    // Starts the program. Returning false ends it without an event loop of its own.
    virtual bool InitInstance() = 0;
    // The code Run returns when InitInstance returned false; 0 unless set.
    void SetExitCode(int code) { exitCode_ = code; }

    QWidget* ReportOwner() override { return mainWindow_; }

  private:
    QPointer<QWidget> mainWindow_;
    int exitCode_ = 0;
};

}  // namespace platform
