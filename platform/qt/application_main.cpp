// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/application_main.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/posix/standard_descriptors.h"
#include "platform/qt/stop_requests.h"

namespace platform {

namespace {

std::string ProgramName(int argc, char** argv) {
    if (argc < 1 || argv[0] == nullptr || *argv[0] == '\0') return "brindlecast";
    const std::string path = argv[0];
    return path.substr(path.find_last_of('/') + 1);
}

// Whether a display is named; the platform Qt picks by default needs one of these. A
// platform chosen by name is left to Qt, whose failure is caught below.
bool DisplayNamed() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// What Qt says while it connects to the display is held back: if it cannot connect, the
// first thing it said becomes the one line that explains why, instead of several lines and
// an abort.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::string heldProgram;
std::vector<HeldMessage> heldMessages;
QtMessageHandler handlerBeforeStart = nullptr;

QString FirstLine(const QString& text) { return text.section('\n', 0, 0).trimmed(); }

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, QByteArray(context.category), text});
        return;
    }
    const QString reason =
        heldMessages.empty() ? FirstLine(text) : FirstLine(heldMessages.front().text);
    std::fprintf(stderr, "%s: cannot open the display: %s\n", heldProgram.c_str(),
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

void ReleaseStartupMessages() {
    qInstallMessageHandler(handlerBeforeStart);
    for (const HeldMessage& message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
}

}  // namespace

int ApplicationMain(int argc, char** argv, const ApplicationFactory& makeApplication) {
    OpenClosedStandardDescriptors();
    const std::string program = ProgramName(argc, argv);
    if (!DisplayNamed()) {
        std::fprintf(stderr,
                     "%s: cannot start: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                     program.c_str());
        return 1;
    }

    heldProgram = program;
    handlerBeforeStart = qInstallMessageHandler(HoldStartupMessage);
    int qtArgc = 1;
    char* qtArgv[] = {argc >= 1 && argv[0] != nullptr ? argv[0] : heldProgram.data(), nullptr};
    QApplication qtApplication(qtArgc, qtArgv);
    ReleaseStartupMessages();
    EndOnStopRequests();

    try {
        const std::unique_ptr<Application> application = makeApplication();
        return application->Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.what());
        return 1;
    }
}

}  // namespace platform
