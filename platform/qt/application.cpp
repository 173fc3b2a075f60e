// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/application.h"

#include <QApplication>
#include <QFileInfo>
#include <stdexcept>

namespace platform {

// Maps the application calls onto Qt's global application object. Run enters the event loop only
// if InitInstance returns true; otherwise it returns the stored exit code.
void Application::RequireSystemReady() {
    // The cast gives null when no application object exists and also when it is a plain
    // QCoreApplication or QGuiApplication, which cannot host widgets.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::logic_error("an Application needs a QApplication");
}

int Application::Run() { return InitInstance() ? QApplication::exec() : exitCode_; }

void Application::SetVersion(const std::string& version) {
    QCoreApplication::setApplicationVersion(QString::fromStdString(version));
}

void Application::SetDesktopEntry(const std::string& name) {
    QGuiApplication::setDesktopFileName(QString::fromStdString(name));
}

std::string ApplicationTitle() {
    // Only the last suffix is dropped: "tool-1.2.bin" gives "tool-1.2", but "tool-1.2" gives
    // "tool-1".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

}  // namespace platform
