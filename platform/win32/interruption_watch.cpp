// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interruption_watch.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace platform {

namespace {

// The console event that arrived first, plus one; 0 for none.
std::atomic<DWORD> arrived{0};
// Whether a watch still runs: the program has not finished unwinding yet.
std::atomic<bool> watching{false};

// The system ends the process as soon as the handler of a closing console returns, and at
// the latest after 5 s: until then the transfers get to unwind and put serial lines back.
constexpr auto kUnwindAtClose = std::chrono::milliseconds(4500);
constexpr auto kUnwindLook = std::chrono::milliseconds(10);

bool EndsTheProcess(DWORD event) {
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    DWORD none = 0;
    arrived.compare_exchange_strong(none, event + 1);
    if (EndsTheProcess(event)) {
        const auto deadline = std::chrono::steady_clock::now() + kUnwindAtClose;
        while (watching && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(kUnwindLook);
    }
    return TRUE;
}

}  // namespace

InterruptionWatch::InterruptionWatch() {
    arrived = 0;
    watching = true;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptionWatch::~InterruptionWatch() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    watching = false;
}

bool InterruptionWatch::Requested() { return arrived.load(std::memory_order_relaxed) != 0; }

const char* InterruptionWatch::RequestName() {
    const DWORD event = arrived.load();
    if (event == 0) return "";
    switch (event - 1) {
        case CTRL_C_EVENT:
            return "Ctrl-C";
        case CTRL_BREAK_EVENT:
            return "Ctrl-Break";
        case CTRL_LOGOFF_EVENT:
            return "the user logging off";
        case CTRL_SHUTDOWN_EVENT:
            return "the system shutting down";
        default:
            return "the console closing";
    }
}

int InterruptionWatch::RequestSignal() {
    const DWORD event = arrived.load();
    if (event == 0) return 0;
    switch (event - 1) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return SIGBREAK;
        default:
            return SIGTERM;
    }
}

}  // namespace platform
