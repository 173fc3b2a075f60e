// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device_events.h"

#include <poll.h>
#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/blocking_hook.h"
#include "platform/hooked_sleep.h"
#include "platform/posix/interruption_event.h"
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
    // Takes every change inotify told of; true when one of them concerns the watched path.
    bool DrainInotify() {
        alignas(inotify_event) char buffer[4096];
        bool relevant = false;
        for (;;) {
            const ssize_t got = ::read(inotify_.Get(), buffer, sizeof buffer);
            if (got <= 0) return relevant;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                relevant = relevant || Concerns(*event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // Watches path itself where it exists, else the nearest directory above it that does,
    // for the name on the way to path within it; true when either is watched.
    bool WatchPath(const std::string& text) {
        if (!inotify_) return false;
        std::error_code failed;
        std::filesystem::path path = std::filesystem::absolute(text, failed);
        if (failed) return false;
        std::string next;
        while (!std::filesystem::exists(path, failed) && path.has_relative_path()) {
            next = path.filename().string();
            path = path.parent_path();
        }
        const int watch = ::inotify_add_watch(inotify_.Get(), path.c_str(),
                                              next.empty() ? kNodeChanges : kDirectoryChanges);
        if (watch < 0) return false;
        watched_ = watch;
        nextName_ = next;
        return true;
    }

  private:
    bool Concerns(const inotify_event& event) const {
        if (event.mask & IN_Q_OVERFLOW) return true;
        if (event.wd != watched_) return false;  // a watch given up
        if (nextName_.empty() || (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)))
            return true;
        return event.len > 0 && nextName_ == event.name;
    }

    UniqueFd inotify_;
    // The watch in force, and the name within it that leads to the path (empty when the
    // path itself is watched).
    int watched_ = -1;
    std::string nextName_;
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
    if (InterruptionEvent() < 0) return false;
    // A port named by USB identity comes with udev's events alone; a path with inotify's.
    usbOnly_ = IsUsbTarget(path);
    return usbOnly_ ? Arrive() : listener_->WatchPath(path);
}

void DeviceEvents::WaitForChange(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto remaining =
            std::max(std::chrono::milliseconds::zero(),
                     std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
        pollfd fds[3] = {{InterruptionEvent(), POLLIN, 0},
                         {usbOnly_ ? listener_->Fd() : -1, POLLIN, 0},
                         {usbOnly_ ? -1 : listener_->InotifyFd(), POLLIN, 0}};
        const int ready = ::poll(fds, 3, static_cast<int>(remaining.count()));
        if (ready < 0 && errno == EINTR) break;  // a signal: the hook tells what it was
        if (ready <= 0 || (fds[0].revents & POLLIN)) break;
        if (fds[1].revents & POLLIN) {
            listener_->Drain();
            break;
        }
        // Other names in the same directory change too: only the path's own wakes the wait.
        if (listener_->DrainInotify()) break;
    }
    CallBlockingHook();
}

}  // namespace platform
