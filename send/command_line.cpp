#include "send/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "engine/destination.h"
#include "engine/destination_resolver.h"
#include "platform/file_error.h"
#include "platform/usb_target.h"
#include "send/conversion_options.h"
#include "send/exit_status.h"
#include "send/station_devices.h"

namespace sender {

namespace {

constexpr char kDescription[] =
    "Frames a Motorola S-record (Flash) or Altera table file into a download stream and sends "
    "it to every TARGET at once. The file is opened, read and checked before any target is "
    "opened.";

constexpr char kLicence[] =
    "Free software under GPL-3.0-or-later (the GNU General Public License, version 3 or "
    "later); there is no warranty.";

// The device names as each system opens them.
#ifdef _WIN32
#define BRINDLECAST_DEFAULT_DEVICE "LPT1"
#define BRINDLECAST_DEVICE_EXAMPLES "COM1:, COM12:, LPT2:, C:\\lab\\out.bin:"
#define BRINDLECAST_STOP_REQUESTS                                                 \
    "  130  interrupted by Ctrl-C (what was sent is reported); 149 Ctrl-Break,\n" \
    "       143 the console closing: 128 + the C runtime's number for it\n"
#else
#define BRINDLECAST_DEFAULT_DEVICE "LPT1 (/dev/lp0)"
#define BRINDLECAST_DEVICE_EXAMPLES \
    "COM1: (/dev/ttyS0), LPT2: (/dev/lp1), /dev/ttyUSB0:, /tmp/out.bin:"
#define BRINDLECAST_STOP_REQUESTS                                                          \
    "  130  interrupted by SIGINT (what was sent is reported); 129 SIGHUP, 131 SIGQUIT,\n" \
    "       143 SIGTERM: 128 + the signal's number\n"
#endif

constexpr char kFooter[] =
    "TARGET, as in the dialog program:\n"
    "  \"\"               the default device, " BRINDLECAST_DEFAULT_DEVICE
    "\n"
    "  NAME:            a local device or existing file, closed by a colon:\n"
    "                   " BRINDLECAST_DEVICE_EXAMPLES
    "\n"
    "  HOST             a host name or IPv4 address, on TCP port 666 or --port\n"
    "and, of this program's own:\n"
    "  usb:VID:PID[:SERIAL]  the serial port of that USB adapter (ids in hex; see --list)\n"
    "With --station, each TARGET is a pattern: usb:VID:PID[:SERIAL], a device path with\n"
    "* and ? in its last part (a name without a slash is looked for in /dev/serial/by-id),\n"
    "or a network device, flashed again after it refused a connection (it rebooted).\n"
    "\n"
    "Exit status:\n"
    "  0    every target got the whole stream and was closed\n"
    "  1    a target could not be opened or connected, or failed while sending; or the\n"
    "       output or log file could not be written\n"
    "  2    usage error\n"
    "  3    the check refused the file (nothing sent)\n"
    "  4    the source could not be opened or read (nothing sent)\n" BRINDLECAST_STOP_REQUESTS
#ifndef BRINDLECAST_MQTT
    "\n"
    "--publish (results to an MQTT broker) is not in this build: libmosquitto, which it needs,\n"
    "cannot be built for this system from the packages the build uses.\n"
#endif
    ;
#undef BRINDLECAST_DEFAULT_DEVICE
#undef BRINDLECAST_STOP_REQUESTS
#undef BRINDLECAST_DEVICE_EXAMPLES

// What the help says of the regular-expression options in a build that has no matcher for
// them (a usage error then says so again).
std::string WithoutRegex() {
    if (engine::AnswerPattern::RegexAvailable()) return "";
    return "; not in this build, which has no RE2 regular-expression library: give TEXT";
}

// Raised for a combination of options that CLI11 cannot express.
CLI::ValidationError Usage(const std::string& text) { return CLI::ValidationError(text); }

struct RawOptions {
    RawConversionOptions conversion;
    std::string kind;
    bool quiet = false;
    bool verbose = false;
    std::string parity;
    std::string flow;
    std::optional<std::string> expect;
    std::optional<std::string> expectRegex;
    std::optional<std::string> nak;
    std::optional<std::string> nakRegex;
    unsigned lineDelayMs = 0;
    unsigned charDelayMs = 0;
    unsigned expectTimeoutMs = 2000;
    std::optional<double> waitSeconds;
    std::optional<std::string> publishUrl;
    int publishQos = 1;
    std::optional<std::string> publishClientId;
    std::optional<std::string> publishCa;
    double publishWaitSeconds = 5;
};

void CheckListing(const Options& options) {
    if (!options.source.empty() || !options.targets.empty())
        throw Usage("--list lists the ports and sends nothing: give no FILE or TARGET");
    if (options.output || options.checkOnly || options.logPath)
        throw Usage("--list goes with --json only");
}

void CheckStation(const Options& options) {
    if (!options.station) {
        if (options.count != 0) throw Usage("--count goes with --station");
        return;
    }
    if (options.output || options.checkOnly)
        throw Usage("--station flashes devices: it goes with neither --output nor --check-only");
    if (options.wait) throw Usage("--station waits for its devices itself: give no --wait");
    if (options.jobs != 0) throw Usage("--station flashes every board on its own: give no -j");
    for (const std::string& pattern : options.targets) {
        if (KindOfStationPattern(pattern) == StationPatternKind::Network &&
            engine::DestinationResolver::Resolve(pattern).kind !=
                engine::Destination::Kind::NetworkHost)
            throw Usage("\"" + pattern +
                        "\" is no station pattern: give usb:VID:PID[:SERIAL], a device path "
                        "pattern such as /dev/serial/by-id/usb-FTDI_*, or a network device");
        if (KindOfStationPattern(pattern) == StationPatternKind::Usb) {
            try {
                (void)platform::ParseUsbTarget(pattern);
            } catch (const platform::FileError& error) {
                throw Usage(error.Description());
            }
        }
    }
}

// Serial settings and pacing act on what a target is: checked once the targets are known.
void CheckTargetOptions(const Options& options) {
    if (options.serial.Empty() && !options.pacing.Any() && !options.wait) return;
    if (options.output || options.checkOnly)
        throw Usage(std::string(options.output ? "--output" : "--check-only") +
                    " sends to no device: line settings, pacing, answers and --wait do not "
                    "apply");
    if (options.serial.Empty()) return;
    if (const std::string problem = platform::SettingsProblem(options.serial); !problem.empty())
        throw Usage(problem);
    if (options.station) return;  // a station's patterns name serial ports only
    for (const std::string& target : options.targets)
        if (engine::DestinationResolver::Resolve(target).kind ==
            engine::Destination::Kind::NetworkHost)
            throw Usage("\"" + target +
                        "\" is a network host: --baud, --data-bits, --parity, --stop-bits and "
                        "--flow apply to serial lines only");
}

engine::AnswerPattern Pattern(const std::optional<std::string>& text,
                              const std::optional<std::string>& regex, const char* option) {
    if (text) return engine::AnswerPattern::Text(*text);
    try {
        return engine::AnswerPattern::Regex(*regex);
    } catch (const engine::PatternRefused& refused) {
        throw Usage(std::string(option) + " \"" + *regex + "\" cannot be used: " + refused.what());
    }
}

void TakeDeviceOptions(Options& options, const RawOptions& raw) {
    if (!raw.parity.empty()) options.serial.parity = platform::ParityFromName(raw.parity);
    if (!raw.flow.empty()) options.serial.flow = platform::FlowControlFromName(raw.flow);
    options.pacing.lineDelay = std::chrono::milliseconds(raw.lineDelayMs);
    options.pacing.charDelay = std::chrono::milliseconds(raw.charDelayMs);
    options.pacing.expectTimeout = std::chrono::milliseconds(raw.expectTimeoutMs);
    if (raw.expect || raw.expectRegex)
        options.pacing.expect = Pattern(raw.expect, raw.expectRegex, "--expect-regex");
    if (raw.nak || raw.nakRegex) options.pacing.nak = Pattern(raw.nak, raw.nakRegex, "--nak-regex");
    if (raw.waitSeconds)
        options.wait = std::chrono::milliseconds(static_cast<long long>(*raw.waitSeconds * 1000));
}

// The broker's URL and its settings, once the run's other options are known.
void TakePublishOptions(Options& options, const RawOptions& raw) {
    options.publishWait =
        std::chrono::milliseconds(static_cast<long long>(raw.publishWaitSeconds * 1000));
    if (!raw.publishUrl) {
        if (raw.publishClientId || raw.publishCa)
            throw Usage("--publish-client-id and --publish-ca go with --publish");
        return;
    }
    PublishTarget target;
    if (const std::string problem = ReadPublishUrl(*raw.publishUrl, target); !problem.empty())
        throw Usage("--publish \"" + *raw.publishUrl + "\": " + problem);
    if (raw.publishCa && !target.tls) throw Usage("--publish-ca goes with an mqtts:// broker");
    target.qos = raw.publishQos;
    target.clientId = raw.publishClientId.value_or("");
    target.caFile = raw.publishCa;
    options.publish = target;
}

void CheckCombination(const Options& options, const RawOptions& raw) {
    if (options.source.empty()) throw Usage("FILE is required (or --list)");
    if (options.checkOnly && !options.targets.empty())
        throw Usage("--check-only sends nothing: give no TARGET");
    if (options.output && !options.targets.empty())
        throw Usage("--output writes the stream instead of sending it: give no TARGET");
    if (!options.checkOnly && !options.output && options.targets.empty())
        throw Usage("no TARGET given (use \"\" for the default device)");
    if (options.json && options.output == std::string("-"))
        throw Usage("--json and --output - would both write to standard output");
    if (options.ports.size() > 1 && options.ports.size() != options.targets.size())
        throw Usage("--port given " + std::to_string(options.ports.size()) + " times for " +
                    std::to_string(options.targets.size()) +
                    " targets: give it once for all or once per target");
    if (raw.quiet && raw.verbose) throw Usage("--quiet and --verbose contradict each other");
}

engine::FileKind KindFor(const std::string& source, const std::string& kindText) {
    if (kindText == "flash") return engine::FileKind::Flash;
    if (kindText == "altera") return engine::FileKind::Altera;
    const std::optional<engine::FileKind> kind = engine::KindOf(source);
    // An image that is converted to S-records, such as a program linked without an
    // extension, is Flash whatever its name.
    if (!kind && conversion::FormatByContent(source)) return engine::FileKind::Flash;
    if (!kind)
        throw Usage("\"" + source +
                    "\" has no extension to tell its kind: add --kind flash or --kind altera");
    return *kind;
}

void DescribeDeviceOptions(CLI::App& app, Options& options, RawOptions& raw) {
    app.add_flag("--list", options.list,
                 "list the machine's serial and parallel ports (with --json, as JSON); send "
                 "nothing");
    app.add_option("--wait", raw.waitSeconds,
                   "wait up to SECONDS for a local target to appear and become writable")
        ->check(CLI::Range(0.0, 86400.0))
        ->type_name("SECONDS");
    app.add_option("--baud", options.serial.baud, "serial line speed, any rate the driver takes")
        ->check(CLI::Range(1u, 100000000u))
        ->type_name("N");
    app.add_option("--data-bits", options.serial.dataBits, "serial data bits")
        ->check(CLI::Range(5, 8))
        ->type_name("5..8");
    app.add_option("--parity", raw.parity, "serial parity")
        ->check(CLI::IsMember({"none", "even", "odd"}))
        ->type_name("none|even|odd");
    app.add_option("--stop-bits", options.serial.stopBits, "serial stop bits")
        ->check(CLI::IsMember({1, 2}))
        ->type_name("1|2");
    app.add_option("--flow", raw.flow, "serial flow control")
        ->check(CLI::IsMember({"none", "rtscts", "xonxoff"}))
        ->type_name("none|rtscts|xonxoff");
    app.add_option("--line-delay", raw.lineDelayMs, "pause MS after each record has been flushed")
        ->check(CLI::Range(0u, 600000u))
        ->type_name("MS");
    app.add_option("--char-delay", raw.charDelayMs,
                   "pause MS between the bytes of a record (one write a byte)")
        ->check(CLI::Range(0u, 60000u))
        ->type_name("MS");
    CLI::Option* expect =
        app.add_option("--expect", raw.expect, "after each record, wait for the device to say TEXT")
            ->type_name("TEXT");
    CLI::Option* expectRegex =
        app.add_option("--expect-regex", raw.expectRegex,
                       "after each record, wait for an answer matching the regular expression RE "
                       "(RE2 syntax)" +
                           WithoutRegex())
            ->type_name("RE");
    expect->excludes(expectRegex);
    app.add_option("--expect-timeout", raw.expectTimeoutMs,
                   "how long to wait for each answer (default 2000)")
        ->check(CLI::Range(1u, 3600000u))
        ->type_name("MS");
    CLI::Option* nak =
        app.add_option("--nak", raw.nak, "end the transfer when the device says TEXT")
            ->type_name("TEXT");
    CLI::Option* nakRegex =
        app.add_option("--nak-regex", raw.nakRegex,
                       "end the transfer when the device's answer matches RE" + WithoutRegex())
            ->type_name("RE");
    nak->excludes(nakRegex);
}

void DescribePublishOptions([[maybe_unused]] CLI::App& app, [[maybe_unused]] RawOptions& raw) {
#ifdef BRINDLECAST_MQTT
    app.add_option("--publish", raw.publishUrl,
                   "also publish each target's log record to the MQTT broker at URL, "
                   "mqtt://HOST[:PORT]/TOPIC (mqtts:// for TLS); held and sent again while the "
                   "broker is away")
        ->type_name("URL");
    app.add_option("--publish-qos", raw.publishQos, "the MQTT quality of service (default 1)")
        ->check(CLI::IsMember({0, 1, 2}))
        ->type_name("0|1|2");
    app.add_option("--publish-client-id", raw.publishClientId,
                   "the MQTT client id (default: brindlecast-send- and the run's id)")
        ->type_name("ID");
    app.add_option("--publish-ca", raw.publishCa,
                   "the certificate authorities an mqtts:// broker is checked against (default: "
                   "the system's)")
        ->type_name("FILE");
    app.add_option("--publish-wait", raw.publishWaitSeconds,
                   "how long the end of the run waits for the broker to take what is left "
                   "(default 5)")
        ->check(CLI::Range(0.0, 86400.0))
        ->type_name("SECONDS");
#endif
}

void Describe(CLI::App& app, Options& options, RawOptions& raw) {
    app.description(kDescription);
    // The same command line on every system: a FILE or TARGET that starts with a slash is
    // no option on Windows either.
    app.allow_windows_style_options(false);
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string("brindlecast-send: ") + error.what() +
               "\nRun with --help for more information.\n";
    });
    app.footer(kFooter);
    app.set_version_flag("--version",
                         std::string("brindlecast-send " BRINDLECAST_VERSION "\n") + kLicence);
    app.add_option("FILE", options.source, "the S-record (.hex) or Altera table (.ttf) to send");
    app.add_option("TARGET", options.targets, "where to send it; several are sent to at once");
    app.add_option("--kind", raw.kind, "the file's kind, for a name without the usual extension")
        ->check(CLI::IsMember({"flash", "altera"}))
        ->type_name("flash|altera");
    app.add_option("--port", options.ports,
                   "TCP port for network targets (default 666); give it once for all targets "
                   "or once per target, in order")
        ->check(CLI::Range(1, 65535))
        ->expected(1)
        ->delimiter(',')
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false)
        ->type_name("N");
    app.add_option("-j,--jobs", options.jobs, "send to at most N targets at once (default: all)")
        ->check(CLI::Range(1u, 100000u))
        ->type_name("N");
    CLI::Option* output = app.add_option(
        "-o,--output", options.output,
        "write the framed stream to FILE (created or truncated; - for standard output) "
        "instead of sending it");
    output->type_name("FILE");
    CLI::Option* checkOnly = app.add_flag("--check-only", options.checkOnly,
                                          "check the file and print its summary; send nothing");
    CLI::Option* noCheck =
        app.add_flag("--no-check", options.noCheck, "send without checking the file first");
    checkOnly->excludes(noCheck)->excludes(output);
    app.add_flag("--strict", options.strict,
                 "refuse the file for a warning of the check too, not only for an error")
        ->excludes(noCheck);
    app.add_flag("-q,--quiet", raw.quiet, "print errors only");
    app.add_flag("-v,--verbose", raw.verbose,
                 "also print the check's summary and where each target resolved to");
    app.add_flag("--json", options.json,
                 "print one JSON object per target when it ends, then a summary object, on "
                 "standard output");
    app.add_option("--log", options.logPath,
                   "append one JSON line per target to FILE (safe from several processes)")
        ->type_name("FILE");
    DescribeDeviceOptions(app, options, raw);
    app.add_flag("--station", options.station,
                 "a production station: flash every device that a TARGET pattern matches as it "
                 "is plugged in, each board once until it is unplugged; Ctrl-C or --count ends");
    app.add_option("--count", options.count, "with --station, end after N boards")
        ->check(CLI::Range(1u, 100000000u))
        ->type_name("N");
    DescribePublishOptions(app, raw);
    DescribeConversionOptions(app, raw.conversion);
}

}  // namespace

std::uint16_t Options::PortFor(std::size_t index) const {
    if (ports.empty()) return engine::kDevicePort;
    return ports.size() == 1 ? ports.front() : ports.at(index);
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app{"", "brindlecast-send"};
    Options options;
    RawOptions raw;
    Describe(app, options, raw);
    ParsedCommandLine parsed;
    try {
        app.parse(argc, argv);
        TakeDeviceOptions(options, raw);
        TakePublishOptions(options, raw);
        if (options.list) {
            CheckListing(options);
            parsed.options = std::move(options);
            return parsed;
        }
        CheckCombination(options, raw);
        CheckStation(options);
        CheckTargetOptions(options);
        // A converted image is S-records whatever its name.
        options.kind = raw.conversion.format && raw.kind.empty()
                           ? engine::FileKind::Flash
                           : KindFor(options.source, raw.kind);
        TakeConversionOptions(raw.conversion, options);
        options.verbosity = raw.quiet     ? Verbosity::Quiet
                            : raw.verbose ? Verbosity::Verbose
                                          : Verbosity::Normal;
        parsed.options = std::move(options);
    } catch (const CLI::ParseError& error) {
        std::ostringstream out;
        std::ostringstream err;
        // Help and version end with CLI11's status 0; every other parse error is a usage error.
        parsed.exitCode = app.exit(error, out, err) == 0 ? 0 : Code(ExitStatus::Usage);
        parsed.standardOutput = out.str();
        parsed.standardError = err.str();
    }
    return parsed;
}

}  // namespace sender
