// SPDX-License-Identifier: GPL-3.0-or-later
// The exit status of the real program for each way a run can end, what it says on standard
// error, and that the source is never changed and a refused or unreadable source never
// reaches a device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "send/check/peer_tool.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "send/source_stream.h"
#include "support/refusing_port.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using testing_support::ReadAll;
using testing_support::RunSend;
using testing_support::TempDir;

// Runs the sender once per table row, each in a fresh scene of files, and one test body checks
// status, message, source and device for them all. A row is a function that builds the arguments
// from the scene, so it can also create or damage files just before the run. Two tests stand apart
// because their process needs special conditions: no right to write the target, or a capped
// address space. This text is both what the source files are written from and what the expected
// stream is computed from.
const std::string kSource = testing_support::SRecordFile(40);

// The files and peers one case runs against.
struct Scene {
    // Has to come before source and device, whose initialisers write into it.
    TempDir dir;
    std::string source = dir.Write("main.hex", kSource);
    // An existing file standing in for a device; it must start empty.
    std::string device = dir.Write("device.bin", "");
    testing_support::RefusingPort refusing;
};

struct Case {
    const char* name;
    // A function and not a ready list, because the paths and the port number are known only once
    // the scene exists.
    std::function<std::vector<std::string>(Scene&)> arguments;
    int status;
    const char* says;  // a part of standard error
    // False demands an empty device file, not merely one that lacks the full stream.
    bool deviceGetsTheStream;
};

class ExitStatus : public testing::TestWithParam<Case> {};

TEST_P(ExitStatus, TellsHowTheRunEnded) {
    Scene scene;
    const auto outcome = RunSend(GetParam().arguments(scene));
    // A run that did not finish has no meaningful status or output, so the remaining checks are
    // skipped.
    ASSERT_TRUE(outcome.finishedInTime);
    EXPECT_EQ(outcome.status, GetParam().status) << outcome.err;
    EXPECT_NE(outcome.err.find(GetParam().says), std::string::npos) << outcome.err;
    // Matters most for the rows that name the source as its own target or output, where a write
    // would destroy it.
    EXPECT_EQ(ReadAll(scene.source), kSource) << "the source was changed";
    EXPECT_EQ(ReadAll(scene.device) == testing_support::StreamFor(kSource, true),
              GetParam().deviceGetsTheStream);
    // The comparison above would also accept a partly written stream when none is expected; this
    // closes that gap.
    if (!GetParam().deviceGetsTheStream) {
        EXPECT_EQ(ReadAll(scene.device), "");
    }
}

// Writes the damaged text under another name and returns that path, so the scene's own source
// still equals kSource when the test compares them.
std::string Flawed(Scene& scene) {
    std::string bad = kSource;
    // The match starts at the CR LF in front of an S1 record; adding 2 steps over it to the S.
    const std::size_t secondRecord = bad.find("\r\nS1") + 2;
    // The next CR LF ends that record, so the character before it is the last digit. Flipping its
    // lowest bit always changes it: '4' becomes '5', and '5' becomes '4'.
    bad[bad.find("\r\n", secondRecord) - 1] ^= 1;  // its checksum's last digit
    return scene.dir.Write("flawed.hex", bad);
}

INSTANTIATE_TEST_SUITE_P(
    Send, ExitStatus,
    testing::Values(
        Case{"GoodSend",
             [](Scene& s) {
                 return std::vector<std::string>{s.source, s.device + ":"};
             },
             0, "done", true},
        Case{"CheckOnly",
             [](Scene& s) {
                 return std::vector<std::string>{"--check-only", s.source};
             },
             0, "", false},
        Case{"UsageError", [](Scene& s) { return std::vector<std::string>{s.source}; }, 2,
             "no TARGET", false},
        Case{"RefusedFile",
             [](Scene& s) {
                 // The damaged file is written while the arguments are being built, so it exists
                 // before the program starts.
                 return std::vector<std::string>{Flawed(s), s.device + ":"};
             },
             3, "checksum", false},
        Case{"EmptySource",
             [](Scene& s) {
                 return std::vector<std::string>{s.dir.Write("empty.hex", ""), s.device + ":"};
             },
             3, "the file is empty", false},
        Case{"StrictRefusesAWarning",
             [](Scene& s) {
                 return std::vector<std::string>{
                     "--strict", s.dir.Write("spaced.hex", "\n" + kSource), s.device + ":"};
             },
             3, "spaced.hex:1:1: error: empty line", false},
        Case{"MissingSource",
             [](Scene& s) {
                 return std::vector<std::string>{s.dir.File("missing.hex"), s.device + ":"};
             },
             4, "was not found", false},
        Case{"SourceIsADirectory",
             [](Scene& s) {
                 // The path exists but is no readable file, which counts as an unreadable source,
                 // status 4, like a missing one.
                 std::filesystem::create_directory(s.dir.File("folder.hex"));
                 return std::vector<std::string>{s.dir.File("folder.hex"), s.device + ":"};
             },
             4, "folder.hex", false},
        Case{"MissingTarget",
             [](Scene& s) {
                 return std::vector<std::string>{s.source, s.dir.File("no-such-device") + ":"};
             },
             1, "was not found", false},
        Case{"RefusedConnection",
             [](Scene& s) {
                 return std::vector<std::string>{"--port", std::to_string(s.refusing.Port()),
                                                 s.source, "127.0.0.1"};
             },
             1, "refused", false},
        Case{"TwoTargetsOneFails",
             [](Scene& s) {
                 // The failing target does not hold up the other: the device file must hold the
                 // full stream although the run as a whole ends with 1.
                 return std::vector<std::string>{s.source, s.device + ":",
                                                 s.dir.File("no-such-device") + ":"};
             },
             1, "2 targets: 1 done, 1 failed", true},
        Case{"SourceAsItsOwnTarget",
             [](Scene& s) {
                 return std::vector<std::string>{s.source, s.source + ":"};
             },
             1, "is the source file", false},
        Case{"SourceAsTheOutput",
             [](Scene& s) {
                 return std::vector<std::string>{"-o", s.source, s.source};
             },
             1, "is the source file", false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Root may write any file, so the run is made by an unprivileged child: the target is a
// file that the user running the program may not write.
TEST(ExitStatusUnprivileged, ATargetWithoutPermissionFailsWithStatus1) {
    TempDir dir;
    const std::string source = dir.Write("main.hex", kSource);
    // When root runs the test, root owns this file and 0644 already keeps the unprivileged child
    // out. Otherwise the child is the owner itself, so the mode set below has to drop the write
    // permission altogether.
    const std::string device = dir.Write("device.bin", "");
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(source.c_str(), 0644);
    ::chmod(device.c_str(), ::geteuid() == 0 ? 0644 : 0444);
    // Created in advance and then opened to every user, because an unprivileged child of root
    // could not create a file in a directory with mode 0755.
    const std::string said = dir.Write("stderr.txt", "");
    const testing_support::SendCommand send({source, device + ":"});
    ::chmod(said.c_str(), 0666);
    const int status = testing_support::RunUnprivileged([&] {
        // Descriptors 1 and 2 survive the exec, so redirecting them here also redirects the
        // program's output.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(::open(said.c_str(), O_WRONLY), STDERR_FILENO);
        send.Exec();
        // Reached only if the exec failed; 127 keeps that apart from the status 1 the test
        // expects.
        return 127;
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(ReadAll(said).find("Access to \"" + device + "\" was denied"), std::string::npos)
        << ReadAll(said);
    EXPECT_EQ(ReadAll(device), "");
}

}  // namespace

namespace {

// A line longer than the memory the process may have: the failure is said in words.
TEST(OutOfMemory, IsSaidInWordsAndFailsTheTarget) {
    const std::vector<std::string> limited = {"prlimit", "--as=40000000", "--",
                                              BRINDLECAST_SEND_EXECUTABLE};
    // A trial run under the same limit: if even --version fails, the limit itself is the obstacle
    // and the test would prove nothing.
    std::vector<std::string> version = limited;
    version.push_back("--version");
    // AddressSanitizer and a user-mode emulator reserve more address space than the limit.
    if (testing_support::RunTool(version).exitStatus != 0)
        GTEST_SKIP() << "the program cannot start under an address-space limit here";
    testing_support::TempDir dir;
    // 40 << 20 is 41943040 digits on a single line, more than the 40000000 bytes of address space
    // allowed for the whole process.
    const std::string source = dir.Write("long.hex", "S1" + std::string(40 << 20, '0') + "\n");
    const std::string device = dir.Write("device.bin", "");
    std::vector<std::string> send = limited;
    // With --no-check the malformed record is not refused as a bad file first, which would give
    // status 3, and the run gets as far as sending the line.
    send.insert(send.end(), {"--no-check", source, device + ":"});
    const auto run = testing_support::RunTool(send);
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find("The program ran out of memory."), std::string::npos) << run.output;
    // The name of the C++ exception must not show through in what the user reads.
    EXPECT_EQ(run.output.find("bad_alloc"), std::string::npos) << run.output;
}

}  // namespace
