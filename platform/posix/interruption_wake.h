#pragma once

namespace platform {

// A descriptor that becomes readable, and stays so, once a request to stop has arrived while
// an InterruptionWatch lives, so that a wait can sleep until then instead of looking at the
// flag now and then; -1 while no watch lives.
int InterruptionWakeDescriptor();

// Set by the watch as it begins and ends.
void SetInterruptionWakeDescriptor(int descriptor);

}  // namespace platform
