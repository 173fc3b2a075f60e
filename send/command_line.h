// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_kind.h"
#include "engine/pacing.h"
#include "platform/serial_settings.h"
#include "platform/wait_limits.h"
#include "send/convert/s_record_conversion.h"
#include "send/record_publisher.h"

namespace sender {

// Ordered: each level shows what the ones below it show. Silent (-qq) writes nothing to
// standard error; Detailed (-vv) also says each wait and retry.
enum class Verbosity { Silent, Quiet, Normal, Verbose, Detailed };

// What the command line asked for, checked for consistency.
struct Options {
    std::string source;
    // Each in the dialog's target syntax; empty when writing to output or only checking.
    std::vector<std::string> targets;
    engine::FileKind kind = engine::FileKind::Flash;
    // None, one for every network target, or one per network target that gives no port of
    // its own, in order; local targets take none.
    std::vector<std::uint16_t> ports;
    // How many targets are sent to at once; 0 for all of them.
    unsigned jobs = 0;
    // The framed stream goes to this file ("-" for standard output) instead of any target.
    std::optional<std::string> output;
    bool checkOnly = false;
    bool noCheck = false;
    // The check refuses the file for its warnings too.
    bool strict = false;
    bool json = false;
    Verbosity verbosity = Verbosity::Normal;
    std::optional<std::string> logPath;
    // What a serial line target's settings become while it is sent to.
    platform::SerialSettings serial;
    // How slow devices are served: delays and the answer to wait for after each record.
    engine::Pacing pacing;
    // How long a local target may take to appear or to become writable; none waits not.
    std::optional<std::chrono::milliseconds> wait;
    // Lists the machine's serial and parallel ports instead of sending.
    bool list = false;
    // The bounds on connecting, on a send without progress and on a graceful close.
    platform::WaitLimits limits;
    // How often a target that could not be opened or connected is tried again, and the
    // pause before each try. A transfer that had begun is never tried again.
    unsigned retries = 0;
    std::chrono::milliseconds retryDelay{1000};
    // targets are patterns of a station, which flashes every matching device as it appears,
    // count boards (0: until interrupted).
    bool station = false;
    unsigned count = 0;
    // The MQTT broker each record is published to as well, and how long the end of the run
    // waits for records it has not taken yet.
    std::optional<PublishTarget> publish;
    std::chrono::milliseconds publishWait{5000};
    // How an image in another format becomes S-records before the check; without a format,
    // Intel HEX and ELF are told by their content and converted, anything else is sent as
    // it is.
    conversion::ConversionOptions conversion;
    // Writes the converted S-records to output and sends nothing.
    bool convertOnly = false;

    // The TCP port for the target at index.
    std::uint16_t PortFor(std::size_t index) const;
};

// Either options to run with, or what to print and the status to exit with at once (help,
// version, or a usage error, which is always status 2).
struct ParsedCommandLine {
    std::optional<Options> options;
    int exitCode = 0;
    std::string standardOutput;
    std::string standardError;
};

// Where the defaults files are looked for; a test points them elsewhere.
struct DefaultsFiles {
    std::string system;  // read first
    std::string user;    // overrides the system's
};
// brindlecast/send.conf in the system's and the user's defaults folders.
DefaultsFiles StandardDefaultsFiles();

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv,
                                   const DefaultsFiles& defaults = {});

}  // namespace sender
