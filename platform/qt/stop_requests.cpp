// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/stop_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/serial_line.h"
#include "platform/posix/stop_signals.h"

namespace platform {

namespace {

constexpr int kHangUpStatus = 128 + SIGHUP;

std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal is noted from a handler");
int wakeUp[2] = {-1, -1};
std::atomic<bool> displayLost{false};
QtMessageHandler previousHandler = nullptr;

void Note(int signal) {
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    const char byte = 1;
    // The event loop wakes for it wherever it waits, a transfer's waits included; a full
    // pipe already holds a wake-up.
    (void)!::write(wakeUp[1], &byte, 1);
}

// Without unwinding: the stack may be deep in a transfer. The lines are put back here, the
// kernel resets the connections as it closes them (they close abortively until a graceful
// close has begun).
[[noreturn]] void EndNow(int status) {
    SerialLine::RestoreEveryLine();
    std::fflush(nullptr);
    std::_Exit(status);
}

// Qt ends the process with exit() once the display's connection breaks, with a message of
// its own just before.
void WatchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("X11 connection broke"))) displayLost = true;
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n",
                     qFormatLogMessage(type, context, text).toLocal8Bit().constData());
    }
}

void AtExit() {
    // Any way out that does not unwind must not leave a line as the transfer set it.
    SerialLine::RestoreEveryLine();
    if (displayLost) {
        std::fflush(nullptr);
        std::_Exit(kHangUpStatus);
    }
}

}  // namespace

void EndOnStopRequests() {
    if (wakeUp[0] >= 0) return;
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier =
        new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        const int signal = firstSignal.load();
        if (signal != 0) EndNow(128 + signal);
    });
    previousHandler = qInstallMessageHandler(WatchForLostDisplay);
    std::atexit(AtExit);

    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace platform
