#include "platform/posix/interruption_wake.h"

#include <atomic>

namespace platform {

namespace {

// Beside the waits that read it, apart from the watch, which not every program has.
std::atomic<int> wakeDescriptor{-1};

}  // namespace

int InterruptionWakeDescriptor() { return wakeDescriptor.load(); }

void SetInterruptionWakeDescriptor(int descriptor) { wakeDescriptor.store(descriptor); }

}  // namespace platform
