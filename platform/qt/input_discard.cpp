// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/input_discard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <utility>

#include "platform/blocking_hook.h"

namespace platform {

namespace {

bool IsUserInput(const QEvent& event) {
    switch (event.type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // The window manager's request; a close the program makes itself is no input.
            return event.spontaneous();
        default:
            return false;
    }
}

// The dropper of the living ScopedInputDiscard, if any.
InputDropper* busyDropper = nullptr;

// Queued input is handled within this bound, so that an endless stream of events cannot hold
// a drain up.
constexpr int kDrainLimitMs = 100;

}  // namespace

// Drops user input to every object of the application while it lives and is not paused.
class InputDropper : public QObject {
  public:
    InputDropper() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputDropper() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool paused = false;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (paused || !IsUserInput(*event)) return false;
        // An accepted override keeps Qt from trying the key as a shortcut; a close or a drag
        // left unaccepted tells the window system that nothing was closed or dropped.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
        } else {
            event->ignore();
        }
        return true;
    }
};

struct ScopedInputDiscard::Impl {
    InputDropper dropper;
    ScopedBlockingHook hook{[] { QCoreApplication::processEvents(QEventLoop::AllEvents); }};
};

ScopedInputDiscard::ScopedInputDiscard() : impl_(std::make_unique<Impl>()) {
    busyDropper = &impl_->dropper;
}

ScopedInputDiscard::~ScopedInputDiscard() {
    DropQueuedInput();
    busyDropper = nullptr;
}

ScopedInputAccepted::ScopedInputAccepted() : paused_(busyDropper) {
    if (paused_ != nullptr) wasPaused_ = std::exchange(paused_->paused, true);
}

ScopedInputAccepted::~ScopedInputAccepted() {
    if (paused_ != nullptr) paused_->paused = wasPaused_;
}

void DropQueuedInput() {
    const InputDropper dropper;
    // Timers and sockets wait for the next round: their work is no queued input, and a window
    // one of them opened now would be shut off from input.
    QCoreApplication::processEvents(
        QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers, kDrainLimitMs);
}

}  // namespace platform
