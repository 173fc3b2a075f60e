#include "send/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "engine/destination.h"
#include "send/exit_status.h"

namespace sender {

namespace {

constexpr char kDescription[] =
    "Frames a Motorola S-record (Flash) or Altera table file into a download stream and sends "
    "it to every TARGET at once. The file is opened, read and checked before any target is "
    "opened.";

constexpr char kFooter[] =
    "TARGET, as in the dialog program:\n"
    "  \"\"               the default device, LPT1 (/dev/lp0)\n"
    "  NAME:            a local device or existing file, closed by a colon:\n"
    "                   COM1: (/dev/ttyS0), LPT2: (/dev/lp1), /dev/ttyUSB0:, /tmp/out.bin:\n"
    "  HOST             a host name or IPv4 address, on TCP port 666 or --port\n"
    "\n"
    "Exit status:\n"
    "  0    every target got the whole stream and was closed\n"
    "  1    a target could not be opened or connected, or failed while sending; or the\n"
    "       output or log file could not be written\n"
    "  2    usage error\n"
    "  3    the check refused the file (nothing sent)\n"
    "  4    the source could not be opened or read (nothing sent)\n"
    "  130  interrupted by SIGINT or SIGTERM (what was sent is reported)\n";

// Raised for a combination of options that CLI11 cannot express.
CLI::ValidationError Usage(const std::string& text) { return CLI::ValidationError(text); }

struct RawOptions {
    std::string kind;
    bool quiet = false;
    bool verbose = false;
};

void CheckCombination(const Options& options, const RawOptions& raw) {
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
    if (!kind)
        throw Usage("\"" + source +
                    "\" has no extension to tell its kind: add --kind flash or --kind altera");
    return *kind;
}

void Describe(CLI::App& app, Options& options, RawOptions& raw) {
    app.description(kDescription);
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string("brindlecast-send: ") + error.what() +
               "\nRun with --help for more information.\n";
    });
    app.footer(kFooter);
    app.set_version_flag("--version", "brindlecast-send " BRINDLECAST_VERSION);
    app.add_option("FILE", options.source, "the S-record (.hex) or Altera table (.ttf) to send")
        ->required();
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
    app.add_flag("-q,--quiet", raw.quiet, "print errors only");
    app.add_flag("-v,--verbose", raw.verbose,
                 "also print the check's summary and where each target resolved to");
    app.add_flag("--json", options.json,
                 "print one JSON object per target when it ends, then a summary object, on "
                 "standard output");
    app.add_option("--log", options.logPath,
                   "append one JSON line per target to FILE (safe from several processes)")
        ->type_name("FILE");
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
        CheckCombination(options, raw);
        options.kind = KindFor(options.source, raw.kind);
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
