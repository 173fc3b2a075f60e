// SPDX-License-Identifier: GPL-3.0-or-later
// Line settings asked of a serial line for a transfer, on pseudo-terminals standing in for
// serial ports: only what is asked changes, everything comes back on close, what the driver
// does not take is refused before a byte is sent, and the line is ours alone meanwhile.
#include "platform/serial_settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "engine/local_device_stream.h"
#include "platform/file_error.h"
#include "platform/not_a_serial_line.h"
#include "platform/posix/line_speed.h"
#include "support/child_text.h"
#include "support/holding_process.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using engine::LocalDeviceStream;
using platform::FileError;
using platform::FileErrorCause;
using platform::FlowControl;
using platform::Parity;
using platform::SerialSettings;
using testing_support::HoldingProcess;
using testing_support::PseudoTerminal;

// The settings a user may have chosen, and the speed they run at.
struct LineState {
    // Holds c_cflag without its speed bits, which State() masks out; the speed is compared by its
    // own field.
    tcflag_t controlFlags;
    tcflag_t inputFlags;
    unsigned speed;
};

// For each test gtest builds a new fixture, so the pseudo-terminal and slave_ exist before SetUp
// sets the odd rate of 250,000 on them.
class SerialSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A user's own rate outside the table must survive the transfer exactly.
        platform::SetBitsPerSecond(slave_.Get(), 250'000, line_.SlavePath());
    }

    LineState State() const {
        // The flags come from the pseudo-terminal's current settings and the speed from slave_.
        // Masking CBAUD and CIBAUD means that a change from 250,000 to 115,200 shows up in speed
        // alone and not as a difference in controlFlags too.
        const termios now = line_.CurrentSettings();
        return {static_cast<tcflag_t>(now.c_cflag & ~(CBAUD | CIBAUD)), now.c_iflag,
                platform::OutputBitsPerSecond(slave_.Get())};
    }

    // Whether a second program, one that takes no locks, can open the line now.
    int UnprivilegedOpenError() {
        ::chmod(line_.SlavePath().c_str(), 0666);
        // Exclusive mode on a terminal does not stop root, so the probe runs unprivileged. The
        // mode was set to 0666 just before, so file permissions cannot be what refuses it. The
        // result is 0 when the open worked, otherwise its errno, such as EBUSY.
        return testing_support::RunUnprivileged([&] {
            // O_NOCTTY keeps the line from becoming the child's controlling terminal, and
            // O_NONBLOCK keeps the open from waiting for a carrier.
            const int fd = ::open(line_.SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
            if (fd < 0) return errno;
            ::close(fd);
            return 0;
        });
    }

    // Must stay declared before slave_, whose initialiser asks it for the path; members are built
    // in the order they are declared.
    PseudoTerminal line_;
    // The line's own handle, as the user's terminal program would keep it.
    platform::UniqueFd slave_{::open(line_.SlavePath().c_str(), O_RDWR | O_NOCTTY)};
};

TEST_F(SerialSettingsTest, OnlyWhatIsAskedChangesAndEverythingComesBackAfterClose) {
    // Each row gives the settings asked for and a function that applies the expected change to a
    // copy of the state before. An empty {} in asked means "leave this as it is".
    struct Case {
        const char* name;
        SerialSettings asked;
        std::function<void(LineState&)> expected;
    };
    const Case cases[] = {
        {"standard speed", {115'200, {}, {}, {}, {}, {}}, [](LineState& s) { s.speed = 115'200; }},
        {"speed outside the table",
         {31'250, {}, {}, {}, {}, {}},
         [](LineState& s) { s.speed = 31'250; }},
        {"two stop bits", {{}, {}, {}, 2, {}, {}}, [](LineState& s) { s.controlFlags |= CSTOPB; }},
        {"hardware flow control",
         {{}, {}, {}, {}, FlowControl::RtsCts, {}},
         [](LineState& s) {
             // Choosing hardware flow control also has to switch software flow control off, so one
             // request touches both flag words.
             s.controlFlags |= CRTSCTS;
             s.inputFlags &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
         }},
        {"software flow control",
         {{}, {}, {}, {}, FlowControl::XonXoff, {}},
         [](LineState& s) {
             s.controlFlags &= ~static_cast<tcflag_t>(CRTSCTS);
             // IXON and IXOFF are set and IXANY is cleared, so that only the XON character, and
             // not just any input, resumes output.
             s.inputFlags = (s.inputFlags & ~static_cast<tcflag_t>(IXANY)) | IXON | IXOFF;
         }},
        {"what a pseudo-terminal has anyway",
         {{}, 8, Parity::None, 1, FlowControl::None, {}},
         [](LineState& s) {
             // Asking for FlowControl::None or one stop bit differs from not asking: the flags are
             // cleared actively, whatever the line had before.
             s.controlFlags &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS);
             s.inputFlags &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineState before = State();
        // Starting from a copy of the state before makes every flag that was not asked for part of
        // the check: a stray change shows as a difference.
        LineState expected = before;
        c.expected(expected);
        auto stream = LocalDeviceStream::Open(line_.SlavePath(), {}, c.asked);
        // Taken while the stream is still open, since closing it puts the user's settings back.
        const LineState during = State();
        EXPECT_EQ(during.controlFlags, expected.controlFlags);
        EXPECT_EQ(during.inputFlags, expected.inputFlags);
        EXPECT_EQ(during.speed, expected.speed);
        stream->Write("S1\r\n", 4);
        stream->Close();
        const LineState after = State();
        EXPECT_EQ(after.controlFlags, before.controlFlags);
        EXPECT_EQ(after.inputFlags, before.inputFlags);
        // Comparing with the number itself, and not only with before, ties each row to the rate
        // from SetUp; a rate lost in an earlier row would otherwise become the next row's starting
        // point unnoticed.
        EXPECT_EQ(after.speed, 250'000u);
    }
}

// A pseudo-terminal always has 8 data bits and no parity: asking for others is refused by
// name, with the line put back and nothing sent.
TEST_F(SerialSettingsTest, ASettingTheDriverDoesNotTakeIsRefusedAndTheLineIsPutBack) {
    struct Case {
        SerialSettings asked;
        std::string refusal;
    };
    // Each row joins something a pseudo-terminal takes, a speed or two stop bits, with something
    // it does not. So the refusal has to undo the accepted part as well, which the checks of flags
    // and speed below confirm.
    const Case cases[] = {
        {{115'200, 7, {}, {}, {}, {}}, "7 data bits (the line has 8)"},
        {{{}, {}, Parity::Even, 2, {}, {}}, "parity even (the line has none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        const LineState before = State();
        try {
            LocalDeviceStream::Open(line_.SlavePath(), {}, c.asked);
            FAIL() << "the line took a setting it cannot have";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), line_.SlavePath());
            EXPECT_NE(error.Description().find(c.refusal), std::string::npos)
                << error.Description();
        }
        const LineState after = State();
        EXPECT_EQ(after.controlFlags, before.controlFlags);
        EXPECT_EQ(after.speed, before.speed);
        char got[16];
        // Both 0 and -1 mean that no byte came through; a result of 1 or more would be data sent
        // in spite of the refusal.
        EXPECT_LT(::read(line_.Master(), got, sizeof got), 1) << "bytes reached the line";
        EXPECT_EQ(UnprivilegedOpenError(), 0) << "the failed open left the line exclusive";
    }
}

TEST_F(SerialSettingsTest, ValuesNoLineHasAreRefusedBeforeTheLineIsTouched) {
    // A speed of 0 is a value that was asked for, unlike {}, and so must be refused like 9 data
    // bits or 3 stop bits.
    for (const SerialSettings& asked :
         {SerialSettings{0u, {}, {}, {}, {}, {}}, SerialSettings{{}, 9, {}, {}, {}, {}},
          SerialSettings{{}, {}, {}, 3, {}, {}}}) {
        // SettingsProblem judges the values without being given a line; Open must then refuse the
        // same values with a FileError.
        EXPECT_FALSE(platform::SettingsProblem(asked).empty());
        EXPECT_THROW(LocalDeviceStream::Open(line_.SlavePath(), {}, asked), FileError);
    }
    EXPECT_EQ(State().speed, 250'000u);
}

TEST(SerialSettingsNames, ReadAndWriteTheCommandLineWords) {
    EXPECT_EQ(platform::ParityFromName("odd"), Parity::Odd);
    EXPECT_EQ(platform::FlowControlFromName("rtscts"), FlowControl::RtsCts);
    // Names match exactly: "Odd" with a capital gives no value rather than Parity::Odd.
    EXPECT_EQ(platform::ParityFromName("Odd"), std::nullopt);
    EXPECT_EQ(platform::FlowControlFromName("hardware"), std::nullopt);
    // The name is a C string, so its characters are compared and not its address.
    EXPECT_STREQ(platform::FlowControlName(FlowControl::XonXoff), "xonxoff");
}

TEST(SerialSettingsOnOtherTargets, AreRefusedNamingTheTargetAndNothingIsWritten) {
    testing_support::TempDir dir;
    const std::string file = dir.Write("device.bin", "untouched");
    const std::string fifo = dir.File("device.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening the read end with O_NONBLOCK returns at once although nobody writes yet. With a
    // reader present, opening the FIFO for writing neither blocks nor fails for want of one, so
    // the refusal must come from the line settings.
    platform::UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    SerialSettings asked;
    asked.baud = 115'200;
    for (const std::string& target : {file, fifo}) {
        try {
            LocalDeviceStream::Open(target, {}, asked);
            FAIL() << target << " took line settings";
        } catch (const platform::NotASerialLine& error) {
            EXPECT_EQ(error.Path(), target);
            EXPECT_NE(error.Description().find("\"" + target + "\" is not a serial line"),
                      std::string::npos);
        }
    }
    // The old content shows that the refused open neither wrote to the file nor cut it to zero
    // length.
    EXPECT_EQ(testing_support::ReadAll(file), "untouched");
}

TEST_F(SerialSettingsTest, TheLineIsExclusiveWhileOpenAndFreeAgainAfterClose) {
    // No settings are asked for here: exclusiveness comes with opening the line, not with changing
    // it.
    auto stream = LocalDeviceStream::Open(line_.SlavePath());
    EXPECT_EQ(UnprivilegedOpenError(), EBUSY);
    stream->Close();
    EXPECT_EQ(UnprivilegedOpenError(), 0);
}

TEST_F(SerialSettingsTest, ALineAnotherProgramHoldsExclusivelyIsASharingViolationNamingIt) {
    ::chmod(line_.SlavePath().c_str(), 0666);
    // The mode 0666 set above rules out file permissions, so the child can only be stopped by the
    // holder's exclusive mode.
    HoldingProcess holder(line_.SlavePath(), "line-holder", HoldingProcess::Hold::ExclusiveLine,
                          true);
    // Runs in an unprivileged child because exclusive mode would let root through and the text
    // would be "opened".
    const std::string text = testing_support::TextFromUnprivilegedChild([&] {
        try {
            LocalDeviceStream::Open(line_.SlavePath());
        } catch (const FileError& error) {
            return platform::CauseText(error.Cause()) + "\n" + error.Description();
        }
        return std::string("opened");
    });
    EXPECT_EQ(text.rfind("11 (sharing violation)\n", 0), 0u) << text;
    EXPECT_NE(text.find("process " + std::to_string(holder.Pid()) + " (line-holder)"),
              std::string::npos)
        << text;
}

}  // namespace
