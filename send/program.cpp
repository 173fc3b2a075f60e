// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/program.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/destination_resolver.h"
#include "platform/file_error.h"
#include "platform/interruption_watch.h"
#include "platform/sockets_init.h"
#include "platform/sockets_init_failure.h"
#include "platform/source_file.h"
#include "platform/terminal.h"
#include "send/check/report_text.h"
#include "send/command_line.h"
#include "send/exit_status.h"
#include "send/failure_text.h"
#include "send/interruption.h"
#include "send/json_report.h"
#include "send/output_channel.h"
#include "send/parallel_runner.h"
#include "send/port_listing.h"
#include "send/progress_display.h"
#include "send/record_publisher.h"
#include "send/source_conversion.h"
#include "send/source_inspection.h"
#include "send/source_recheck.h"
#include "send/station.h"
#include "send/station_display.h"
#include "send/target.h"
#include "send/target_judgement.h"
#include "send/transfer_log.h"

namespace sender {

namespace {

using Clock = std::chrono::steady_clock;

// Starts what Say writes and the two messages RunProgram writes itself. A text of several lines
// gets it once, before the first.
constexpr char kPrefix[] = "brindlecast-send: ";

// Takes the error_code overload, so a path that cannot be made absolute is returned as it was
// given instead of ending the run with an exception.
std::string AbsolutePath(const std::string& path) {
    std::error_code failed;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::u8path(path), failed);
    return failed ? path : absolute.u8string();
}

// The source is read twice, once for the check and once per target, each time by position.
std::optional<std::string> WhyNotReadableTwice(const platform::SourceFile& source,
                                               const std::string& path) {
    // An empty result is the good case: Execute goes on with the source, while a text becomes the
    // reason the run ends.
    if (source.IsRegularFile()) return std::nullopt;
    return "\"" + path +
           "\" is not a regular file. The source is read before it is sent, once to check it "
           "and once for each target, so it cannot be a pipe or a device.";
}

// noCheck is looked at first, so it wins when strict is set as well.
CheckMode CheckModeOf(const Options& options) {
    if (options.noCheck) return CheckMode::None;
    return options.strict ? CheckMode::Strict : CheckMode::Normal;
}

// An unset TERM does not stand in the way: only the exact value "dumb" rules redrawing out, and
// the cursor must be available in either case.
bool LinesCanBeRedrawn(const platform::CursorControl& cursor) {
    const char* terminal = std::getenv("TERM");
    return cursor.Available() && !(terminal && std::strcmp(terminal, "dumb") == 0);
}

// The last line gets its line end too, so the result can be followed directly by more text; no
// lines give an empty text.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Only a count of 1 leaves the noun bare: 0 gives "0 targets", 1 gives "1 record". Fits nouns
// whose plural just adds an s.
std::string Plural(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Carries one run from its options to its exit status. Execute prepares the publisher, the log and
// the source, WithSource checks the source, and SendAll or RunAsStation does the sending. Every
// way out, early or late, passes once through Finish, which settles the status. facts_ feeds the
// logged and published records and summary_ the closing JSON record; both are filled as things
// become known, so a run that ends early reports what it had learnt by then.
class Run {
  public:
    // Keeps a reference to options, which must therefore outlive the Run.
    explicit Run(const Options& options) : options_(options), targets_(TargetsFrom(options)) {
        summary_.source = options.source;
        summary_.kind = options.kind;
        facts_.sourcePath = AbsolutePath(options.source);
        facts_.kind = options.kind;
    }

    ExitStatus Execute();

  private:
    ExitStatus WithSource(platform::SourceFile& source);
    // The name messages give the lines that are sent by.
    std::string LinesName() const {
        // Converted S-records are named as such: their lines are not the input's.
        return conversion_ ? options_.source + " (as S-records)" : options_.source;
    }
    // Turns a source in another format into S-records, in place of source; a conversion
    // that cannot be made ends the run.
    std::optional<ExitStatus> Convert(std::optional<platform::SourceFile>& source);
    ExitStatus ConvertOnly(const std::string& format);
    SendJob JobFor(platform::SharedSource& source, std::uint64_t streamBytes);
    ExitStatus SendAll(platform::SharedSource& source, std::uint64_t streamBytes);
    ExitStatus RunAsStation(platform::SharedSource& source, std::uint64_t streamBytes);
    // Prints (--json), logs and publishes what one target came to.
    void Record(const Target& target, std::size_t index, const TargetResult& result);
    void ShowFindings(const check::CheckReport& report);
    void ShowTotals(const std::vector<TargetResult>& results);
    void Log(const Target& target, std::size_t index, const TargetResult& result);
    // Ends a run in which no target was sent to: says why, and logs every target as failed.
    // kind is the one word the records give for it.
    ExitStatus EndUnsent(ExitStatus status, const std::string& why, const char* kind);
    // Gives the broker up to --publish-wait for what it has not taken and says what was lost.
    void FinishPublishing();
    ExitStatus Finish(ExitStatus status);
    void Say(const std::string& text) { err_.Write(kPrefix + text + "\n"); }

    const Options& options_;
    // A target's position here is also its index in progress, in the results of SendAll and in the
    // records.
    const std::vector<Target> targets_;
    // A steady clock, so that setting the system's time during a run does not distort the seconds
    // reported. The time in the log records comes from the system clock instead.
    const Clock::time_point started_ = Clock::now();
    OutputChannel out_{platform::StandardStream::Output};
    // Reads options_, which has to stay declared above it: members are initialised in the order of
    // their declaration.
    OutputChannel err_{platform::StandardStream::Error, options_.verbosity > Verbosity::Silent};
    std::optional<TransferLog> log_;
    // Atomic because targets can end on several sending threads at once, each of them logging its
    // own result.
    std::atomic<bool> logFailed_{false};
    std::unique_ptr<RecordPublisher> publisher_;
    bool stationEnded_ = false;
    // Made once per run and added to each JSON, log and published record, so that the records of
    // one run can be matched.
    const RunIdentity run_{NewRunId(), BRINDLECAST_VERSION};
    // Complete before the first transfer starts. From then on it is only read, which lets the
    // sending threads copy it in Log without a lock.
    LogFacts facts_;
    RunSummary summary_;
    std::optional<check::CheckReport> report_;
    // The source as the check found it, which every target is held to.
    std::optional<platform::SourceStamp> checked_;
    // Set only when a converted source is to be sent. Its file is then the one that is read, so it
    // is kept as long as the Run.
    std::unique_ptr<SourceConversion> conversion_;
};

// The publisher comes first and the log second, so that whatever fails after them, unusable
// targets included, is still recorded in both. A log that cannot be opened is itself published.
ExitStatus Run::Execute() {
    if (options_.publish) {
        PublishTarget broker = *options_.publish;
        // A client id from the options is kept. One made here contains the run id, which ties the
        // broker's client to the records of this run.
        if (broker.clientId.empty()) broker.clientId = "brindlecast-send-" + run_.runId;
        try {
            publisher_ = StartPublisher(broker);
        } catch (const std::runtime_error& error) {
            return EndUnsent(ExitStatus::TargetFailed, error.what(), "publish-unavailable");
        }
    }
    if (options_.logPath) {
        try {
            log_.emplace(*options_.logPath);
        } catch (const platform::FileError& error) {
            return EndUnsent(ExitStatus::TargetFailed,
                             "The log file cannot be opened: " + error.Description(),
                             "log-unwritable");
        }
    }
    if (const std::optional<std::string> problem = TargetsProblem(targets_, options_))
        return EndUnsent(ExitStatus::Usage, *problem, "usage");
    // Optional so that Convert can put the converted file in its place; WithSource gets whichever
    // of the two is held by then.
    std::optional<platform::SourceFile> source;
    try {
        source.emplace(options_.source);
    } catch (const platform::FileError& error) {
        return EndUnsent(ExitStatus::SourceUnreadable, error.Description(), "source-unreadable");
    }
    if (const auto why = WhyNotReadableTwice(*source, options_.source))
        return EndUnsent(ExitStatus::SourceUnreadable, *why, "source-unreadable");
    // A status means that Convert has already gone through Finish. It has to be returned as it is,
    // for going on would finish the run twice and print a second summary.
    if (const auto ended = Convert(source)) return *ended;
    return WithSource(*source);
}

std::optional<ExitStatus> Run::Convert(std::optional<platform::SourceFile>& source) {
    try {
        const std::string format = FormatToConvert(options_);
        // Comes before the test for an empty format because the two cases differ: with nothing to
        // convert, sending goes on with the source as it is, while a run that only converts is
        // refused.
        if (options_.convertOnly) return ConvertOnly(format);
        if (format.empty()) return std::nullopt;
        conversion_ = std::make_unique<SourceConversion>(options_, format);
        // emplace lets go of the original before it opens the converted file. If that fails source
        // is left empty, and the status returned keeps the caller from using it.
        source.emplace(conversion_->Path());
    } catch (const conversion::ConversionError& error) {
        return EndUnsent(ExitStatus::Refused,
                         options_.source + ": cannot be converted to S-records: " + error.what(),
                         "conversion-refused");
    } catch (const platform::FileError& error) {
        return EndUnsent(ExitStatus::SourceUnreadable, error.Description(), "source-unreadable");
    }
    for (const std::string& warning : conversion_->Result().warnings) Say(warning);
    // The input's own format and digest are noted here, because the size and digest that
    // WithSource adds later are those of the converted file.
    summary_.input = facts_.input =
        InputFacts{conversion_->Input().format, conversion_->Input().sha256};
    if (options_.verbosity >= Verbosity::Verbose)
        Say(ConversionLine(options_.source, conversion_->Result(), "a temporary file"));
    return std::nullopt;
}

ExitStatus Run::ConvertOnly(const std::string& format) {
    // Thrown from within Convert's try block, so it ends the run as Refused in the same way as an
    // input that cannot be converted.
    if (format.empty())
        throw conversion::ConversionError("\"" + options_.source +
                                          "\" is S-record or Altera text already: there is "
                                          "nothing to convert.");
    // A copy, because the options are const and the format found has to replace the one they hold.
    // The output must be set whenever convertOnly is, as it is used without a test.
    conversion::ConversionOptions settings = options_.conversion;
    settings.format = format;
    const conversion::ConversionResult result =
        conversion::ConvertToSRecords(options_.source, settings, *options_.output);
    for (const std::string& warning : result.warnings) Say(warning);
    // facts_ is left alone here: a conversion that succeeds logs no target.
    summary_.input = InputFacts{result.format, FileDigest(options_.source)};
    // Shown from Normal on, not from Verbose as in Convert, since here the converted file is what
    // the run was for. It goes to standard error and so does not mix with S-records written to
    // standard output.
    if (options_.verbosity >= Verbosity::Normal)
        Say(ConversionLine(options_.source, result,
                           *options_.output == "-" ? "standard output" : *options_.output));
    return Finish(ExitStatus::Success);
}

ExitStatus Run::WithSource(platform::SourceFile& source) {
    SourceInspection inspection;
    try {
        // The last argument is true for the runs that go on to use the digest: log, JSON and
        // published records report it, and a station's recheck starts from it.
        inspection = InspectSource(
            source.Bytes(), LinesName(), options_.kind, CheckModeOf(options_),
            options_.logPath || options_.json || options_.publish || options_.station);
    } catch (const platform::FileError& error) {
        return EndUnsent(ExitStatus::SourceUnreadable, error.Description(), "source-unreadable");
    } catch (const SourceChangedWhileChecked& changed) {
        return EndUnsent(ExitStatus::SourceUnreadable, changed.what(), "changed-source");
    } catch (const Interrupted&) {
        return EndUnsent(ExitStatus::Interrupted, InterruptionText(), "interrupted");
    }
    // Stored before the report is judged, so that the records of a refused file still have its
    // size and digest.
    summary_.size = facts_.size = inspection.size;
    summary_.sha256 = facts_.sha256 = inspection.sha256;
    summary_.streamBytes = inspection.streamBytes;
    report_ = std::move(inspection.report);
    if (report_) {
        // Points into report_, which must not be reset or replaced before Finish has written the
        // summary.
        summary_.check = &*report_;
        ShowFindings(*report_);
        if (report_->Refused())
            return EndUnsent(ExitStatus::Refused,
                             check::VerdictLine(*report_) + "\n--no-check sends the file anyway.",
                             "check-refused");
    }
    if (options_.checkOnly) {
        // With --json the findings reach the user through the summary that Finish writes, and
        // plain text on the same stream would break it. Without it a report is needed here, so
        // checkOnly must not be combined with a mode that makes none.
        if (!options_.json)
            out_.Write(Joined(check::SummaryLines(*report_)) + check::VerdictLine(*report_) + "\n");
        return Finish(ExitStatus::Success);
    }
    // JobFor copies this into the job, so it has to be set before either way of sending begins.
    checked_ = inspection.stamp;
    if (options_.station) return RunAsStation(source.Bytes(), inspection.streamBytes);
    return SendAll(source.Bytes(), inspection.streamBytes);
}

void Run::ShowFindings(const check::CheckReport& report) {
    std::string text;
    if (options_.verbosity >= Verbosity::Normal) {
        text = Joined(check::FindingLines(report));
    } else {
        // Below Normal only errors are worth a line; warnings and other findings are passed over.
        for (const check::Finding& finding : report.findings)
            if (finding.severity == check::Severity::Error)
                text += check::FindingText(report.displayName, finding) + "\n";
        // The last of the lines then says how many errors were left out.
        if (report.ErrorsNotShown() > 0) text += check::FindingLines(report).back() + "\n";
    }
    // A run that only checks is left out because WithSource writes the same summary lines to
    // standard output, and they would appear twice.
    if (options_.verbosity >= Verbosity::Verbose && !options_.checkOnly)
        text += Joined(check::SummaryLines(report));
    err_.Write(text);
}

// The job points at source and its callbacks capture this Run, so it must not outlive either of
// them.
SendJob Run::JobFor(platform::SharedSource& source, std::uint64_t streamBytes) {
    SendJob job;
    job.sourcePath = options_.source;
    job.linesName = LinesName();
    job.source = &source;
    job.checked = checked_;
    job.kind = options_.kind;
    job.streamBytes = streamBytes;
    job.settings.serial = options_.serial;
    job.pacing = options_.pacing;
    job.wait = options_.wait;
    job.settings.limits = options_.limits;
    job.retries = options_.retries;
    job.retryDelay = options_.retryDelay;
    // Left unset below Normal, so the transfers then have nothing to speak through; detail waits
    // for the Detailed level in the same way. All targets share one job, so Say can be called from
    // several threads at once.
    if (options_.verbosity >= Verbosity::Normal)
        job.say = [this](const std::string& text) { Say(text); };
    if (options_.verbosity >= Verbosity::Detailed)
        job.detail = [this](const std::string& text) { Say(text); };
    return job;
}

ExitStatus Run::SendAll(platform::SharedSource& source, std::uint64_t streamBytes) {
    const SendJob job = JobFor(source, streamBytes);
    // One entry per target: its sending thread updates it while the display reads it. Like cursor,
    // it is declared before display and so outlives it, which matters because the display's
    // destructor may still draw.
    std::deque<TargetProgress> progress(targets_.size());
    const platform::CursorControl cursor(err_.Stream());
    // Redrawn lines would move the cursor over the JSON lines written to the same terminal.
    const bool jsonBelow =
        options_.json && platform::SameTerminal(platform::StandardStream::Output, err_.Stream());
    ProgressDisplay display(err_, LinesCanBeRedrawn(cursor) && !jsonBelow, options_.verbosity,
                            targets_, progress, streamBytes);
    // The callback runs on the thread that sent the target, and several can be in it together.
    // What it reaches has to allow for that, as the display does with its mutex and Log with
    // logFailed_.
    summary_.results = SendToAll(job, targets_, progress, options_.jobs,
                                 [&](std::size_t index, const TargetResult& result) {
                                     display.Ended(index, result);
                                     Record(targets_[index], index, result);
                                 });
    // Done here and not left to the destructor, so that the last final lines stand above the
    // totals.
    display.Finish();
    ShowTotals(summary_.results);
    ExitStatus status = ExitStatus::Success;
    for (const TargetResult& result : summary_.results) status = Combine(status, result.status);
    return Finish(status);
}

ExitStatus Run::RunAsStation(platform::SharedSource& source, std::uint64_t streamBytes) {
    const SendJob job = JobFor(source, streamBytes);
    StationSettings settings;
    settings.patterns = options_.targets;
    settings.count = options_.count;
    // Only network patterns have a destination to resolve beforehand. The key is the pattern's
    // index, not a running count: if just the second of two patterns is a network one, it is
    // stored under 1 with the port of PortFor(1).
    for (std::size_t i = 0; i < options_.targets.size(); ++i) {
        if (KindOfStationPattern(options_.targets[i]) != StationPatternKind::Network) continue;
        Target device;
        device.text = options_.targets[i];
        device.destination = engine::DestinationResolver::Resolve(device.text);
        device.port = options_.PortFor(i);
        settings.networkTargets.emplace(i, device);
    }
    const platform::CursorControl cursor(err_.Stream());
    StationDisplay display(err_, LinesCanBeRedrawn(cursor), options_.verbosity);
    std::string patterns;
    for (const std::string& pattern : options_.targets)
        patterns += (patterns.empty() ? "" : ", ") + pattern;
    display.Waiting(patterns);
    // A converted input is looked at as it is on disk, not as the S-records made of it.
    SourceRecheck sourceCheck(options_.source,
                              facts_.input ? facts_.input->sha256 : summary_.sha256.value_or(""));
    const StationOutcome outcome = RunStation(
        job, settings,
        [&](const StationDevice& device, const Target& target, const TargetResult& result) {
            display.Board(device, result);
            // The index is that of the pattern, so boards found through the same pattern have the
            // same index in their records.
            Record(target, device.pattern, result);
        },
        [&](const StationDevice& device) { display.Gone(device); },
        [&] { return sourceCheck.Changed(); });
    display.Finish();
    summary_.results = outcome.results;
    ExitStatus status = ExitStatus::Success;
    for (const TargetResult& result : summary_.results) status = Combine(status, result.status);
    // A text here means that the station stopped because its source changed. That counts against
    // the run even when each board before it succeeded.
    if (!outcome.stopped.empty()) {
        Say(outcome.stopped);
        summary_.error = outcome.stopped;
        summary_.errorKind = "changed-source";
        status = Combine(status, ExitStatus::TargetFailed);
    }
    // Written for any number of boards, unlike ShowTotals: three boards with one failure give
    // "station: 3 boards, 2 done, 1 failed", and none at all give "station: 0 boards, 0 done, 0
    // failed".
    if (options_.verbosity >= Verbosity::Normal) {
        std::size_t done = 0;
        for (const TargetResult& result : summary_.results) done += result.Succeeded() ? 1 : 0;
        err_.Write("station: " + Plural(summary_.results.size(), "board") + ", " +
                   std::to_string(done) + " done, " +
                   std::to_string(summary_.results.size() - done) + " failed\n");
    }
    // Ctrl-C is how a station without --count ends: by itself it fails nothing.
    stationEnded_ = true;
    return Finish(status);
}

void Run::Record(const Target& target, std::size_t index, const TargetResult& result) {
    if (options_.json) {
        // The line is built completely before the single write, as other targets may be ending at
        // the same moment.
        nlohmann::json record = TargetObject(target, options_.kind, result);
        AddRunFields(record, run_, index);
        out_.WriteExact(JsonLine(record));
    }
    Log(target, index, result);
}

void Run::ShowTotals(const std::vector<TargetResult>& results) {
    // With a single target the totals would only repeat its final line.
    if (results.size() < 2 || options_.verbosity <= Verbosity::Quiet) return;
    std::size_t done = 0;
    for (const TargetResult& result : results) done += result.Succeeded() ? 1 : 0;
    // Failures are named only when there are some: three targets give "3 targets: 3 done", or "3
    // targets: 2 done, 1 failed".
    std::string text = Plural(results.size(), "target") + ": " + std::to_string(done) + " done";
    if (done < results.size()) text += ", " + std::to_string(results.size() - done) + " failed";
    err_.Write(text + "\n");
}

void Run::Log(const Target& target, std::size_t index, const TargetResult& result) {
    if (!log_ && !publisher_) return;
    // A copy per record, because each needs its own time and other threads may be reading facts_.
    LogFacts facts = facts_;
    facts.time = UtcTimestamp(std::chrono::system_clock::now());
    nlohmann::json record = LogObject(facts, target, result);
    AddRunFields(record, run_, index);
    const std::string line = JsonLine(record);
    // Publishing comes first, so a log that cannot be written does not hold the record back. The
    // last character, the line end that the log needs, is cut off for the broker.
    if (publisher_) publisher_->Publish(line.substr(0, line.size() - 1));
    if (!log_) return;
    try {
        log_->Append(line);
    } catch (const platform::FileError& error) {
        // exchange returns the earlier value, so only the first failure is told, even if two
        // threads fail together. Later records are still tried, and Finish makes the flag count in
        // the status.
        if (!logFailed_.exchange(true)) Say("The log could not be written: " + error.Description());
    }
}

ExitStatus Run::EndUnsent(ExitStatus status, const std::string& why, const char* kind) {
    Say(why);
    // Left out when the run was not meant to send, where it would say nothing new.
    if (!targets_.empty() && !options_.checkOnly && !options_.convertOnly)
        err_.Write("Nothing was sent.\n");
    summary_.error = why;
    summary_.errorKind = kind;
    TargetResult unsent;
    unsent.status = status;
    unsent.error = why;
    unsent.errorKind = summary_.errorKind;
    // Uses Log and not Record: with --json the unsent targets appear in the summary's results
    // alone, without a line each.
    for (std::size_t index = 0; index < targets_.size(); ++index) {
        summary_.results.push_back(unsent);
        Log(targets_[index], index, unsent);
    }
    return Finish(status);
}

void Run::FinishPublishing() {
    if (!publisher_) return;
    const std::size_t unpublished = publisher_->Finish(options_.publishWait);
    // Set for 0 as well; without a publisher the summary's field is left untouched.
    summary_.unpublished = unpublished;
    if (unpublished > 0)
        Say(Plural(unpublished, "record") + " could not be published to " +
            options_.publish->Shown() + "; the broker did not take " +
            (unpublished == 1 ? "it" : "them") + " in time.");
}

// The order matters. Publishing ends first, because its count belongs in the summary; interruption
// and log failure are merged next, because the summary carries the status. Records that stayed
// unpublished are told to the user but do not change the status here.
ExitStatus Run::Finish(ExitStatus status) {
    FinishPublishing();
    // stationEnded_ is set only once a station has run its course, so an interruption during its
    // check or conversion still counts.
    if (platform::InterruptionWatch::Requested() && !stationEnded_)
        status = Combine(status, ExitStatus::Interrupted);
    if (logFailed_) status = Combine(status, ExitStatus::TargetFailed);
    if (options_.json) {
        summary_.status = status;
        summary_.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        nlohmann::json record = SummaryObject(summary_);
        AddRunFields(record, run_);
        out_.WriteExact(JsonLine(record));
    }
    // Can only be asked once the summary is written, as that write may be the one that fails. The
    // exit status then shows the failure, which the JSON record cannot.
    if (out_.Failed()) {
        Say("Standard output could not be written.");
        status = Combine(status, ExitStatus::TargetFailed);
    }
    return status;
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, StandardDefaultsFiles());
    // Without options the parser has already decided the outcome: its two texts and its exit code
    // are passed on unchanged.
    if (!parsed.options) {
        OutputChannel(platform::StandardStream::Output).Write(parsed.standardOutput);
        OutputChannel(platform::StandardStream::Error).Write(parsed.standardError);
        return parsed.exitCode;
    }
    // Answered before the sockets are set up, so a listing does not depend on them.
    if (parsed.options->list) return ListPorts(parsed.options->json);
    if (!platform::InitSockets()) {
        OutputChannel(platform::StandardStream::Error)
            .Write(std::string(kPrefix) + platform::SocketsInitFailureText() + "\n");
        return Code(ExitStatus::TargetFailed);
    }
    // Declared outside the try block so that it outlives the Run, whose Finish asks it whether an
    // interruption was requested.
    const platform::InterruptionWatch interruptions;
    try {
        return Code(Run(*parsed.options).Execute());
    } catch (const std::exception& error) {
        // Only a failure of the program itself gets here, such as memory running out.
        OutputChannel(platform::StandardStream::Error)
            .Write(std::string(kPrefix) + FailureText(error) + "\n");
        return Code(ExitStatus::TargetFailed);
    }
}

}  // namespace sender
