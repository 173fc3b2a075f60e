#include "platform/device_events.h"

#include <poll.h>

#include "platform/hooked_sleep.h"
#include "platform/posix/poll_with_hook.h"
#include "platform/posix/udev_handles.h"
#include "platform/posix/udev_running.h"

namespace platform {

// A listener for udev's events, which are sent after udev has made a node and applied its
// rules; empty where udev does not run or the listener cannot start.
struct DeviceEvents::Listener {
    Listener() {
        if (!UdevRunning()) return;
        context_.reset(udev_new());
        if (!context_) return;
        monitor_.reset(udev_monitor_new_from_netlink(context_.get(), "udev"));
        if (monitor_ && udev_monitor_enable_receiving(monitor_.get()) != 0) monitor_.reset();
    }

    int Fd() const { return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1; }

    // Takes every event that has arrived; each only says that it is time to look again.
    void Drain() {
        while (const UdevDevice device{udev_monitor_receive_device(monitor_.get())}) {
        }
    }

  private:
    UdevContext context_;
    UdevMonitor monitor_;
};

DeviceEvents::DeviceEvents() : listener_(std::make_unique<Listener>()) {}

DeviceEvents::~DeviceEvents() = default;

bool DeviceEvents::Arrive() const { return listener_->Fd() >= 0; }

void DeviceEvents::WaitUpTo(std::chrono::milliseconds slice,
                            std::chrono::milliseconds hookInterval) {
    if (listener_->Fd() >= 0) {
        if (PollWithHook(listener_->Fd(), POLLIN, slice, true, hookInterval) & POLLIN)
            listener_->Drain();
    } else {
        SleepWithHook(slice, hookInterval);
    }
}

}  // namespace platform
