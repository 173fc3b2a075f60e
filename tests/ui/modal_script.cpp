// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/modal_script.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <algorithm>

namespace ui_testing {

// Polls every 5 ms for the active modal window and hands it to the next step once that step's
// matcher accepts it. The timer needs a running event loop, which the modal window under test
// provides. Poll moves next_ on before the action starts, so a nested loop already looks for the
// following step, while running_ keeps busy windows from being matched again.
ModalScript::ModalScript(std::chrono::milliseconds limit)
    : deadline_(std::chrono::steady_clock::now() + limit) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

ModalScript::~ModalScript() {
    timer_.stop();
    if (!gaveUp_ && next_ < steps_.size())
        ADD_FAILURE() << "modal step never ran: " << steps_[next_].what;
}

ModalScript& ModalScript::Then(std::string what, Matcher matches, Action act) {
    steps_.push_back({std::move(what), std::move(matches), std::move(act)});
    return *this;
}

void ModalScript::Poll() {
    if (Finished()) return;
    if (std::chrono::steady_clock::now() > deadline_) {
        GiveUp();
        return;
    }
    if (next_ == steps_.size()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || std::count(running_.begin(), running_.end(), modal) > 0) return;
    if (!steps_[next_].matches(modal)) return;
    const size_t index = next_++;
    running_.push_back(modal);
    // Posted rather than called, so that Poll returns and the timer can go on firing while the
    // action waits in a nested loop. The QPointer turns null if the window is deleted first; the
    // raw pointer then only serves to find its entry in running_.
    QTimer::singleShot(0, &timer_, [this, index, modal, window = QPointer<QWidget>(modal)] {
        if (window) {
            steps_[index].act(window);
        } else {
            ADD_FAILURE() << "the window of modal step '" << steps_[index].what << "' went away";
        }
        running_.erase(std::find(running_.begin(), running_.end(), modal));
    });
}

void ModalScript::GiveUp() {
    timer_.stop();
    gaveUp_ = true;
    if (next_ < steps_.size()) {
        ADD_FAILURE() << "modal step did not come in time: " << steps_[next_].what;
    } else {
        ADD_FAILURE() << "modal steps did not finish in time";
    }
    next_ = steps_.size();
    // Closing one window may uncover another, and one may refuse to close, so the attempts are
    // bounded.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->done(0);
        } else {
            modal->close();
        }
    }
}

}  // namespace ui_testing
