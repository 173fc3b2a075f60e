// SPDX-License-Identifier: GPL-3.0-or-later
// --station: boards played by pseudo-terminals whose links appear and vanish in a by-id-like
// directory of the test's. Each board is flashed once per appearance, also while another is
// plugged in; one left plugged in is not flashed again until it has gone away; the station
// ends after --count boards, on a changed source file with a clear message, and on Ctrl-C.
// Which devices a pattern matches is read from the sysfs fixture the port list uses.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/port_list.h"
#include "platform/posix/unique_fd.h"
#include "ports/sysfs_fixture.h"
#include "send/error_pipe.h"
#include "send/mqtt_broker.h"
#include "send/s_records.h"
#include "send/send_process.h"
#include "send/source_stream.h"
#include "send/station_devices.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) objects.push_back(json::parse(line));
    return objects;
}

// Plays a board: reads the master side until bytes have come, for at most 30 seconds.
bool Receive(const testing_support::PseudoTerminal& board, std::size_t bytes) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::size_t received = 0;
    char buffer[16 * 1024];
    while (received < bytes && Clock::now() < deadline) {
        pollfd pfd{board.Master(), POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0) continue;
        const ssize_t got = ::read(board.Master(), buffer, sizeof buffer);
        if (got > 0) received += static_cast<std::size_t>(got);
    }
    return received == bytes;
}

class Station : public testing::Test {
  protected:
    void PlugIn(const std::string& name, const testing_support::PseudoTerminal& board) {
        std::filesystem::create_symlink(board.SlavePath(), byId_.File(name));
    }
    void Unplug(const std::string& name) { std::filesystem::remove(byId_.File(name)); }

    std::unique_ptr<testing_support::SendProcess> Start(std::vector<std::string> options) {
        options.insert(options.end(), {"--station", source_, byId_.File("board-*")});
        auto station = std::make_unique<testing_support::SendProcess>(options, errors_.WriteEnd());
        errors_.CloseWriteEnd();
        return station;
    }

    testing_support::TempDir dir_;
    testing_support::TempDir byId_;
    // Larger than a terminal's buffer, so that a board's transfer lasts until it reads.
    const std::string content_ = testing_support::SRecordFile(3000);
    const std::string source_ = dir_.Write("main.hex", content_);
    const std::size_t streamBytes_ = testing_support::StreamFor(content_, true).size();
    testing_support::PseudoTerminal first_;
    testing_support::PseudoTerminal second_;
    testing_support::ErrorPipe errors_;
};

TEST_F(Station, FlashesEachBoardOncePerAppearance) {
    const auto station = Start({"--json", "--count", "3"});
    ASSERT_TRUE(errors_.WaitFor("waiting for"));
    PlugIn("board-1", first_);
    ASSERT_TRUE(Receive(first_, streamBytes_));
    // The first stays plugged in: a station that flashed it again would take the second's
    // place in the count, and the second would never get its image.
    PlugIn("board-2", second_);
    ASSERT_TRUE(Receive(second_, streamBytes_));
    ASSERT_TRUE(errors_.WaitFor("board-1  -  done"));
    Unplug("board-1");
    ASSERT_TRUE(errors_.WaitFor("board-1 went away"));
    PlugIn("board-1", first_);
    ASSERT_TRUE(Receive(first_, streamBytes_));

    const auto outcome = station->Wait();
    EXPECT_EQ(outcome.status, 0);
    const std::vector<json> records = JsonLines(outcome.out);
    ASSERT_EQ(records.size(), 4u) << outcome.out;
    const std::vector<std::string> boards = {byId_.File("board-1"), byId_.File("board-2"),
                                             byId_.File("board-1")};
    for (std::size_t i = 0; i < boards.size(); ++i) {
        EXPECT_EQ(records[i]["by_id"], boards[i]);
        EXPECT_EQ(records[i]["result"], "ok");
        EXPECT_EQ(records[i]["bytes"], streamBytes_);
        EXPECT_EQ(records[i]["target_index"], 0);
    }
    EXPECT_EQ(records[3]["type"], "summary");
    EXPECT_EQ(records[3]["succeeded"], 3);
}

TEST_F(Station, StopsWhenTheSourceChanges) {
    const auto station = Start({"--json"});
    ASSERT_TRUE(errors_.WaitFor("waiting for"));
    PlugIn("board-1", first_);
    ASSERT_TRUE(Receive(first_, streamBytes_));
    ASSERT_TRUE(errors_.WaitFor("done"));
    std::ofstream(source_, std::ios::app) << "S5030BB83E\r\n";
    PlugIn("board-2", second_);  // a new build must not reach it unchecked

    const auto outcome = station->Wait();
    EXPECT_EQ(outcome.status, 1);
    const std::vector<json> records = JsonLines(outcome.out);
    ASSERT_EQ(records.size(), 2u) << outcome.out;
    EXPECT_EQ(records[0]["result"], "ok");
    EXPECT_EQ(records[1]["error_kind"], "changed-source");
    EXPECT_NE(records[1]["error"].get<std::string>().find("changed on disk"), std::string::npos);
}

TEST_F(Station, CtrlCEndsAStationThatFailedNothing) {
    const auto station = Start({"--json"});
    ASSERT_TRUE(errors_.WaitFor("waiting for"));
    PlugIn("board-1", first_);
    ASSERT_TRUE(Receive(first_, streamBytes_));
    ASSERT_TRUE(errors_.WaitFor("done"));
    station->Signal(SIGINT);
    const auto outcome = station->Wait();
    EXPECT_EQ(outcome.status, 0);
    const std::vector<json> records = JsonLines(outcome.out);
    ASSERT_EQ(records.size(), 2u) << outcome.out;
    EXPECT_EQ(records[1]["succeeded"], 1);
    EXPECT_EQ(records[1]["failed"], 0);
}

// A network device that comes up listening on port, with SO_REUSEADDR so that it can come up
// again on the same port after it went down.
platform::UniqueFd ListenOn(std::uint16_t port) {
    platform::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int yes = 1;
    ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.Get(), 8) != 0)
        throw std::runtime_error("cannot listen on the device's port");
    return listener;
}

// Takes the next connection that brings any bytes and reads it to its end, for at most 30
// seconds: the station's looks whether the device is still up bring none.
std::size_t ReceiveABoard(int listener) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        pollfd pfd{listener, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0) continue;
        const platform::UniqueFd connection(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        std::size_t received = 0;
        char buffer[16 * 1024];
        for (;;) {
            pollfd in{connection.Get(), POLLIN, 0};
            if (::poll(&in, 1, 30000) <= 0) break;
            const ssize_t got = ::read(connection.Get(), buffer, sizeof buffer);
            if (got <= 0) break;
            received += static_cast<std::size_t>(got);
        }
        if (received > 0) return received;
    }
    return 0;
}

TEST(NetworkStation, FlashesADeviceAgainOnlyAfterItRefusedAConnection) {
    testing_support::TempDir dir;
    const std::string content = testing_support::SRecordFile(40);
    const std::string source = dir.Write("main.hex", content);
    const std::size_t streamBytes = testing_support::StreamFor(content, true).size();
    const std::uint16_t port = testing_support::FreeLoopbackPort();
    testing_support::ErrorPipe errors;
    testing_support::SendProcess station({"--json", "--station", "--count", "2", "--port",
                                          std::to_string(port), source, "127.0.0.1"},
                                         errors.WriteEnd());
    errors.CloseWriteEnd();
    ASSERT_TRUE(errors.WaitFor("waiting for"));
    {
        // Booted: it takes its image, and stays up while the station looks whether it is.
        const platform::UniqueFd device = ListenOn(port);
        ASSERT_EQ(ReceiveABoard(device.Get()), streamBytes);
        ASSERT_TRUE(errors.WaitFor("done"));
    }
    // Rebooting: the station sees a refusal, then the device comes up again.
    ASSERT_TRUE(errors.WaitFor("went away"));
    const platform::UniqueFd device = ListenOn(port);
    ASSERT_EQ(ReceiveABoard(device.Get()), streamBytes);

    const auto outcome = station.Wait();
    EXPECT_EQ(outcome.status, 0);
    const std::vector<json> records = JsonLines(outcome.out);
    ASSERT_EQ(records.size(), 3u) << outcome.out;
    EXPECT_EQ(records[2]["succeeded"], 2);
}

struct PatternCase {
    const char* name;
    std::vector<std::string> patterns;
    std::vector<std::string> devices;  // dev/ paths, in order
    std::vector<std::string> serials;
};

class StationPatterns : public testing::TestWithParam<PatternCase> {};

TEST_P(StationPatterns, MatchTheListedPorts) {
    const ports_testing::SysfsFixture fixture;
    // The fixture's ports carry the names of a real /dev; its own tree holds them.
    auto ports = platform::ListPorts(fixture.Roots());
    for (auto& port : ports)
        for (std::string* path : {&port.devicePath, &port.byIdPath})
            if (!path->empty()) *path = fixture.DevNode(path->substr(5));
    const auto devices =
        sender::PresentStationDevices(GetParam().patterns, ports, fixture.DevNode("serial/by-id"));
    std::vector<std::string> paths;
    std::vector<std::string> serials;
    for (const auto& device : devices) {
        paths.push_back(std::filesystem::path(device.path).filename().string());
        serials.push_back(device.serialNumber);
    }
    EXPECT_EQ(paths, GetParam().devices);
    EXPECT_EQ(serials, GetParam().serials);
}

const PatternCase kPatterns[] = {
    {"UsbIds", {"usb:0403:6001"}, {"ttyUSB0"}, {"A1B2C3"}},
    {"UsbIdsAndSerial", {"usb:2341:43:75830333"}, {"ttyACM0"}, {"75830333"}},
    {"OtherSerial", {"usb:2341:0043:1"}, {}, {}},
    {"ByIdName", {"usb-FTDI_*"}, {"usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"}, {"A1B2C3"}},
    {"OneBoardTwoPatterns", {"usb:0403:6001", "usb-FTDI_*"}, {"ttyUSB0"}, {"A1B2C3"}},
    {"Several", {"usb:2341:0043", "usb:0403:6001"}, {"ttyACM0", "ttyUSB0"}, {"75830333", "A1B2C3"}},
};

INSTANTIATE_TEST_SUITE_P(Fixture, StationPatterns, testing::ValuesIn(kPatterns),
                         [](const testing::TestParamInfo<PatternCase>& info) {
                             return std::string(info.param.name);
                         });

struct StationUsage {
    const char* name;
    std::vector<std::string> arguments;  // FILE is added in front of them
    const char* said;
};

class StationUsageErrors : public testing::TestWithParam<StationUsage> {};

TEST_P(StationUsageErrors, SendNothingAndSayWhy) {
    testing_support::TempDir dir;
    std::vector<std::string> arguments = {dir.Write("main.hex", testing_support::SRecordFile(4))};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const auto outcome = testing_support::RunSend(arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(GetParam().said), std::string::npos) << outcome.err;
}

const StationUsage kUsage[] = {
    {"CountAlone", {"--count", "3", "out.bin:"}, "--count goes with --station"},
    {"LocalDevice", {"--station", "COM1:"}, "is no station pattern"},
    {"DefaultDevice", {"--station", ""}, "is no station pattern"},
    {"MalformedUsb", {"--station", "usb:xyz"}, "usb:"},
    {"WithWait", {"--station", "--wait", "5", "usb:0403:6001"}, "give no --wait"},
    {"WithJobs", {"--station", "-j", "2", "usb:0403:6001"}, "give no -j"},
};

INSTANTIATE_TEST_SUITE_P(Options, StationUsageErrors, testing::ValuesIn(kUsage),
                         [](const testing::TestParamInfo<StationUsage>& info) {
                             return std::string(info.param.name);
                         });

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(StationWildcards, MatchAsTheShellWould) {
    const WildcardCase cases[] = {
        {"usb-FTDI_*", "usb-FTDI_FT232R_A1-if00-port0", true},
        {"usb-FTDI_*", "usb-Prolific_1", false},
        {"*-if0?-port0", "usb-x-if00-port0", true},
        {"*-if0?-port0", "usb-x-if0-port0", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*", "", true},
        {"exact", "exact", true},
    };
    for (const WildcardCase& c : cases)
        EXPECT_EQ(sender::WildcardMatch(c.pattern, c.name), c.matches)
            << c.pattern << " " << c.name;
}

}  // namespace
