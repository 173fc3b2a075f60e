#pragma once

#include <exception>

namespace sender {

// Raised wherever a transfer waits or finishes a line once SIGINT or SIGTERM has arrived, so
// that every stream unwinds and releases what it holds: serial lines get their settings
// back, connections close.
class Interrupted : public std::exception {
  public:
    const char* what() const noexcept override { return "interrupted"; }
};

// Catches SIGINT and SIGTERM for its lifetime and puts the previous handling back after.
// A signal only sets a flag; every sending thread looks at it in its blocking hook and after
// each line.
class SignalWatch {
  public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Whether a signal has arrived since the watch began.
    static bool Requested();
    // "SIGINT" or "SIGTERM", whichever arrived first; empty when none did.
    static const char* SignalName();
    static void ThrowIfRequested();
};

}  // namespace sender
