// --wait for a network device that does not accept yet, as one still booting: the program
// says what it waits for, connects once the device listens, and sends the whole stream; a
// device that never listens fails its target once the wait is over.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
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
#include "support/temp_dir.h"

namespace {

// A device on 127.0.0.1 whose port refuses connections until it is told to listen.
class BootingDevice {
  public:
    BootingDevice() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    std::uint16_t Port() const { return port_; }
    void Listen() { ::listen(socket_.Get(), 1); }

    // Takes one connection and reads it to its end, for at most 30 seconds.
    std::string Receive() {
        pollfd pfd{socket_.Get(), POLLIN, 0};
        if (::poll(&pfd, 1, 30000) <= 0) return "";
        const platform::UniqueFd connection(
            ::accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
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

  private:
    platform::UniqueFd socket_;
    std::uint16_t port_ = 0;
};

TEST(NetworkWait, ConnectsOnceTheDeviceListens) {
    testing_support::TempDir dir;
    const std::string content = testing_support::SRecordFile(40);
    const std::string source = dir.Write("main.hex", content);
    BootingDevice device;
    testing_support::ErrorPipe errors;
    testing_support::SendProcess send(
        {"--wait", "60", "--port", std::to_string(device.Port()), source, "127.0.0.1"},
        errors.WriteEnd());
    errors.CloseWriteEnd();
    ASSERT_TRUE(errors.WaitFor("to accept a connection"));
    device.Listen();
    EXPECT_EQ(device.Receive(), testing_support::StreamFor(content, true));
    const auto outcome = send.Wait();
    EXPECT_EQ(outcome.status, 0);
}

TEST(NetworkWait, ADeviceThatNeverListensFailsAfterTheWait) {
    testing_support::TempDir dir;
    const std::string source = dir.Write("main.hex", testing_support::SRecordFile(4));
    BootingDevice device;
    const auto outcome = testing_support::RunSend(
        {"--wait", "0.3", "--json", "--port", std::to_string(device.Port()), source, "127.0.0.1"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("\"error_kind\":\"refused\""), std::string::npos) << outcome.out;
}

}  // namespace
