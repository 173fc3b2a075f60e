#include "platform/device_events.h"

#include <poll.h>
#include <sys/inotify.h>

#include <cerrno>
#include <filesystem>

#include "platform/blocking_hook.h"
#include "platform/hooked_sleep.h"
#include "platform/posix/interruption_wake.h"
#include "platform/posix/poll_with_hook.h"
#include "platform/posix/udev_handles.h"
#include "platform/posix/udev_running.h"
#include "platform/posix/unique_fd.h"
#include "platform/usb_target.h"

namespace platform {

namespace {

// What of a directory on the way to a path can bring the path about or take it away.
constexpr std::uint32_t kDirectoryChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// What of the path itself can make it accessible: its mode, owner or group.
constexpr std::uint32_t kNodeChanges = IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

// A listener for udev's events, which are sent after udev has made a node and applied its
// rules (empty where udev does not run or the listener cannot start), and for the changes
// inotify tells of the paths a wait watches.
struct DeviceEvents::Listener {
    Listener() : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (!UdevRunning()) return;
        context_.reset(udev_new());
        if (!context_) return;
        monitor_.reset(udev_monitor_new_from_netlink(context_.get(), "udev"));
        if (monitor_ && udev_monitor_enable_receiving(monitor_.get()) != 0) monitor_.reset();
    }

    int Fd() const { return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1; }
    int InotifyFd() const { return inotify_.Get(); }

    // Takes every event that has arrived; each only says that it is time to look again.
    void Drain() {
        while (const UdevDevice device{udev_monitor_receive_device(monitor_.get())}) {
        }
    }
    void DrainInotify() {
        alignas(inotify_event) char buffer[4096];
        while (::read(inotify_.Get(), buffer, sizeof buffer) > 0) {
        }
    }

    // Watches path and every directory above it that exists; true when at least the one
    // nearest to it is watched, so that whatever happens below comes to be told.
    bool WatchPath(const std::string& text) {
        if (!inotify_) return false;
        std::error_code failed;
        const std::filesystem::path path = std::filesystem::absolute(text, failed);
        if (failed) return false;
        bool nearestWatched = false;
        std::filesystem::path step;
        for (const std::filesystem::path& part : path) {
            step /= part;
            const bool isPath = step == path;
            if (!std::filesystem::exists(step, failed)) break;
            nearestWatched = ::inotify_add_watch(inotify_.Get(), step.c_str(),
                                                 isPath ? kNodeChanges : kDirectoryChanges) >= 0;
            if (!nearestWatched) return false;
        }
        return nearestWatched;
    }

  private:
    UniqueFd inotify_;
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

bool DeviceEvents::Watch(const std::string& path) {
    if (InterruptionWakeDescriptor() < 0) return false;
    // A port named by USB identity comes with udev's events alone.
    if (IsUsbTarget(path)) return Arrive();
    return listener_->WatchPath(path);
}

void DeviceEvents::WaitForChange(std::chrono::milliseconds timeout) {
    pollfd fds[3] = {{InterruptionWakeDescriptor(), POLLIN, 0},
                     {listener_->Fd(), POLLIN, 0},
                     {listener_->InotifyFd(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, static_cast<int>(timeout.count()));
    if (ready > 0 && (fds[1].revents & POLLIN)) listener_->Drain();
    if (ready > 0 && (fds[2].revents & POLLIN)) listener_->DrainInotify();
    CallBlockingHook();
}

}  // namespace platform
