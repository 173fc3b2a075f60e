#include "platform/qt/application.h"

#include <QApplication>
#include <stdexcept>

#include "platform/qt/application_title.h"
#include "platform/qt/message_box.h"

namespace platform {

namespace {
Application* current = nullptr;
}  // namespace

Application::Application() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::logic_error("an Application needs a QApplication");
    if (current != nullptr) throw std::logic_error("only one Application may exist at a time");
    current = this;
}

Application::~Application() { current = nullptr; }

Application* Application::Instance() { return current; }

int Application::Run() { return InitInstance() ? QApplication::exec() : exitCode_; }

QString Application::Title() const { return ApplicationTitle(); }

bool Application::SendCommand(unsigned id) {
    MessageParams params{id, {}};
    return Dispatch(Message::Command, params);
}

void Application::MessageBox(const QString& text) {
    ShowMessageBox(mainWindow_, text, Title(), MessageIcon::Warning);
}

// No help file is installed with the program, so there is nothing to open.
void Application::OnHelp() {}

}  // namespace platform
