// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/command_line.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "engine/destination.h"
#include "engine/destination_resolver.h"
#include "platform/defaults_folders.h"
#include "platform/file_error.h"
#include "platform/usb_target.h"
#include "send/conversion_options.h"
#include "send/exit_status.h"
#include "send/station_devices.h"
#include "send/target.h"

namespace sender {

namespace {

// Turns the arguments and the defaults files into an Options value, or into text and an exit
// status for the caller. ParseCommandLine has Describe register the options with CLI11, which
// writes plain values straight into Options and those that need conversion into RawOptions. The
// Take functions convert the raw values, and the Check functions then refuse combinations CLI11
// cannot express. Usage errors from either stage are thrown as CLI11 errors, so they end in the
// same catch block as its own. Options::PortFor is for later, when the port of one target is
// wanted.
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
// This macro and its two neighbours are string literals, so they join with the text of kFooter at
// compile time. Each branch has to define all three.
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

// PortFor answers engine::kDevicePort when no --port is given, and this text spells that port out,
// so the two must change together; the same goes for the help of --port.
constexpr char kFooter[] =
    "TARGET, as in the dialog program:\n"
    "  \"\"               the default device, " BRINDLECAST_DEFAULT_DEVICE
    "\n"
    "  NAME:            a local device or existing file, closed by a colon:\n"
    "                   " BRINDLECAST_DEVICE_EXAMPLES
    "\n"
    "  HOST             a host name or IPv4 address, on TCP port 666 or --port\n"
    "and, of this program's own:\n"
    "  tcp://HOST[:PORT]     a network device, on PORT (or --port, or 666)\n"
    "  usb:VID:PID[:SERIAL]  the serial port of that USB adapter (ids in hex; see --list)\n"
    "A TARGET that holds a colon but does not end with one is refused: end a local one with\n"
    "a colon, write a network one as tcp://HOST:PORT.\n"
    "\n"
    "Defaults for any option may be kept in ~/.config/brindlecast/send.conf or\n"
    "/etc/brindlecast/send.conf (%APPDATA% and %ProgramData% on Windows), one\n"
    "\"option = value\" a line; the command line overrides them (see --show-config).\n"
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
    // The text is added to the end of the help of --expect-regex and --nak-regex, hence the
    // leading semicolon. The options stay registered either way.
    if (engine::AnswerPattern::RegexAvailable()) return "";
    return "; not in this build, which has no RE2 regular-expression library: give TEXT";
}

// Raised for a combination of options that CLI11 cannot express.
CLI::ValidationError Usage(const std::string& text) { return CLI::ValidationError(text); }

// What CLI11 fills in before the Take functions convert it. An optional tells an option that was
// not given from one given an empty or zero value. Plain members carry the default that holds when
// the option is absent, and the help texts repeat several of those numbers.
struct RawOptions {
    RawConversionOptions conversion;
    std::string kind;
    // Counted, not just set: -qq gives 2, which VerbosityOf reads as Silent.
    int quiet = 0;
    int verbose = 0;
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
    std::optional<double> connectTimeoutSeconds;
    std::optional<double> stallTimeoutSeconds;
    std::optional<double> closeTimeoutSeconds;
    unsigned retryDelayMs = 1000;
    std::optional<std::string> dtr;
    std::optional<std::string> rts;
    std::optional<std::string> resetSequence;
    bool showConfig = false;
    std::optional<std::string> publishUrl;
    int publishQos = 1;
    std::optional<std::string> publishClientId;
    std::optional<std::string> publishCa;
    double publishWaitSeconds = 5;
};

// Rounds up, so that a positive time does not become 0 ms: 0.0015 s gives 2 ms, and 0 stays 0.
std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

TargetText Read(const std::string& target) {
    try {
        return ReadTargetText(target);
    } catch (const TargetTextError& error) {
        throw Usage(error.what());
    }
}

std::size_t TargetsTakingAPort(const std::vector<std::string>& targets) {
    std::size_t count = 0;
    for (const std::string& target : targets) count += Read(target).TakesPortOption() ? 1 : 0;
    return count;
}

void CheckListing(const Options& options) {
    if (!options.source.empty() || !options.targets.empty())
        throw Usage("--list lists the ports and sends nothing: give no FILE or TARGET");
    if (options.output || options.checkOnly || options.logPath)
        throw Usage("--list goes with --json only");
}

void CheckStation(const Options& options) {
    if (!options.station) {
        // 0 means that --count was not given, since CLI11 refuses anything below 1 for it.
        if (options.count != 0) throw Usage("--count goes with --station");
        return;
    }
    if (options.output || options.checkOnly)
        throw Usage("--station flashes devices: it goes with neither --output nor --check-only");
    if (options.wait) throw Usage("--station waits for its devices itself: give no --wait");
    if (options.jobs != 0) throw Usage("--station flashes every board on its own: give no -j");
    for (const std::string& pattern : options.targets) {
        // Being classed as Network is not enough: the pattern must also resolve to a network host,
        // or it is refused as no pattern at all.
        if (KindOfStationPattern(pattern) == StationPatternKind::Network &&
            engine::DestinationResolver::Resolve(pattern).kind !=
                engine::Destination::Kind::NetworkHost)
            throw Usage("\"" + pattern +
                        "\" is no station pattern: give usb:VID:PID[:SERIAL], a device path "
                        "pattern such as /dev/serial/by-id/usb-FTDI_*, or a network device");
        if (KindOfStationPattern(pattern) == StationPatternKind::Usb) {
            // The parsed ids are thrown away. The call is made for its exception, which turns a
            // malformed usb: pattern into a usage error here, before the station runs.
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
    // One network target is enough to refuse the run, even beside serial ones, because the
    // settings apply to the whole run and not to single targets.
    for (const std::string& target : options.targets)
        if (Read(target).form == TargetText::Form::Network)
            throw Usage("\"" + target +
                        "\" is a network host: --baud, --data-bits, --parity, --stop-bits, "
                        "--flow, --dtr, --rts and --reset-sequence apply to serial lines only");
}

// At least one of text and regex must hold a value, as both callers make sure: *regex is read
// unchecked when text has none. The literal text wins, though CLI11 already refuses both together.
// option names the regular-expression option, since a refusal is handled on that path only.
engine::AnswerPattern Pattern(const std::optional<std::string>& text,
                              const std::optional<std::string>& regex, const char* option) {
    if (text) return engine::AnswerPattern::Text(*text);
    try {
        return engine::AnswerPattern::Regex(*regex);
    } catch (const engine::PatternRefused& refused) {
        throw Usage(std::string(option) + " \"" + *regex + "\" cannot be used: " + refused.what());
    }
}

// Builds the list of DTR and RTS steps. The list of --reset-sequence stands alone; otherwise the
// --dtr steps come first and the --rts steps are appended, so with --dtr pulse:100 --rts on the
// whole pulse precedes the RTS step. With none of the three the sequence is empty.
platform::ModemSequence ModemSequenceFrom(const RawOptions& raw) {
    try {
        if (raw.resetSequence) return platform::ParseModemSequence(*raw.resetSequence);
        platform::ModemSequence sequence;
        if (raw.dtr) sequence = platform::ParseModemLineSetting(platform::ModemLine::Dtr, *raw.dtr);
        if (raw.rts) {
            const platform::ModemSequence rts =
                platform::ParseModemLineSetting(platform::ModemLine::Rts, *raw.rts);
            sequence.insert(sequence.end(), rts.begin(), rts.end());
        }
        return sequence;
    } catch (const std::invalid_argument& error) {
        // The catch cannot see which of the two line settings threw, so it names both whenever
        // --rts was given.
        throw Usage(std::string(raw.resetSequence ? "--reset-sequence"
                                : raw.rts         ? "--dtr or --rts"
                                                  : "--dtr") +
                    ": " + error.what());
    }
}

// An option that was not given leaves the value that options.limits was built with. The retry
// delay is written every time, as its default sits in RawOptions.
void TakeBounds(Options& options, const RawOptions& raw) {
    if (raw.connectTimeoutSeconds)
        options.limits.connectTimeout = Milliseconds(*raw.connectTimeoutSeconds);
    if (raw.stallTimeoutSeconds)
        options.limits.sendStallTimeout = Milliseconds(*raw.stallTimeoutSeconds);
    if (raw.closeTimeoutSeconds)
        options.limits.closeLinger = Milliseconds(*raw.closeTimeoutSeconds);
    options.retryDelay = std::chrono::milliseconds(raw.retryDelayMs);
}

// Must run before the Check functions, which look at options.serial, options.pacing and
// options.wait and not at the raw values. It runs for --list as well, so a bad --dtr is refused
// there too.
void TakeDeviceOptions(Options& options, const RawOptions& raw) {
    options.serial.modem = ModemSequenceFrom(raw);
    TakeBounds(options, raw);
    if (!raw.parity.empty()) options.serial.parity = platform::ParityFromName(raw.parity);
    if (!raw.flow.empty()) options.serial.flow = platform::FlowControlFromName(raw.flow);
    options.pacing.lineDelay = std::chrono::milliseconds(raw.lineDelayMs);
    options.pacing.charDelay = std::chrono::milliseconds(raw.charDelayMs);
    options.pacing.expectTimeout = std::chrono::milliseconds(raw.expectTimeoutMs);
    if (raw.expect || raw.expectRegex)
        options.pacing.expect = Pattern(raw.expect, raw.expectRegex, "--expect-regex");
    if (raw.nak || raw.nakRegex) options.pacing.nak = Pattern(raw.nak, raw.nakRegex, "--nak-regex");
    // Cut down to whole milliseconds, where Milliseconds rounds up: 1.5006 s gives 1500 ms. --wait
    // 0 still sets options.wait, so the Check functions count it as given.
    if (raw.waitSeconds)
        options.wait = std::chrono::milliseconds(static_cast<long long>(*raw.waitSeconds * 1000));
}

// The broker's URL and its settings, once the run's other options are known.
void TakePublishOptions(Options& options, const RawOptions& raw) {
    options.publishWait =
        std::chrono::milliseconds(static_cast<long long>(raw.publishWaitSeconds * 1000));
    if (!raw.publishUrl) {
        // Without a broker these two would have no effect, so they are refused. --publish-qos and
        // --publish-wait hold defaults here and cannot be told from absent ones, so they pass.
        if (raw.publishClientId || raw.publishCa)
            throw Usage("--publish-client-id and --publish-ca go with --publish");
        return;
    }
    PublishTarget target;
    // ReadPublishUrl fills target and returns a problem as text; an empty text means target can be
    // used. The other settings are laid over it afterwards, and options.publish is assigned last,
    // once no check can refuse them.
    if (const std::string problem = ReadPublishUrl(*raw.publishUrl, target); !problem.empty())
        throw Usage("--publish \"" + *raw.publishUrl + "\": " + problem);
    if (raw.publishCa && !target.tls) throw Usage("--publish-ca goes with an mqtts:// broker");
    target.qos = raw.publishQos;
    target.clientId = raw.publishClientId.value_or("");
    target.caFile = raw.publishCa;
    options.publish = target;
}

// Each rule throws, so of several broken ones the first in this order is reported. KindFor runs
// later and needs the FILE that is demanded here.
void CheckCombination(const Options& options, const RawOptions& raw) {
    if (options.source.empty()) throw Usage("FILE is required (or --list)");
    // A station's targets are patterns, which it judges itself.
    if (!options.station)
        for (const std::string& target : options.targets) Read(target);
    if (options.checkOnly && !options.targets.empty())
        throw Usage("--check-only sends nothing: give no TARGET");
    if (options.output && !options.targets.empty())
        throw Usage("--output writes the stream instead of sending it: give no TARGET");
    // An empty list is meant, not an empty string: "" is one target, the default device.
    if (!options.checkOnly && !options.output && options.targets.empty())
        throw Usage("no TARGET given (use \"\" for the default device)");
    if (options.json && options.output == std::string("-"))
        throw Usage("--json and --output - would both write to standard output");
    const std::size_t takingAPort = TargetsTakingAPort(options.targets);
    if (options.ports.size() > 1 && options.ports.size() != takingAPort)
        throw Usage("--port given " + std::to_string(options.ports.size()) + " times for " +
                    std::to_string(takingAPort) +
                    " network targets without a port of their own: give it once for all or "
                    "once per target that takes a port, in order (local targets and "
                    "tcp://HOST:PORT take none)");
    if (raw.quiet && raw.verbose) throw Usage("--quiet and --verbose contradict each other");
}

// An explicit --kind decides first, then the extension, and the content is looked at only when the
// name says nothing. A name whose extension is known is thus taken at its word, whatever the file
// holds. If all three fail, the user has to add --kind.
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

// The exclusions matter to ModemSequenceFrom: it returns the --reset-sequence list without looking
// at --dtr or --rts, so without them those two would be dropped silently. CLI11 applies an
// exclusion in both directions, so declaring it on one side is enough.
void DescribeLineControl(CLI::App& app, RawOptions& raw) {
    CLI::Option* dtr = app.add_option("--dtr", raw.dtr,
                                      "drive a serial line's DTR once it is set up, before the "
                                      "first byte: on, off, or on for MS then off")
                           ->type_name("on|off|pulse:MS");
    CLI::Option* rts = app.add_option("--rts", raw.rts, "drive RTS the same way, after --dtr")
                           ->type_name("on|off|pulse:MS");
    app.add_option("--reset-sequence", raw.resetSequence,
                   "drive DTR and RTS through an ordered list before the first byte, such as "
                   "dtr=0,rts=1,wait=100,rts=0,wait=50; the lines come back as they were on "
                   "close")
        ->type_name("STEPS")
        ->excludes(dtr)
        ->excludes(rts);
}

// The times go to RawOptions, and TakeBounds converts those that were given; --retries needs no
// conversion and goes straight to Options. The lower limit of 0.001 keeps the connect and stall
// times at 1 ms or more, while --close-timeout may be 0.
void DescribeBounds(CLI::App& app, Options& options, RawOptions& raw) {
    app.add_option("--connect-timeout", raw.connectTimeoutSeconds,
                   "give up connecting to a network target after SECONDS (default 30)")
        ->check(CLI::Range(0.001, 86400.0))
        ->type_name("SECONDS");
    app.add_option("--stall-timeout", raw.stallTimeoutSeconds,
                   "fail a target that takes no byte for SECONDS (default 60)")
        ->check(CLI::Range(0.001, 86400.0))
        ->type_name("SECONDS");
    app.add_option("--close-timeout", raw.closeTimeoutSeconds,
                   "give a network device SECONDS to close its side at the end (default 2)")
        ->check(CLI::Range(0.0, 3600.0))
        ->type_name("SECONDS");
    app.add_option("--retries", options.retries,
                   "try a target that could not be opened or connected N more times; a "
                   "transfer that had begun is never tried again")
        ->check(CLI::Range(0u, 10000u))
        ->type_name("N");
    app.add_option("--retry-delay", raw.retryDelayMs, "pause before each retry (default 1000)")
        ->check(CLI::Range(0u, 3600000u))
        ->type_name("MS");
}

// Numbers that need no conversion are bound to Options directly; names, times and patterns go to
// RawOptions for TakeDeviceOptions. The names listed in IsMember must match those that
// ParityFromName and FlowControlFromName know.
void DescribeDeviceOptions(CLI::App& app, Options& options, RawOptions& raw) {
    app.add_flag("--list", options.list,
                 "list the machine's serial and parallel ports (with --json, as JSON); send "
                 "nothing");
    app.add_option("--wait", raw.waitSeconds,
                   "wait up to SECONDS for a local target to appear and become writable")
        ->check(CLI::Range(0.0, 86400.0))
        ->type_name("SECONDS");
    app.add_option("-b,--baud", options.serial.baud, "serial line speed, any rate the driver takes")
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
    // Pattern would let the text win silently if both were given, so the pair is refused while
    // parsing; --nak and --nak-regex are treated alike.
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
    DescribeLineControl(app, raw);
}

// Without BRINDLECAST_MQTT the body is empty, hence the unused markers. --publish is then an
// unknown option, raw.publishUrl stays without a value, and TakePublishOptions returns early.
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

// Registers the whole command line. CLI11 keeps references to options and raw and writes through
// them while parsing, so both must still exist then. FILE has to be added before TARGET, because
// positional arguments are handed out in the order of registration. FILE is not marked as
// required, since --list and --show-config do without it; CheckCombination asks for it.
void Describe(CLI::App& app, Options& options, RawOptions& raw) {
    app.description(kDescription);
    // The same command line on every system: a FILE or TARGET that starts with a slash is
    // no option on Windows either.
    app.allow_windows_style_options(false);
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        std::string text = error.what();
        // CLI11 says "INI was not able to parse NAME" for a name that is no option.
        const std::string extra = "INI was not able to parse ";
        // rfind from position 0 is a prefix test. An error worded otherwise keeps CLI11's own
        // text, so a change of that wording would lose the clearer message and nothing else.
        if (dynamic_cast<const CLI::ConfigError*>(&error) && text.rfind(extra, 0) == 0)
            text = "a defaults file sets \"" + text.substr(extra.size()) +
                   "\", which is no option of this program (see --show-config)";
        return "brindlecast-send: " + text + "\nRun with --help for more information.\n";
    });
    app.footer(kFooter);
    app.set_version_flag("-V,--version",
                         std::string("brindlecast-send " BRINDLECAST_VERSION "\n") + kLicence);
    // configurable(false), here and for TARGET, keeps a defaults file from naming what to send or
    // where.
    app.add_option("FILE", options.source, "the S-record (.hex) or Altera table (.ttf) to send")
        ->configurable(false);
    app.add_option("TARGET", options.targets, "where to send it; several are sent to at once")
        ->configurable(false);
    app.add_option("--kind", raw.kind, "the file's kind, for a name without the usual extension")
        ->check(CLI::IsMember({"flash", "altera"}))
        ->type_name("flash|altera");
    // A vector option would by default swallow the arguments after it. One value per --port and no
    // extra ones leave FILE and TARGET in place: in --port 5000 a.hex HOST the port is 5000 alone.
    // TakeAll gathers repeated uses in order, and the comma allows --port 5000,5001 as well.
    app.add_option("--port", options.ports,
                   "TCP port for network targets (default 666); give it once for all, or once "
                   "per network target without a port of its own, in order (local targets "
                   "take none)")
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
    // --output may go with --no-check, but --check-only goes with neither.
    checkOnly->excludes(noCheck)->excludes(output);
    app.add_flag("--strict", options.strict,
                 "refuse the file for a warning of the check too, not only for an error")
        ->excludes(noCheck);
    app.add_flag("-q,--quiet", raw.quiet, "print errors only; twice, nothing but usage errors");
    app.add_flag("-v,--verbose", raw.verbose,
                 "also print the check's summary and where each target resolved to; twice, "
                 "also each wait and retry");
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
    DescribeBounds(app, options, raw);
    // Not configurable, so a defaults file cannot turn every run into a display of the settings.
    // This also keeps the flag out of the text that ConfigShown prints.
    app.add_flag("--show-config", raw.showConfig,
                 "print the defaults files read and the options in effect; send nothing")
        ->configurable(false);
}

// The defaults files, the user's last: CLI11 reads the last first, and a value once set
// is not overwritten.
void ReadDefaultsFrom(CLI::App& app, const DefaultsFiles& defaults) {
    // The paths are joined with a line feed, system file first, because the option's default is
    // one string; the delimiter set below splits it again. If one path is empty, the other stands
    // alone without a line feed.
    std::string files;
    for (const std::string& file : {defaults.system, defaults.user})
        if (!file.empty()) files += (files.empty() ? "" : "\n") + file;
    // A misspelt option in a file would otherwise go unnoticed on every run.
    app.allow_config_extras(CLI::config_extras_mode::error);
    CLI::Option* config =
        app.set_config("--config", "", "read defaults from FILE instead of the usual files");
    config->option_text("FILE")->delimiter('\n')->expected(1, 2);
    // A --config on the command line replaces this default, both files together.
    if (!files.empty()) config->default_str(files);
}

std::string ConfigShown(const CLI::App& app, const DefaultsFiles& defaults) {
    std::string text;
    for (const std::string& file : {defaults.system, defaults.user}) {
        if (file.empty()) continue;
        // Given an error code, is_regular_file does not throw for a path it cannot examine; such a
        // file is shown as not found.
        std::error_code failed;
        text += "# " + file +
                (std::filesystem::is_regular_file(std::filesystem::u8path(file), failed)
                     ? " (read)\n"
                     : " (not found)\n");
    }
    // The first false leaves out options that still have their defaults, the second leaves out the
    // descriptions.
    return text + app.config_to_str(false, false);
}

Verbosity VerbosityOf(const RawOptions& raw) {
    if (raw.quiet > 1) return Verbosity::Silent;
    if (raw.quiet == 1) return Verbosity::Quiet;
    if (raw.verbose > 1) return Verbosity::Detailed;
    return raw.verbose == 1 ? Verbosity::Verbose : Verbosity::Normal;
}

}  // namespace

// Call this for a target that takes a port: several --port values pair with those targets alone,
// in order, and CheckCombination has made the numbers equal. With HOST1, COM1:, HOST2 and --port
// 5000 --port 5001, index 2 has one such target before it, so taking is 1 and the port is 5001.
std::uint16_t Options::PortFor(std::size_t index) const {
    if (ports.empty()) return engine::kDevicePort;
    if (ports.size() == 1) return ports.front();
    std::size_t taking = 0;
    for (std::size_t i = 0; i < index; ++i)
        taking += ReadTargetText(targets.at(i)).TakesPortOption() ? 1 : 0;
    return ports.at(taking);
}

// A folder that is not known gives an empty path, which ReadDefaultsFrom and ConfigShown skip.
// Whether the files exist is not looked at here.
DefaultsFiles StandardDefaultsFiles() {
    const platform::DefaultsFolders folders = platform::StandardDefaultsFolders();
    const auto file = [](const std::string& folder) {
        if (folder.empty()) return std::string();
        // Going through u8path and u8string keeps the path in UTF-8 on Windows too, where a plain
        // narrow string would be read in the system's code page.
        return (std::filesystem::u8path(folder) / "brindlecast" / "send.conf").u8string();
    };
    return {file(folders.system), file(folders.user)};
}

// A refusal of the arguments comes back in the result, as exitCode and text, and is not thrown.
// options is filled on two ways out: for --list, and after all the checks have passed. On
// --show-config, --help, --version and errors it is left as it was built.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv,
                                   const DefaultsFiles& defaults) {
    CLI::App app{"", "brindlecast-send"};
    Options options;
    RawOptions raw;
    Describe(app, options, raw);
    ReadDefaultsFrom(app, defaults);
    ParsedCommandLine parsed;
    try {
        app.parse(argc, argv);
        // Comes before the conversions and checks, so the settings can be shown without a FILE and
        // even when they contradict each other.
        if (raw.showConfig) {
            parsed.standardOutput = ConfigShown(app, defaults);
            return parsed;
        }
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
        options.verbosity = VerbosityOf(raw);
        parsed.options = std::move(options);
    } catch (const CLI::ParseError& error) {
        // The streams collect what CLI11 would otherwise print itself, so the caller decides where
        // it goes. app.exit picks the stream: help and version go to out, errors to err.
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
