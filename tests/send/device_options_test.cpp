// SPDX-License-Identifier: GPL-3.0-or-later
// The device options of the real program: line settings on a serial line and where they do
// not fit, a handshake with a device that answers or refuses, waiting for a device that is
// not there yet, USB identities and the port list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "send/s_records.h"
#include "send/send_process.h"
#include "support/expected_stream.h"
#include "support/loopback_receiver.h"
#include "support/pseudo_terminal.h"
#include "support/talking_line.h"
#include "support/temp_dir.h"

namespace {

using testing_support::LoopbackReceiver;
using testing_support::ReadAll;
using testing_support::RunSend;
using testing_support::TempDir;

// Runs the sender as a separate process and judges it by exit status, standard error and the bytes
// that arrive. Each fixture test gets a fresh directory with one S-record source and one empty
// file for a target; serial devices are played by pseudo-terminals, network ones by loopback
// receivers. The source file and the expected stream come from the same string, so what a device
// received can be compared whole. Usage errors must give status 2, a target that fails 1 and a
// complete send 0.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class DeviceOptions : public ::testing::Test {
  protected:
    // Must stay the first member: the initialisers below write files through it, and members are
    // initialised in declaration order. For the same reason body_ has to come before source_.
    TempDir dir_;
    const std::string body_ = testing_support::SRecordFile(20);
    const std::string source_ = dir_.Write("main.hex", body_);
    const std::string device_ = dir_.Write("device.bin", "");
};

TEST_F(DeviceOptions, LineSettingsWhereThereIsNoSerialLineAreUsageErrorsNamingTheTarget) {
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--baud", "115200", source_, "192.0.2.1"}, "\"192.0.2.1\" is a network host"},
        {{"--parity", "even", source_, device_ + ":"}, "\"" + device_ + "\" is not a serial line"},
        {{"--expect", "OK", source_, device_ + ":"}, "\"" + device_ + "\" is not a serial line"},
        {{"--baud", "115200", "-o", dir_.File("out.bin"), source_}, "--output sends to no device"},
    };
    for (const Case& c : cases) {
        const auto outcome = RunSend(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments[0] << ": " << outcome.err;
        EXPECT_TRUE(Has(outcome.err, c.says)) << outcome.err;
    }
    // Two of the cases above name this file, so one look after the loop covers both.
    EXPECT_EQ(ReadAll(device_), "") << "nothing may reach a target whose options do not fit";
}

TEST_F(DeviceOptions, ASerialLineRunsAtTheSpeedAskedForAndGetsTheUsersBack) {
    // This line neither chatters nor answers. The run passes no --expect, so the program has no
    // answer to wait for.
    testing_support::TalkingLine line("", "");
    // Taken before the run, as the state the line has to come back to.
    const termios user = line.Line().UserSettings();
    const auto outcome =
        RunSend({"--baud", "57600", "--stop-bits", "2", source_, line.Path() + ":"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(line.Received(), testing_support::FlashStream(body_));
    const termios after = line.Line().CurrentSettings();
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&user));
    // The stop-bit flag is part of c_cflag, so a line left at two stop bits would differ here even
    // if its speed had been restored.
    EXPECT_EQ(after.c_cflag, user.c_cflag);
}

TEST_F(DeviceOptions, AHandshakeWaitsForEachAnswerAndARefusalEndsWithStatus1) {
    LoopbackReceiver::Options answering;
    answering.answer = "OK\r\n";
    LoopbackReceiver good(answering);
    // Copied from the answering options, so this device says OK as well until it reaches the piece
    // it refuses.
    LoopbackReceiver::Options refusing = answering;
    refusing.refuseAt = 5;
    refusing.refusal = "ERR checksum\r\n";
    LoopbackReceiver bad(refusing);
    const auto outcome =
        RunSend({"--expect", "OK", "--nak", "ERR", "--expect-timeout", "1000", "--port",
                 std::to_string(good.Port()) + "," + std::to_string(bad.Port()), source_,
                 "127.0.0.1", "127.0.0.1"});
    // One refusing target is enough for status 1, although the other one got everything.
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    // The receiver runs beside the program and may still be reading when it exits, so its bytes
    // are compared only once the connection has closed.
    ASSERT_TRUE(good.WaitUntilClosed());
    EXPECT_EQ(good.Received(), testing_support::FlashStream(body_));
    // The record that was refused is named as the file has it: the device got header, S0
    // record and two lines before it.
    EXPECT_TRUE(
        Has(outcome.err, "refused line 3 of " + source_ + ": it said \"ERR checksum\\r\\n\""))
        << outcome.err;
    // A cause that is known is said first, not called unexpected.
    EXPECT_FALSE(Has(outcome.err, "An unexpected error occurred")) << outcome.err;
}

TEST_F(DeviceOptions, AnAnswerIsMatchedByteForByteAsTheLineCarriedIt) {
    // Each answer holds bytes that a terminal's usual input processing turns into others or
    // takes for itself: CR into LF, XON as flow control.
    for (const std::string answer : {"OK\r\n",
                                     "\x11"
                                     "ACK\r"}) {
        testing_support::TalkingLine line("", answer);
        // The expected text is the very string the device sends. Were CR turned into LF on the
        // way, "OK\r\n" would arrive as "OK\n\n" and never match.
        const auto outcome = RunSend({"--expect", answer, source_, line.Path() + ":"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(line.Received(), testing_support::FlashStream(body_));
    }
}

TEST_F(DeviceOptions, ExpressionsThatWouldBacktrackForEverMatchAChatteringDeviceInTime) {
    struct Case {
        std::string expression;
        std::string chatter;
        std::string answer;
    };
    std::string alternating;
    // 15 * 1024 pairs make 30720 bytes, as long as the chatter of the second case.
    for (int i = 0; i < 15 * 1024; ++i) alternating += "xy";
    // A run of n x's can be split among the groups of (x+)+ in 2^(n-1) ways, 512 for ten of them.
    // A matcher that tries each split while DONE is missing would not finish on 30720.
    const std::vector<Case> cases = {
        {"(x|y)*OK", alternating, "OK\r\n"},
        {"(x+)+DONE", std::string(30 * 1024, 'x'), "xDONE\r\n"},
    };
    for (const Case& c : cases) {
        testing_support::TalkingLine line(c.chatter, c.answer);
        const auto outcome = RunSend({"--expect-regex", c.expression, "--expect-timeout", "10000",
                                      source_, line.Path() + ":"},
                                     std::chrono::seconds(20));
        EXPECT_EQ(outcome.status, 0) << c.expression << ": " << outcome.err;
        EXPECT_EQ(line.Received(), testing_support::FlashStream(body_)) << c.expression;
    }
}

TEST_F(DeviceOptions, AnExpressionNoLinearMatcherTakesIsAUsageErrorThatSaysWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    // The first two are well-formed but need more than a linear matcher can do; the third is
    // simply malformed. All three must end as usage errors, each with its own reason.
    const std::vector<Case> cases = {
        {{"--expect-regex", "(O)K\\1"}, "back-references"},
        {{"--nak-regex", "(?!OK)ERR"}, "look-ahead"},
        {{"--expect-regex", "(OK"}, "missing )"},
    };
    for (const Case& c : cases) {
        testing_support::PseudoTerminal line;
        std::vector<std::string> arguments = c.arguments;
        // The options differ by case while source and target do not, so these are appended to a
        // copy of the constant case.
        arguments.insert(arguments.end(), {source_, line.SlavePath() + ":"});
        const auto outcome = RunSend(arguments);
        EXPECT_EQ(outcome.status, 2) << outcome.err;
        EXPECT_TRUE(Has(outcome.err, "cannot be used: ") && Has(outcome.err, c.says))
            << outcome.err;
        char byte = 0;
        // Reads the far side of the terminal directly: a result of 1 would mean that the program
        // wrote to the line before it rejected the expression.
        EXPECT_EQ(::read(line.Master(), &byte, 1), -1) << "the line got a byte";
    }
}

TEST_F(DeviceOptions, WaitSendsOnceTheDeviceAppearsAndSaysWhatItWaitsFor) {
    // Only a path so far; the file is created further down, while the program is already running.
    const std::string later = dir_.File("later.bin");
    // Started without waiting for its end, because the test has to act while the program runs.
    testing_support::SendProcess program({"--wait", "10", source_, later + ":"});
    // The device is plugged in once the program has said that it waits for it.
    const bool saidItWaits = program.WaitUntilSaid("waiting for " + later + " to appear");
    dir_.Write("later.bin", "");
    const auto outcome = program.Wait();
    EXPECT_TRUE(saidItWaits) << outcome.err;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadAll(later), testing_support::FlashStream(body_));
}

TEST_F(DeviceOptions, AUsbIdentityWithoutAPortAndAWaitThatRunsOutFailWithStatus1) {
    const auto none = RunSend({source_, "usb:ffff:fffe"});
    EXPECT_EQ(none.status, 1) << none.err;
    // Nothing creates never.bin, so this wait can only run out.
    const auto late = RunSend({"--wait", "0.2", source_, dir_.File("never.bin") + ":"});
    EXPECT_EQ(late.status, 1) << late.err;
    EXPECT_TRUE(Has(late.err, "did not appear")) << late.err;
}

TEST(PortList, ListsWhatTheMachineHasAsLinesAndAsJson) {
    const auto lines = RunSend({"--list"});
    EXPECT_EQ(lines.status, 0) << lines.err;
    const auto json = RunSend({"--list", "--json"});
    // Parsing throws on text that is not JSON, so a failed run has to stop the test here.
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json ports = nlohmann::json::parse(json.out);
    ASSERT_TRUE(ports.is_array());
    // The outcome depends on the machine. An empty array must go with the fixed sentence;
    // otherwise each path in the JSON must also appear in the plain list.
    if (ports.empty()) {
        EXPECT_EQ(lines.out, "no serial or parallel port found\n");
    } else {
        for (const auto& port : ports) EXPECT_TRUE(Has(lines.out, port["path"].get<std::string>()));
    }
    EXPECT_EQ(RunSend({"--list", "main.hex"}).status, 2) << "a list sends nothing";
}

}  // namespace
