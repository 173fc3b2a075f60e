// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/dialog_bench.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "bench/byte_counting_receiver.h"
#include "bench/paired_timer.h"
#include "bench/silent_ui.h"
#include "bench/targets.h"
#include "bench/transfer_check.h"
#include "engine/transfer_procedure.h"
#include "platform/qt/native_window.h"
#include "ui/c_download_dlg.h"
#include "ui/resource_ids.h"

namespace bench {

namespace {

// Times a transfer started by a click in the real dialog against the same transfer made by calling
// TransferProcedure directly, and counts how often the progress bar is painted. The preparation
// step builds a ReadyDialog, which shows and fills in a WatchedDialog and starts a timer that
// closes message boxes. An event filter on the bar counts paints, and the SetProgress override
// assigns them to calls that changed nothing. The counts are copied out after each click and
// reported once the timing is done.
constexpr std::chrono::milliseconds kArrivalBound{60'000};

QApplication& Application() {
    // QApplication keeps referring to argc and argv for its whole life, so they are static like
    // the object itself.
    static int argc = 1;
    static char name[] = "brindlecast_bench";
    static char* argv[] = {name, nullptr};
    // Has to be set before the application is constructed, which is when Qt picks its platform. A
    // value the user has already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the bar, so counting does not stop the painting.
        return false;
    }
};

// The main dialog with its bar watched: how often it is painted, and how often a position
// that did not change still got a paint.
class WatchedDialog : public CDownloadDlg {
  public:
    explicit WatchedDialog(engine::TransferSettings settings) : CDownloadDlg(nullptr, settings) {}

    // Must be called before the first SetProgress, which uses bar_ without a null check.
    void Watch(QProgressBar* bar) {
        bar_ = bar;
        bar->installEventFilter(&counter_);
    }

    void SetProgress(int position) override {
        // Read before the base class moves the bar. With the bar at 40, SetProgress(40) is an
        // unchanged call; if the paint count goes from 12 to 13 during it, paintsAtUnchanged_
        // grows by 1. Paints delivered after the call returns count only in the total.
        const bool unchanged = bar_->value() == position;
        const int paintsBefore = counter_.paints;
        CDownloadDlg::SetProgress(position);
        if (!unchanged) return;
        ++unchangedCalls_;
        paintsAtUnchanged_ += counter_.paints - paintsBefore;
    }

    int Paints() const { return counter_.paints; }
    int UnchangedCalls() const { return unchangedCalls_; }
    int PaintsAtUnchanged() const { return paintsAtUnchanged_; }

  private:
    QProgressBar* bar_ = nullptr;
    PaintCounter counter_;
    int unchangedCalls_ = 0;
    int paintsAtUnchanged_ = 0;
};

// A main dialog shown and filled in, ready for Go!. A message box it shows is closed again
// and kept, since a transfer that fails must not be timed as a fast one nor wait for a user.
class ReadyDialog {
  public:
    ReadyDialog(const BenchSource& source, std::uint16_t port) {
        engine::TransferSettings settings;
        settings.port = port;
        dialog_ = std::make_unique<WatchedDialog>(settings);
        // Create comes before the lookups, because Control throws when a control is not there.
        platform::NativeWindow(*dialog_).Create();
        Control<QLineEdit>(IDC_FILE)->setText(QString::fromLocal8Bit(source.path.c_str()));
        Control<QLineEdit>(IDC_TARGET)->setText(QStringLiteral("127.0.0.1"));
        platform::NativeWindow(*dialog_).show();
        // Lets the first paints of the new window happen before the bar is watched, so they stay
        // out of the counts.
        QCoreApplication::processEvents();
        dialog_->Watch(Control<QProgressBar>(IDC_PROGRESS));
        QObject::connect(&boxCloser_, &QTimer::timeout, [this] { CloseMessageBox(); });
        // Fires every 100 ms while an event loop runs, which includes the nested loop of a modal
        // box, so the click can return without a user.
        boxCloser_.start(100);
    }

    // click() emits its signal before it returns, so directly connected handlers have finished by
    // then.
    void PressGo() { Control<QPushButton>(IDC_GO)->click(); }

    const WatchedDialog& Dialog() const { return *dialog_; }
    const QString& Message() const { return message_; }

  private:
    template <class Widget>
    Widget* Control(int id) const {
        // The cast gives null for a missing control and for one of another type, so both end in
        // the exception.
        auto* widget = qobject_cast<Widget*>(platform::NativeWindow(*dialog_).GetDlgItem(id));
        if (widget == nullptr) throw std::runtime_error("the main dialog lacks a control");
        return widget;
    }

    void CloseMessageBox() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // A later box replaces the text of an earlier one; one is enough to fail the run.
            message_ = box->text();
            box->done(QMessageBox::Ok);
        }
    }

    std::unique_ptr<WatchedDialog> dialog_;
    QTimer boxCloser_;
    QString message_;
};

}  // namespace

void BenchDialog(ResultTable& table, const BenchSource& source, int repeats) {
    // Comes first because Qt needs its application object before any widget is made.
    Application();
    ByteCountingReceiver receiver;
    std::unique_ptr<ReadyDialog> ready;
    int paints = 0;
    // If this stays 0, the row gets 0 instead of a division by zero; 3 paints over 12 unchanged
    // calls would give 0.25.
    int unchangedCalls = 0;
    int paintsAtUnchanged = 0;
    const PairedTiming timing = TimePaired(
        repeats,
        [&] {
            ready->PressGo();
            if (!ready->Message().isEmpty())
                throw std::runtime_error("the dialog showed \"" + ready->Message().toStdString() +
                                         "\"");
            RequireDelivered(receiver.WaitForDelivery(kArrivalBound), "the dialog");
            // Copied now because the next preparation replaces the dialog and its counters.
            paints = ready->Dialog().Paints();
            unchangedCalls = ready->Dialog().UnchangedCalls();
            paintsAtUnchanged = ready->Dialog().PaintsAtUnchanged();
        },
        [&] {
            engine::TransferSettings settings;
            settings.port = receiver.Port();
            SilentUi ui;
            engine::TransferProcedure(settings).Run("127.0.0.1", source.path, ui);
            RequireDelivered(receiver.WaitForDelivery(kArrivalBound), "Run", &ui);
        },
        [&] {
            receiver.Expect(source.framed.Bytes());
            ready = std::make_unique<ReadyDialog>(source, receiver.Port());
        });
    // Size over seconds gives the rates: 100 MiB in 0.5 s is entered as 200.
    table.AddRatio("dialog_" + source.name, "dialog (CDownloadDlg, offscreen)", source.label,
                   source.FramedMiB() / timing.firstSeconds,
                   source.FramedMiB() / timing.secondSeconds, timing.secondOverFirst,
                   kMinimumRatio);
    // Every run starts the bar at 0 and climbs the same way, so the last one stands for all.
    table.AddRange("dialog_paints_per_unchanged_position",
                   "dialog bar: " + std::to_string(paints) + " paints, " +
                       std::to_string(paintsAtUnchanged) + " unchanged",
                   unchangedCalls > 0 ? static_cast<double>(paintsAtUnchanged) / unchangedCalls : 0,
                   0, 0);
}

}  // namespace bench
