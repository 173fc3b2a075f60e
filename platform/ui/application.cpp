// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/application.h"

#include <stdexcept>

#include "platform/ui/message_box.h"

namespace platform {

namespace {
Application* current = nullptr;
}  // namespace

Application::Application() {
    RequireSystemReady();
    if (current != nullptr) throw std::logic_error("only one Application may exist at a time");
    current = this;
}

Application::~Application() { current = nullptr; }

Application* Application::Instance() { return current; }

std::string Application::Title() const { return ApplicationTitle(); }

bool Application::SendCommand(unsigned id) {
    MessageParams params;
    params.id = id;
    return Dispatch(Message::Command, params);
}

void Application::MessageBox(const std::string& text) {
    ShowMessageBox(mainWindow_, text, Title(), MessageIcon::Warning);
}

// No help file is installed with the program, so there is nothing to open.
void Application::OnHelp() {}

}  // namespace platform
