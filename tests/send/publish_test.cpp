// SPDX-License-Identifier: GPL-3.0-or-later
// --publish against a real mosquitto broker of the test's own on 127.0.0.1, judged by
// mosquitto_sub: every record arrives as --log writes it, also the one made while the broker
// was stopped in the middle of the run; what a broker never took is counted in the summary;
// a broker URL that cannot be used is a usage error that sends nothing.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "send/check/peer_tool.h"
#include "send/mqtt_broker.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "send/source_stream.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr char kTopic[] = "bench/flash-results";

std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{') objects.push_back(json::parse(line));
    return objects;
}

std::string Url(std::uint16_t port, const char* scheme = "mqtt") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/" + kTopic;
}

// mosquitto_sub with a persistent session, so that the broker keeps for it what is published
// while it is not connected, across a restart too.
testing_support::ToolRun Judge(const testing_support::MqttBroker& broker,
                               const std::vector<std::string>& until,
                               const std::vector<std::string>& tls = {}) {
    std::vector<std::string> command = {"mosquitto_sub", "-h", "127.0.0.1", "-p",
                                        std::to_string(broker.Port())};
    for (const char* word : {"-i", "judge", "-c", "-q", "1", "-t", kTopic}) command.push_back(word);
    command.insert(command.end(), tls.begin(), tls.end());
    command.insert(command.end(), until.begin(), until.end());
    return testing_support::RunTool(command, 60);
}

// Plays the device: reads the master side until bytes have come, for at most 30 seconds.
bool Receive(int master, std::size_t bytes) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::size_t received = 0;
    char buffer[16 * 1024];
    while (received < bytes && Clock::now() < deadline) {
        pollfd pfd{master, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0) continue;
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) received += static_cast<std::size_t>(got);
    }
    return received == bytes;
}

// Waits, at most 30 seconds, until the log holds lines lines.
bool LogHolds(const std::string& log, std::size_t lines) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (JsonLines(testing_support::ReadAll(log)).size() < lines) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(Publish, NothingIsLostWhenTheBrokerRestartsMidRun) {
    testing_support::MqttBroker broker;
    ASSERT_EQ(Judge(broker, {"-E"}).exitStatus, 0);  // subscribed, then away
    testing_support::TempDir dir;
    // Larger than a terminal's buffer, so that each transfer lasts until the device reads.
    const std::string content = testing_support::SRecordFile(3000);
    const std::string source = dir.Write("main.hex", content);
    const std::string log = dir.File("flash.jsonl");
    const std::size_t streamBytes = testing_support::StreamFor(content, true).size();
    testing_support::PseudoTerminal first;
    testing_support::PseudoTerminal second;
    testing_support::SendProcess send({"--log", log, "--publish", Url(broker.Port()),
                                       "--publish-wait", "60", source, first.SlavePath() + ":",
                                       second.SlavePath() + ":"});

    ASSERT_TRUE(Receive(first.Master(), streamBytes));
    ASSERT_TRUE(LogHolds(log, 1));
    broker.Stop();
    ASSERT_TRUE(Receive(second.Master(), streamBytes));
    ASSERT_TRUE(LogHolds(log, 2));  // the second record is made while the broker is away
    broker.Start();
    const auto outcome = send.Wait(std::chrono::seconds(90));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("could not be published"), std::string::npos) << outcome.err;

    const auto judged = Judge(broker, {"-C", "2"});
    ASSERT_EQ(judged.exitStatus, 0) << judged.output;
    std::vector<json> published = JsonLines(judged.output);
    std::vector<json> logged = JsonLines(testing_support::ReadAll(log));
    const auto byTarget = [](const json& a, const json& b) {
        return a["target_index"] < b["target_index"];
    };
    std::sort(published.begin(), published.end(), byTarget);
    std::sort(logged.begin(), logged.end(), byTarget);
    EXPECT_EQ(published, logged);
}

TEST(Publish, WhatTheBrokerNeverTookIsCounted) {
    testing_support::TempDir dir;
    const std::string source = dir.Write("main.hex", testing_support::SRecordFile(4));
    const auto outcome = testing_support::RunSend(
        {"--json", "--publish", Url(testing_support::FreeLoopbackPort()), "--publish-wait", "0",
         source, dir.Write("a.bin", "") + ":", dir.Write("b.bin", "") + ":"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;  // the transfers went well
    const std::vector<json> objects = JsonLines(outcome.out);
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.back()["unpublished"], 2);
    EXPECT_NE(outcome.err.find("2 records could not be published"), std::string::npos)
        << outcome.err;
}

// A certificate for 127.0.0.1 that is its own authority, made by openssl.
std::string SelfSignedCertificate(const testing_support::TempDir& dir, const std::string& name) {
    const std::string certificate = dir.File(name + ".pem");
    const auto made = testing_support::RunTool(
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
         dir.File(name + ".key"), "-out", certificate, "-subj", "/CN=127.0.0.1", "-addext",
         "subjectAltName=IP:127.0.0.1", "-days", "1"});
    EXPECT_EQ(made.exitStatus, 0) << made.output;
    return certificate;
}

TEST(Publish, OverTlsOnlyToABrokerTheGivenAuthorityVouchesFor) {
    testing_support::TempDir dir;
    const std::string certificate = SelfSignedCertificate(dir, "broker");
    const std::string stranger = SelfSignedCertificate(dir, "stranger");
    testing_support::MqttBroker broker("certfile " + certificate + "\nkeyfile " +
                                       dir.File("broker.key") + "\n");
    const std::vector<std::string> tls = {"--cafile", certificate};
    ASSERT_EQ(Judge(broker, {"-E"}, tls).exitStatus, 0);
    const std::string source = dir.Write("main.hex", testing_support::SRecordFile(4));
    const std::string log = dir.File("flash.jsonl");

    const auto trusted = testing_support::RunSend(
        {"--json", "--log", log, "--publish", Url(broker.Port(), "mqtts"), "--publish-ca",
         certificate, source, dir.Write("a.bin", "") + ":"});
    EXPECT_EQ(trusted.status, 0) << trusted.err;
    EXPECT_EQ(JsonLines(trusted.out).back()["unpublished"], 0);
    const auto judged = Judge(broker, {"-C", "1"}, tls);
    ASSERT_EQ(judged.exitStatus, 0) << judged.output;
    EXPECT_EQ(JsonLines(judged.output), JsonLines(testing_support::ReadAll(log)));

    // A broker the authority does not vouch for gets nothing, and the transfer still passes.
    const auto untrusted = testing_support::RunSend(
        {"--json", "--publish", Url(broker.Port(), "mqtts"), "--publish-ca", stranger,
         "--publish-wait", "0.5", source, dir.Write("b.bin", "") + ":"});
    EXPECT_EQ(untrusted.status, 0) << untrusted.err;
    EXPECT_EQ(JsonLines(untrusted.out).back()["unpublished"], 1);
}

struct UnusableBroker {
    const char* name;
    std::vector<std::string> options;
    const char* said;
};

class UnusableBrokers : public testing::TestWithParam<UnusableBroker> {};

TEST_P(UnusableBrokers, AreUsageErrorsThatSendNothing) {
    testing_support::TempDir dir;
    const std::string source = dir.Write("main.hex", testing_support::SRecordFile(4));
    const std::string device = dir.Write("device.bin", "");
    std::vector<std::string> arguments = GetParam().options;
    arguments.insert(arguments.end(), {source, device + ":"});
    const auto outcome = testing_support::RunSend(arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(GetParam().said), std::string::npos) << outcome.err;
    EXPECT_EQ(testing_support::ReadAll(device), "");
}

const UnusableBroker kUnusable[] = {
    {"NotMqtt", {"--publish", "http://127.0.0.1/t"}, "mqtt://"},
    {"NoTopic", {"--publish", "mqtt://127.0.0.1:1883"}, "no topic"},
    {"PortOutOfRange", {"--publish", "mqtt://127.0.0.1:70000/t"}, "1 to 65535"},
    {"Wildcard", {"--publish", "mqtt://127.0.0.1/bench/#"}, "wildcards"},
    {"NoHost", {"--publish", "mqtt://:1883/t"}, "no host"},
    {"CaWithoutTls", {"--publish", "mqtt://127.0.0.1/t", "--publish-ca", "ca.pem"}, "mqtts://"},
    {"ClientIdAlone", {"--publish-client-id", "bench-1"}, "go with --publish"},
};

INSTANTIATE_TEST_SUITE_P(Urls, UnusableBrokers, testing::ValuesIn(kUnusable),
                         [](const testing::TestParamInfo<UnusableBroker>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
