// SPDX-License-Identifier: GPL-3.0-or-later
// What a production bench relies on, run as the real program: the control lines of a
// serial line, FIFOs and their readers, tries again for targets that cannot be opened and
// never for a transfer that had begun, targets told apart by their ports, standard output
// whose reader goes away, and the defaults files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/unique_fd.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "support/expected_stream.h"
#include "support/loopback_receiver.h"
#include "support/pseudo_terminal.h"
#include "support/refusing_port.h"
#include "support/temp_dir.h"

namespace {

using testing_support::LoopbackReceiver;
using testing_support::RunSend;
using testing_support::SendProcess;
using testing_support::TempDir;

// Runs the real send program as a child process against pseudo-terminals, FIFOs, loopback
// receivers and files, and judges it by its exit status, its messages and the bytes that arrive.
// RunSend returns once the program has ended, while SendProcess lets a test act in the middle of a
// run, after a given message has appeared. Received bytes are compared with FlashStream of the
// same S-record text that was written as the source file. The tests of the defaults files steer
// the program through environment variables that it inherits.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Gives each test its own directory with a source image in it. The order of the members matters:
// source_ is written from body_ into dir_, so both must be initialized before it.
class BenchControl : public testing::Test {
  protected:
    TempDir dir_;
    const std::string body_ = testing_support::SRecordFile(40);
    const std::string source_ = dir_.Write("main.hex", body_);
};

// A pseudo-terminal has no DTR or RTS: asking for them is refused by name before any byte,
// and the line's settings come back.
TEST_F(BenchControl, ControlLinesAPseudoTerminalLacksAreRefusedBeforeTheFirstByte) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--dtr", "on"},
          {"--rts", "pulse:10"},
          {"--reset-sequence", "dtr=0,rts=1,wait=5,rts=0"}}) {
        SCOPED_TRACE(options.front());
        testing_support::PseudoTerminal line;
        // Taken before the program starts, as the reference for the comparison at the end.
        const termios user = line.UserSettings();
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--baud", "57600", source_, line.SlavePath() + ":"});
        const auto outcome = RunSend(arguments);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_TRUE(Has(outcome.err, "line be read or set")) << outcome.err;
        EXPECT_TRUE(Has(outcome.err, "Nothing was sent")) << outcome.err;
        // Whatever the program writes to the line can be read at the master side. A timeout of 0
        // makes poll look just once, and a result of 0 means that nothing is waiting there.
        pollfd pending{line.Master(), POLLIN, 0};
        EXPECT_EQ(::poll(&pending, 1, 0), 0) << "a byte reached the line";
        // The program has ended by now, so these are the settings it leaves to the next user of
        // the line, 57600 baud not among them.
        const termios after = line.CurrentSettings();
        EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&user));
        EXPECT_EQ(after.c_cflag, user.c_cflag);
        EXPECT_EQ(after.c_oflag, user.c_oflag);
    }
}

TEST_F(BenchControl, AFifoThatNoProgramReadsSaysSo) {
    const std::string fifo = dir_.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without --wait the missing reader is an error straight away; with it, as below, the error
    // comes after the time given and names that time.
    const auto outcome = RunSend({source_, fifo + ":"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_TRUE(Has(outcome.err, "a FIFO that no program is reading")) << outcome.err;
    const auto waited = RunSend({"--wait", "0.2", source_, fifo + ":"});
    EXPECT_EQ(waited.status, 1) << waited.err;
    EXPECT_TRUE(Has(waited.err, "no program started reading within 0.2 seconds")) << waited.err;
}

// The reader starts only once the program says it waits for one, and gets the whole stream:
// its input does not end between the wait and the transfer.
TEST_F(BenchControl, WaitForAFifoSendsOnceAProgramReadsIt) {
    const std::string fifo = dir_.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SendProcess program({"--wait", "20", source_, fifo + ":"});
    // Opening the FIFO any earlier would give the program its reader at once, and the wait would
    // go untested.
    ASSERT_TRUE(program.WaitUntilSaid("waiting for a program to read the FIFO " + fifo,
                                      std::chrono::seconds(30)));
    // Without O_NONBLOCK this open would block until a writer has the FIFO open, and the test's
    // own deadline could not take effect.
    const platform::UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader);
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{reader.Get(), POLLIN, 0};
        // Nothing to read yet, or an interrupted call: go round again until the deadline.
        if (::poll(&ready, 1, 20) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(reader.Get(), buffer, sizeof buffer);
        if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
        // A read of 0 means that the writer has closed its end. Had the program let go of the FIFO
        // between the wait and the transfer, the loop would stop here with too few bytes and the
        // comparison below would fail.
        if (got == 0 || received.size() >= testing_support::FlashStream(body_).size()) break;
    }
    // Waited for only after reading, since a FIFO holds a limited amount and the program could
    // otherwise block on a full one.
    const auto outcome = program.Wait();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(received, testing_support::FlashStream(body_));
}

TEST_F(BenchControl, ATargetThatCannotBeConnectedIsTriedAgainAsOftenAsAsked) {
    const testing_support::RefusingPort refusing;
    const auto outcome = RunSend({"-vv", "--retries", "2", "--retry-delay", "0", source_,
                                  "tcp://127.0.0.1:" + std::to_string(refusing.Port())});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    // Two retries come on top of the first try, which makes three refusals and "try 3 of 3".
    EXPECT_EQ(CountOf(outcome.err, "was refused"), 3u) << outcome.err;
    EXPECT_TRUE(Has(outcome.err, "try 3 of 3")) << outcome.err;
}

// A device that took part of an image is never sent a second one.
TEST_F(BenchControl, ATransferThatHadBegunIsNotTriedAgain) {
    LoopbackReceiver::Options hangingUp;
    // The receiver closes the connection after 100 bytes, in the middle of the image.
    hangingUp.hangUpAfter = 100;
    LoopbackReceiver device(hangingUp);
    // Three retries are allowed here, so their absence from the messages comes from the transfer
    // having begun and not from a lack of tries.
    const auto outcome = RunSend({"-vv", "--retries", "3", "--retry-delay", "0", source_,
                                  "tcp://127.0.0.1:" + std::to_string(device.Port())});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_FALSE(Has(outcome.err, "Trying again")) << outcome.err;
    EXPECT_FALSE(Has(outcome.err, "try 2 of")) << outcome.err;
    EXPECT_EQ(device.Received().size(), 100u);
}

// A file that appears after the first try is sent to by a later one.
TEST_F(BenchControl, ALaterTryFindsATargetThatAppeared) {
    const std::string later = dir_.File("later.bin");
    // The high number of tries keeps the program going until the test has created the file.
    SendProcess program({"-vv", "--retries", "1000", "--retry-delay", "20", source_, later + ":"});
    // The message proves that the first try has already failed, so the file written next can only
    // be found by a later one.
    ASSERT_TRUE(program.WaitUntilSaid("Trying again", std::chrono::seconds(30)));
    dir_.Write("later.bin", "");
    const auto outcome = program.Wait();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(testing_support::ReadAll(later), testing_support::FlashStream(body_));
}

TEST_F(BenchControl, TargetsOnOneHostShowTheirPortsInEveryLine) {
    LoopbackReceiver first;
    LoopbackReceiver second;
    const std::string one = std::to_string(first.Port());
    const std::string two = std::to_string(second.Port());
    const auto outcome = RunSend({"--port", one + "," + two, source_, "127.0.0.1", "127.0.0.1"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(Has(outcome.err, "127.0.0.1:" + one + "  done")) << outcome.err;
    EXPECT_TRUE(Has(outcome.err, "127.0.0.1:" + two + "  done")) << outcome.err;
}

// As cat does: a reader that has what it wants and goes leaves no message behind.
TEST_F(BenchControl, StandardOutputWhoseReaderGoesEndsQuietlyAndFails) {
    // The stream has to be larger than a pipe can hold. A short one would fit in completely, and
    // the program could finish without noticing that its reader had gone.
    const std::string big = dir_.Write("big.hex", testing_support::SRecordFile(20'000));
    // PIPESTATUS is an array of bash, hence bash and not sh below. Its first element is the status
    // of the send program; the pipeline itself would report that of head.
    const std::string script = dir_.Write(
        "pipe.sh", std::string(BRINDLECAST_TEST_EMULATOR) + " '" + BRINDLECAST_SEND_EXECUTABLE +
                       "' -o - '" + big + "' 2>'" +
                       dir_.File("err") + "' | head -c 10 >/dev/null\nexit ${PIPESTATUS[0]}\n");
    const int status = std::system(("bash '" + script + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // An ordinary exit with 1. Death by SIGPIPE would show up here as 141, which is 128 plus 13.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(testing_support::ReadAll(dir_.File("err")), "");
}

// The defaults files as CLI11 reads them: the system's, the user's over it, the command
// line over both. The system's file is never the machine's own here.
class DefaultsFiles : public BenchControl {
  protected:
    DefaultsFiles() {
        ::setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
        ::setenv("BRINDLECAST_SYSTEM_CONFIG_DIR", dir_.File("system").c_str(), 1);
        // Both directories are made in advance, so that a test only has to write send.conf into
        // them.
        std::filesystem::create_directories(dir_.File("config/brindlecast"));
        std::filesystem::create_directories(dir_.File("system/brindlecast"));
    }
    // The environment belongs to the whole test process, so the variables must go before another
    // test starts the program.
    ~DefaultsFiles() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("BRINDLECAST_SYSTEM_CONFIG_DIR");
    }
};

TEST_F(DefaultsFiles, TheUsersOverrideTheSystemsAndTheCommandLineOverridesBoth) {
    // A file given as nullopt does not exist in that case, which is different from an empty one.
    struct Case {
        const char* name;
        std::optional<std::string> system;
        std::optional<std::string> user;
        std::vector<std::string> options;
        const char* shows;
    };
    // Each row adds a stronger source for the same setting, and only the winner has to show: 9600
    // from the system, 19200 from the user, 38400 from the command line. The last row checks that
    // an option under [default] counts like one without a section.
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt, {}, "(not found)"},
        {"system", "baud = 9600\n", std::nullopt, {}, "baud=9600"},
        {"user over system", "baud = 9600\n", "baud = 19200\nretries = 2\n", {}, "baud=19200"},
        {"command line over both",
         "baud = 9600\n",
         "baud = 19200\n",
         {"-b", "38400"},
         "baud=38400"},
        {"a section of the ini form",
         std::nullopt,
         "[default]\nstall-timeout = 5\n",
         {},
         "stall-timeout=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one directory, so files from the row before have to go first. Removing a
        // file that is not there is no error.
        std::filesystem::remove(dir_.File("system/brindlecast/send.conf"));
        std::filesystem::remove(dir_.File("config/brindlecast/send.conf"));
        if (c.system) dir_.Write("system/brindlecast/send.conf", *c.system);
        if (c.user) dir_.Write("config/brindlecast/send.conf", *c.user);
        std::vector<std::string> arguments = c.options;
        arguments.push_back("--show-config");
        const auto outcome = RunSend(arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(Has(outcome.out, c.shows)) << outcome.out;
        // The system file's path is shown in each case, even when there is no such file, so the
        // user can see where it is looked for.
        EXPECT_TRUE(Has(outcome.out, dir_.File("system/brindlecast/send.conf"))) << outcome.out;
    }
}

TEST_F(DefaultsFiles, ADefaultTakesEffectAndABadFileIsAUsageError) {
    LoopbackReceiver device;
    // The target below has no port, so the image can reach this receiver only if the default from
    // the file is used.
    dir_.Write("config/brindlecast/send.conf", "port = " + std::to_string(device.Port()) + "\n");
    const auto sent = RunSend({source_, "127.0.0.1"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    // The bytes are compared only after the connection has closed, when no more can follow.
    ASSERT_TRUE(device.WaitUntilClosed());
    EXPECT_EQ(device.Received(), testing_support::FlashStream(body_));

    // The name speed is no known option. The status is 2, for wrong usage, where a transfer that
    // fails gives 1, and the message has to name the offending word.
    dir_.Write("config/brindlecast/send.conf", "speed = fast\n");
    const auto refused = RunSend({source_, "127.0.0.1"});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_TRUE(Has(refused.err, "speed")) << refused.err;
}

}  // namespace
