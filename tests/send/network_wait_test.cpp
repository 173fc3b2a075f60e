// SPDX-License-Identifier: GPL-3.0-or-later
// --wait for a network device that does not accept yet, as one still booting: the program
// says what it waits for, connects once the device listens, and sends the whole stream; a
// device that never listens fails its target once the wait is over.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/posix/unique_fd.h"
#include "send/error_pipe.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "send/source_stream.h"
#include "support/refusing_port.h"
#include "support/temp_dir.h"

namespace {

// Takes one connection on listener and reads it to its end, for at most 30 seconds.
std::string ReceiveOne(int listener) {
    pollfd pfd{listener, POLLIN, 0};
    if (::poll(&pfd, 1, 30000) <= 0) return "";
    const platform::UniqueFd connection(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    std::string received;
    char buffer[16 * 1024];
    for (;;) {
        pollfd in{connection.Get(), POLLIN, 0};
        if (::poll(&in, 1, 30000) <= 0) return received;
        const ssize_t got = ::read(connection.Get(), buffer, sizeof buffer);
        if (got <= 0) return received;
        received.append(buffer, static_cast<std::size_t>(got));
    }
}

TEST(NetworkWait, ConnectsOnceTheDeviceListens) {
    testing_support::TempDir dir;
    const std::string content = testing_support::SRecordFile(40);
    const std::string source = dir.Write("main.hex", content);
    testing_support::RefusingPort device;
    testing_support::ErrorPipe errors;
    testing_support::SendProcess send(
        {"--wait", "60", "--port", std::to_string(device.Port()), source, "127.0.0.1"},
        errors.WriteEnd());
    errors.CloseWriteEnd();
    ASSERT_TRUE(errors.WaitFor("to accept a connection"));
    EXPECT_EQ(ReceiveOne(device.Listen()), testing_support::StreamFor(content, true));
    const auto outcome = send.Wait();
    EXPECT_EQ(outcome.status, 0);
}

TEST(NetworkWait, ADeviceThatNeverListensFailsAfterTheWait) {
    testing_support::TempDir dir;
    const std::string source = dir.Write("main.hex", testing_support::SRecordFile(4));
    testing_support::RefusingPort device;
    const auto outcome = testing_support::RunSend(
        {"--wait", "0.3", "--json", "--port", std::to_string(device.Port()), source, "127.0.0.1"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("\"error_kind\":\"refused\""), std::string::npos) << outcome.out;
}

}  // namespace
