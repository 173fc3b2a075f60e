// SPDX-License-Identifier: GPL-3.0-or-later
// The words for a network target that could not be connected: the three failures users meet
// most each say what happened and what to do, and any other code still names the target.
#include "send/connect_failure_text.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/socket_error_codes.h"

namespace {

using engine::SocketStep;
using sender::ConnectFailureText;

constexpr std::chrono::milliseconds kLimit{30'000};
constexpr int kRefused = 10061;

std::string Text(int code, SocketStep step = SocketStep::Connect, const std::string& address = "") {
    return ConnectFailureText("board7", address, 7000, step, code, kLimit);
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ConnectFailureText, RefusedTimedOutAndUnknownHostEachHaveTheirOwnWords) {
    const std::string refused = Text(kRefused);
    const std::string timedOut = Text(platform::wsa::kTimedOut);
    const std::string unknown = Text(platform::wsa::kHostNotFound);
    EXPECT_TRUE(Has(refused, "refused")) << refused;
    EXPECT_TRUE(Has(refused, "board7 port 7000")) << refused;
    EXPECT_TRUE(Has(timedOut, "did not answer within 30 s")) << timedOut;
    EXPECT_TRUE(Has(timedOut, "board7 port 7000")) << timedOut;
    EXPECT_TRUE(Has(unknown, "\"board7\" is unknown")) << unknown;
    // A device name typed without its colon is taken for a host: say how to write it.
    EXPECT_TRUE(Has(unknown, "COM1:")) << unknown;
    EXPECT_EQ(std::set<std::string>({refused, timedOut, unknown}).size(), 3u);
}

TEST(ConnectFailureText, AnyOtherFailureNamesTheTargetStepAndCode) {
    const std::string reset = Text(10054);
    EXPECT_TRUE(Has(reset, "Could not connect to board7 port 7000")) << reset;
    EXPECT_TRUE(Has(reset, "10054")) << reset;
    const std::string create = Text(platform::wsa::kNoBuffers, SocketStep::Create);
    EXPECT_TRUE(Has(create, "create a socket for board7 port 7000")) << create;
    EXPECT_TRUE(Has(create, "No buffer space")) << create;
}

// A code that has no words of its own is named in the system's words, never by its number
// alone.
TEST(ConnectFailureText, ACodeWithoutWordsOfItsOwnIsNamed) {
    for (const int code : {10054, 10042}) {
        const std::string text = Text(code);
        EXPECT_TRUE(Has(text, platform::SocketErrorText(code))) << text;
        EXPECT_TRUE(Has(text, " (socket error " + std::to_string(code) + ")")) << text;
        EXPECT_FALSE(Has(text, ": socket error")) << text;
    }
}

// Of a name with several addresses, the one that failed is named beside it.
TEST(ConnectFailureText, NamesTheAddressThatFailedBesideTheHostName) {
    EXPECT_TRUE(
        Has(Text(kRefused, SocketStep::Connect, "10.0.0.7"), "board7 (10.0.0.7) port 7000"));
    EXPECT_TRUE(Has(Text(platform::wsa::kTimedOut, SocketStep::Connect, "10.0.0.7"),
                    "board7 (10.0.0.7) port 7000"));
    // A dotted address given as the target is not named twice.
    EXPECT_TRUE(
        Has(ConnectFailureText("10.0.0.7", "10.0.0.7", 7000, SocketStep::Connect, kRefused, kLimit),
            "to 10.0.0.7 port 7000"));
}

}  // namespace
