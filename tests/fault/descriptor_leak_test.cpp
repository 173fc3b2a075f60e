// SPDX-License-Identifier: GPL-3.0-or-later
// Every way a transfer can fail, each message it shows and each file error it lets escape,
// with the process's open descriptors counted before and after: a run that fails must
// release everything it opened, whichever step it failed at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/transfer_procedure.h"
#include "platform/file_error.h"
#include "platform/posix/unique_fd.h"
#include "support/file_size_limit.h"
#include "support/loopback_receiver.h"
#include "support/open_descriptors.h"
#include "support/pseudo_terminal.h"
#include "support/quick_settings.h"
#include "support/recording_ui.h"
#include "support/refusing_port.h"
#include "support/silent_listener.h"
#include "support/temp_dir.h"

namespace {

using engine::TransferSettings;
using platform::FileError;
using platform::FileErrorCause;
using platform::UniqueFd;
using testing_support::LoopbackReceiver;
using testing_support::QuickSettings;
using testing_support::TempDir;

// What one failing run did.
struct Outcome {
    std::vector<std::string> messages;
    std::optional<FileErrorCause> escaped;
    bool doneEnabledAgain = false;
    int descriptorsBefore = 0;
    int descriptorsAfter = 0;
};

// Wraps the run itself, for a limit that must hold only while the transfer runs.
using Around = std::function<void(const std::function<void()>& run)>;

struct Transfer {
    std::string target;
    std::string file;
    TransferSettings settings = QuickSettings();
    // After the transfer and before the count: lets a peer finish closing its end.
    std::function<void()> settle = {};
    // Descriptors of the case's own, open before the run, that settle closes.
    int closedBySettle = 0;
    Around around = [](const std::function<void()>& run) { run(); };
};

Outcome RunCounting(const Transfer& run) {
    Outcome outcome;
    testing_support::RecordingUi ui;
    outcome.descriptorsBefore = testing_support::OpenDescriptorCount();
    run.around([&] {
        try {
            engine::TransferProcedure(run.settings).Run(run.target, run.file, ui);
        } catch (const FileError& error) {
            outcome.escaped = error.Cause();
        }
    });
    if (run.settle) run.settle();
    outcome.descriptorsAfter = testing_support::OpenDescriptorCount() + run.closedBySettle;
    outcome.messages = ui.messages;
    outcome.doneEnabledAgain = !ui.calls.empty() && ui.calls.back() == "EnableDone(1)";
    return outcome;
}

// No further descriptor can be opened while it lives: the soft limit sits at the lowest
// free descriptor number.
class DescriptorLimit {
  public:
    DescriptorLimit() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

// UndefinedBehaviorSanitizer checks the object of a virtual call or of a member access the
// first time through a pipe, which it cannot open under the descriptor limit. It remembers
// what it has checked, so a network transfer that fails at connect goes first: it takes the
// same steps on the same classes as far as the limit lets a transfer go.
void CheckTypesBeforeTheLimit() {
    testing_support::RefusingPort port;
    testing_support::RecordingUi ui;
    engine::TransferProcedure(QuickSettings(port.Port())).Run("127.0.0.1", "main.hex", ui);
}

// Someone else's exclusive lock on path, as another program holding a device.
UniqueFd HeldByAnother(const std::string& path) {
    UniqueFd holder(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ::flock(holder.Get(), LOCK_EX | LOCK_NB);
    return holder;
}

// Ten short Flash lines, 20 bytes framed each: 30 + 200 bytes reach the device in all.
const std::string kTenLines = [] {
    std::string lines;
    for (int i = 0; i < 10; ++i) lines += "S1130000" + std::to_string(1000000000 + i) + "\r\n";
    return lines;
}();

// Large enough that the sender is still sending when a device hangs up or stops reading.
std::string LargeSource(const TempDir& dir) {
    std::string bytes;
    const std::string line = std::string(78, 'A') + "\r\n";
    for (int i = 0; i < 100'000; ++i) bytes += line;
    return dir.Write("large.hex", bytes);
}

// source sent into a device file that cannot grow past bytes: a full device of this test's
// own, since /dev/full is locked by whoever writes it, tests running beside this one too.
Outcome RunIntoFileOfAtMost(const TempDir& dir, rlim_t bytes, const std::string& source) {
    Transfer run{dir.Write("device.bin", "") + ":", source};
    run.around = [bytes](const std::function<void()>& transfer) {
        testing_support::FileSizeLimit limit(bytes);
        transfer();
    };
    return RunCounting(run);
}

struct FailingPath {
    const char* name;
    std::function<Outcome(const TempDir&)> run;
    // The one message shown, or none when a file error escapes instead.
    std::optional<std::string> message;
    std::optional<FileErrorCause> escaped;
};

std::ostream& operator<<(std::ostream& out, const FailingPath& path) { return out << path.name; }

const std::string kUnknownSocketError = "Unknown Socket Error";

const FailingPath kFailingPaths[] = {
    {"SocketCannotBeCreated",
     [](const TempDir& dir) {
         Transfer run{"127.0.0.1", dir.Write("main.hex", kTenLines)};
         run.around = [](const std::function<void()>& transfer) {
             CheckTypesBeforeTheLimit();
             DescriptorLimit limit;
             transfer();
         };
         return RunCounting(run);
     },
     "Socket error from create:\nNo more file descriptors are available.", std::nullopt},
    {"ConnectionRefused",
     [](const TempDir& dir) {
         testing_support::RefusingPort port;
         return RunCounting(
             {"127.0.0.1", dir.Write("main.hex", kTenLines), QuickSettings(port.Port())});
     },
     "Socket error from connect:\n" + kUnknownSocketError, std::nullopt},
    {"ConnectionNeverAnswered",
     [](const TempDir& dir) {
         testing_support::SilentListener listener;
         return RunCounting(
             {"127.0.0.1", dir.Write("main.hex", kTenLines), QuickSettings(listener.Port())});
     },
     "Socket error from connect:\n" + kUnknownSocketError, std::nullopt},
    {"NoFileTextAfterConnecting",
     [](const TempDir&) {
         LoopbackReceiver device;
         return RunCounting(
             {"127.0.0.1", "", QuickSettings(device.Port()), [&] { device.WaitUntilClosed(); }});
     },
     "Must provide a file name", std::nullopt},
    {"NoFileTextAfterOpeningTheDevice",
     [](const TempDir& dir) {
         return RunCounting({dir.Write("device.bin", "") + ":", ""});
     },
     "Must provide a file name", std::nullopt},
    {"NoExtensionAfterConnecting",
     [](const TempDir&) {
         LoopbackReceiver device;
         return RunCounting({"127.0.0.1", "main", QuickSettings(device.Port()),
                             [&] { device.WaitUntilClosed(); }});
     },
     "File Has no extension?\n", std::nullopt},
    {"NoExtensionAfterOpeningTheDevice",
     [](const TempDir& dir) {
         return RunCounting({dir.Write("device.bin", "") + ":", "main"});
     },
     "File Has no extension?\n", std::nullopt},
    {"FlashHeaderCannotBeWritten",
     [](const TempDir& dir) {
         return RunIntoFileOfAtMost(dir, 4, dir.Write("main.hex", kTenLines));
     },
     "Header write failure \n13 (disk full)", std::nullopt},
    {"AlteraHeaderCannotBeWritten",
     [](const TempDir& dir) {
         return RunIntoFileOfAtMost(dir, 4, dir.Write("logic.ttf", "1,2\r\n"));
     },
     "Header write failure \n13 (disk full)", std::nullopt},
    {"SourceMissingAfterConnecting",
     [](const TempDir& dir) {
         LoopbackReceiver device;
         return RunCounting({"127.0.0.1", dir.File("missing.hex"), QuickSettings(device.Port()),
                             [&] { device.WaitUntilClosed(); }});
     },
     "File could not be opened \n2 (file not found)", std::nullopt},
    {"SourceMissingAfterOpeningTheDevice",
     [](const TempDir& dir) {
         return RunCounting({dir.Write("device.bin", "") + ":", dir.File("missing.hex")});
     },
     "File could not be opened \n2 (file not found)", std::nullopt},
    {"SourceHeldByAnother",
     [](const TempDir& dir) {
         const std::string source = dir.Write("main.hex", kTenLines);
         const UniqueFd holder = HeldByAnother(source);
         return RunCounting({dir.Write("device.bin", "") + ":", source});
     },
     "File could not be opened \n11 (sharing violation)", std::nullopt},
    {"SourceIsADirectory",
     [](const TempDir& dir) {
         std::filesystem::create_directory(dir.File("folder.hex"));
         return RunCounting({dir.Write("device.bin", "") + ":", dir.File("folder.hex")});
     },
     "File could not be opened \n5 (access denied)", std::nullopt},
    {"DeviceMissing",
     [](const TempDir& dir) {
         return RunCounting({dir.File("missing.bin") + ":", dir.Write("main.hex", kTenLines)});
     },
     std::nullopt, FileErrorCause::FileNotFound},
    {"DeviceHeldByAnother",
     [](const TempDir& dir) {
         const testing_support::PseudoTerminal line;
         const UniqueFd holder = HeldByAnother(line.SlavePath());
         return RunCounting({line.SlavePath() + ":", dir.Write("main.hex", kTenLines)});
     },
     std::nullopt, FileErrorCause::SharingViolation},
    {"DeviceIsADirectory",
     [](const TempDir& dir) {
         return RunCounting({dir.Path().string() + ":", dir.Write("main.hex", kTenLines)});
     },
     std::nullopt, FileErrorCause::AccessDenied},
    {"S0RecordCannotBeWritten",
     [](const TempDir& dir) {
         return RunIntoFileOfAtMost(dir, 8 + 10, dir.Write("main.hex", kTenLines));
     },
     std::nullopt, FileErrorCause::DiskFull},
    {"LineCannotBeWritten",
     [](const TempDir& dir) {
         return RunIntoFileOfAtMost(dir, 26 + 50, dir.Write("main.hex", kTenLines));
     },
     std::nullopt, FileErrorCause::DiskFull},
    {"TerminatorCannotBeWritten",
     [](const TempDir& dir) {
         return RunIntoFileOfAtMost(dir, 26 + 200 + 2, dir.Write("main.hex", kTenLines));
     },
     std::nullopt, FileErrorCause::DiskFull},
    {"NetworkDeviceHangsUp",
     [](const TempDir& dir) {
         LoopbackReceiver::Options options;
         options.hangUpAfter = 100'000;
         LoopbackReceiver device(options);
         return RunCounting({"127.0.0.1", LargeSource(dir), QuickSettings(device.Port()),
                             [&] { device.WaitUntilClosed(); }});
     },
     std::nullopt, FileErrorCause::Generic},
    {"NetworkDeviceStopsReading",
     [](const TempDir& dir) {
         LoopbackReceiver::Options options;
         options.neverRead = true;
         options.receiveBuffer = 4096;
         auto device = std::make_unique<LoopbackReceiver>(options);
         // The device's end closes only when the receiver goes, its listener with it.
         return RunCounting({"127.0.0.1", LargeSource(dir), QuickSettings(device->Port()),
                             [&] { device.reset(); }, 1});
     },
     std::nullopt, FileErrorCause::HardIO},
};

class EveryFailingPath : public testing::TestWithParam<FailingPath> {};

TEST_P(EveryFailingPath, ReportsAsItShouldAndLeavesNoDescriptorOpen) {
    const FailingPath& path = GetParam();
    TempDir dir;
    const Outcome outcome = path.run(dir);
    EXPECT_EQ(outcome.descriptorsAfter, outcome.descriptorsBefore) << "descriptors left open";
    if (path.message) {
        EXPECT_EQ(outcome.messages, std::vector<std::string>{*path.message});
        EXPECT_TRUE(outcome.doneEnabledAgain) << "the procedure ended the run itself";
    } else {
        EXPECT_TRUE(outcome.messages.empty()) << outcome.messages.front();
        EXPECT_FALSE(outcome.doneEnabledAgain) << "an escaping error leaves Done disabled";
    }
    EXPECT_EQ(outcome.escaped, path.escaped);
}

INSTANTIATE_TEST_SUITE_P(Run, EveryFailingPath, testing::ValuesIn(kFailingPaths),
                         [](const testing::TestParamInfo<FailingPath>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
