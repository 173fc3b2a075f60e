// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/qt/native_window.h"

namespace ui_testing {

// Drives modal windows from a test, step by step. A step waits until the active modal window
// matches it, then acts on that window from the event loop, so an action may itself open a
// modal window for a later step. No step acts on a window while an earlier action on that
// same window is still running. If the steps are not all done within the time limit, the
// script records a failure and closes every modal window, so that a test can never hang.
class ModalScript {
  public:
    using Matcher = std::function<bool(QWidget*)>;
    using Action = std::function<void(QWidget*)>;

    explicit ModalScript(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Records a failure for every step that never ran.
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& Then(std::string what, Matcher matches, Action act);

    // A step for the next modal window of class Window: a Qt window, or a platform dialog
    // whose window it is.
    template <class Window>
    ModalScript& On(std::string what, std::function<void(Window*)> act) {
        return Then(
            std::move(what), [](QWidget* window) { return As<Window>(window) != nullptr; },
            [act](QWidget* window) { act(As<Window>(window)); });
    }

    bool Finished() const { return next_ == steps_.size() && running_.empty(); }

  private:
    template <class Window>
    static Window* As(QWidget* window) {
        if constexpr (std::is_base_of_v<platform::Dialog, Window>) {
            return dynamic_cast<Window*>(platform::DialogOfNativeWindow(window));
        } else {
            return dynamic_cast<Window*>(window);
        }
    }

    struct Step {
        std::string what;
        Matcher matches;
        Action act;
    };

    void Poll();
    void GiveUp();

    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<QWidget*> running_;  // windows that an action is still working on
    bool gaveUp_ = false;
    std::chrono::steady_clock::time_point deadline_;
    QTimer timer_;
};

}  // namespace ui_testing
