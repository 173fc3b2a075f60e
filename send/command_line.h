#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_kind.h"
#include "engine/pacing.h"
#include "platform/serial_settings.h"
#include "send/convert/s_record_conversion.h"

namespace sender {

enum class Verbosity { Quiet, Normal, Verbose };

// What the command line asked for, checked for consistency.
struct Options {
    std::string source;
    // Each in the dialog's target syntax; empty when writing to output or only checking.
    std::vector<std::string> targets;
    engine::FileKind kind = engine::FileKind::Flash;
    // None, one for every target, or one per target in order.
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

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace sender
