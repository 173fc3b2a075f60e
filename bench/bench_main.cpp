// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the program against the one-write-per-line floor on every kind of destination,
// its scaling and its memory, and prints one table. With --tiny the sizes are small and no
// target counts, so that the test suite keeps the benchmark building and working.
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_source.h"
#include "bench/check_speed.h"
#include "bench/child_run.h"
#include "bench/cli_benches.h"
#include "bench/destination_benches.h"
#include "bench/dialog_bench.h"
#include "bench/lab_benches.h"
#include "bench/line_rate_cpu.h"
#include "bench/memory_probe.h"
#include "bench/pacing_benches.h"
#include "bench/result_table.h"
#include "bench/source_generator.h"
#include "bench/targets.h"
#include "support/temp_dir.h"

namespace {

using bench::BenchSource;
using bench::PairedTiming;
using bench::ResultTable;
using bench::SourceGenerator;

using bench::kMemoryAllowanceMiB;
using bench::kMinimumRatio;

constexpr std::uint64_t kMiB = 1 << 20;

// Small enough that one send over a 20 ms round trip is a matter of round trips, not of
// throughput, also for the lab's own links and devices on a machine of two cores.
constexpr std::uint64_t kLabFanoutBytes = 16 * 1024;

struct Sizes {
    std::uint64_t small, medium, large;  // medium and large one to eight, for scaling
    std::uint64_t memoryLines, memoryLine;
};

struct Options {
    bool tiny = false;
    int repeats = 7;
    std::string probe;
    std::set<std::string> only;  // empty: everything

    bool Wants(const std::string& part) const { return only.empty() || only.count(part) > 0; }
};

Sizes SizesFor(bool tiny) {
    if (tiny) return {16 * 1024, 128 * 1024, 1 * kMiB, 4 * kMiB, 1 * kMiB};
    return {1 * kMiB, 16 * kMiB, 128 * kMiB, 1024 * kMiB, 256 * kMiB};
}

std::string SizeLabel(std::uint64_t bytes) {
    if (bytes >= kMiB) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes / 1024) + " KiB";
}

std::string NameLabel(std::uint64_t bytes) {
    std::string label = SizeLabel(bytes);
    label.erase(label.find(' '), 1);
    return label;
}

std::string SiblingProgram(const char* name) {
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return name;
    return (std::filesystem::path(std::string(self, static_cast<std::size_t>(length)))
                .parent_path() /
            name)
        .string();
}

Options Parse(int argc, char** argv) {
    Options options;
    options.probe = SiblingProgram("brindlecast_memory_probe");
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--tiny") {
            options.tiny = true;
        } else if (argument == "--repeats" && hasValue) {
            options.repeats = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--probe" && hasValue) {
            options.probe = argv[++i];
        } else if (argument == "--only" && hasValue) {
            std::istringstream parts(argv[++i]);
            for (std::string part; std::getline(parts, part, ',');) options.only.insert(part);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--tiny] [--repeats N] [--probe PATH] "
                         "[--only network,serial,file,memory,dialog,lab,cli,pacing,wait]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return options;
}

// Runs that take seconds each vary less, so fewer pairs give as steady a median.
int LongRunRepeats(const Options& options) { return std::max(1, (options.repeats + 1) / 2); }

// Runs that take milliseconds vary most, from the scheduler alone, and cost little: three
// times the pairs.
int ShortRunRepeats(const Options& options) { return 3 * options.repeats; }

int RepeatsFor(const Options& options, std::uint64_t bytes) {
    if (bytes >= 64 * kMiB) return LongRunRepeats(options);
    return bytes <= 4 * kMiB ? ShortRunRepeats(options) : options.repeats;
}

// A long run prints nothing else until its table, so it says what it is doing meanwhile.
void Announce(const std::string& what) { std::fprintf(stderr, "measuring %s\n", what.c_str()); }

BenchSource SRecordSource(const testing_support::TempDir& dir, std::uint64_t bytes) {
    const std::string path = dir.File("flash-" + NameLabel(bytes) + ".hex");
    SourceGenerator::WriteSRecords(path, bytes);
    return {SizeLabel(bytes), NameLabel(bytes), path,
            bench::FramedStream::FromFile(path, engine::FileKind::Flash)};
}

BenchSource AlteraSource(const testing_support::TempDir& dir, std::uint64_t bytes) {
    const std::string path = dir.File("config-" + NameLabel(bytes) + ".ttf");
    SourceGenerator::WriteAlteraTable(path, bytes);
    return {SizeLabel(bytes), NameLabel(bytes), path,
            bench::FramedStream::FromFile(path, engine::FileKind::Altera)};
}

// timing has the program first and the floor second.
void AddRatioRow(ResultTable& table, const std::string& name, const std::string& what,
                 const BenchSource& source, const PairedTiming& timing) {
    table.AddRatio(
        name + "_" + source.name, what, source.label, source.FramedMiB() / timing.firstSeconds,
        source.FramedMiB() / timing.secondSeconds, timing.secondOverFirst, kMinimumRatio);
}

// The Flash sources of every size to one destination.
void BenchDestination(ResultTable& table, const Options& options, const std::string& name,
                      const std::string& what, const std::vector<BenchSource>& flash,
                      const std::function<PairedTiming(const BenchSource&, int)>& time) {
    for (const BenchSource& source : flash) {
        Announce(what + ", " + source.label);
        AddRatioRow(table, name, what, source,
                    time(source, RepeatsFor(options, source.framed.Bytes().size())));
    }
}

void BenchNetwork(ResultTable& table, const Options& options, const std::vector<BenchSource>& flash,
                  const BenchSource& altera) {
    BenchDestination(table, options, "network", "network", flash, bench::TimeNetwork);
    Announce("network, Altera table");
    AddRatioRow(table, "network_altera", "network, Altera table", altera,
                bench::TimeNetwork(altera, options.repeats));
    const BenchSource& medium = flash[1];
    const BenchSource& large = flash[2];
    Announce("network scaling");
    table.AddRange(
        "scaling_network", "network, time " + large.label + " / " + medium.label,
        bench::TimeNetworkScaling(medium, large, LongRunRepeats(options)).secondOverFirst,
        bench::kScalingLow, bench::kScalingHigh);
    table.AddContext("network, 256 KiB blocks (context)", medium.label,
                     medium.FramedMiB() / bench::TimeNetworkInBlocks(medium, options.repeats));
}

// Over a 50 ms round trip to a device in the lab, where sends mostly wait on the link: the
// per-line writes must cost next to nothing there. The link's own timing varies from run to
// run, so it gets the full number of pairs.
void BenchLab(ResultTable& table, const Options& options, const BenchSource& source) {
    Announce("the lab, 50 ms round trip, " + source.label);
    const bench::LabRoundTripTimings timings = bench::TimeLabRoundTrip50(source, options.repeats);
    const PairedTiming& timing = timings.programAgainstBulk;
    table.AddRatio("network_rtt50", "lab device, 50 ms round trip", source.label,
                   source.FramedMiB() / timing.firstSeconds,
                   source.FramedMiB() / timing.secondSeconds, timing.secondOverFirst,
                   kMinimumRatio);
    table.AddContext("lab device, 50 ms, per write (context)", source.label,
                     source.FramedMiB() / timings.perWriteSeconds);
}

// brindlecast-send to many lab devices at once, each behind a slow link: the sends wait on
// their links, so they must overlap. Each figure is one device's throughput, alone (the
// baseline) and among all of them.
void BenchLabFanout(ResultTable& table, const Options& options, const BenchSource& source) {
    const std::string devices = std::to_string(bench::kLabFanoutDevices);
    Announce("the lab, " + devices + " devices at once, 20 ms round trip each, " + source.label);
    const PairedTiming timing =
        bench::TimeLabFanout(BRINDLECAST_SEND_PROGRAM, source, options.repeats);
    table.AddRatio("fanout_" + devices + "_rtt20",
                   "brindlecast-send, " + devices + " lab devices, 20 ms", source.label,
                   source.FramedMiB() / timing.firstSeconds,
                   source.FramedMiB() / timing.secondSeconds, timing.secondOverFirst,
                   bench::kLabFanoutMinimumRatio);
}

// The growth of a transfer of source to /dev/null, measured in a child process; the source
// goes again afterwards, since it may be large.
void AddMemoryRow(ResultTable& table, const Options& options, const std::string& source,
                  const std::string& name, const std::string& what, double limitMiB) {
    const bench::TransferMemory memory =
        bench::MeasureTransferMemory(options.probe, "/dev/null:", source);
    std::filesystem::remove(source);
    table.AddMemory(name, what, memory.GrowthMiB(), limitMiB);
}

void BenchMemory(ResultTable& table, const Options& options, const Sizes& sizes,
                 const testing_support::TempDir& dir) {
    const std::string lines = dir.File("memory-lines.hex");
    SourceGenerator::WriteSRecords(lines, sizes.memoryLines);
    AddMemoryRow(table, options, lines, "lines_" + NameLabel(sizes.memoryLines),
                 "peak growth, " + SizeLabel(sizes.memoryLines) + " of 80-byte lines",
                 kMemoryAllowanceMiB);

    const std::string line = dir.File("memory-line.hex");
    SourceGenerator::WriteSingleLine(line, sizes.memoryLine);
    const double lineMiB = static_cast<double>(sizes.memoryLine) / kMiB;
    AddMemoryRow(table, options, line, "single_line_" + NameLabel(sizes.memoryLine),
                 "peak growth, one line of " + SizeLabel(sizes.memoryLine),
                 2 * lineMiB + kMemoryAllowanceMiB);
}

// A size in whole GiB where it is one, such as "1GiB", for a figure's name.
std::string GiBNameLabel(std::uint64_t bytes) {
    constexpr std::uint64_t kGiB = kMiB << 10;
    return bytes % kGiB == 0 ? std::to_string(bytes / kGiB) + "GiB" : NameLabel(bytes);
}

// brindlecast-send --check-only on one processor over a file of bytes, written for it and
// removed afterwards, since it is large.
void BenchCheckOnOneCore(ResultTable& table, const Options& options,
                         const bench::CliPrograms& programs, const testing_support::TempDir& dir,
                         std::uint64_t bytes) {
    const std::string path = dir.File("check-" + NameLabel(bytes) + ".hex");
    SourceGenerator::WriteSRecords(path, bytes);
    Announce("brindlecast-send --check-only on one processor, " + SizeLabel(bytes));
    const double seconds = bench::TimeCheckOnlyOnOneCore(programs, path, LongRunRepeats(options));
    const double fileMiB = static_cast<double>(std::filesystem::file_size(path)) / kMiB;
    std::filesystem::remove(path);
    table.AddThroughput("check_one_core_" + GiBNameLabel(bytes) + "_MiBps",
                        "brindlecast-send --check-only, one processor", SizeLabel(bytes),
                        fileMiB / seconds, bench::kMinimumCheckOneCoreMiBps);
}

// brindlecast-send as a whole process: against the dialog's procedure in a process of its
// own, the cost of its check, eight targets at once, its check against srec_info's, and its
// check alone on one processor over wholeBytes.
void BenchCli(ResultTable& table, const Options& options, const BenchSource& source,
              const BenchSource& large, const testing_support::TempDir& dir,
              std::uint64_t wholeBytes) {
    const bench::CliPrograms programs{BRINDLECAST_SEND_PROGRAM,
                                      SiblingProgram("brindlecast_procedure_send")};
    const double mib = source.FramedMiB();
    Announce("brindlecast-send, network, " + source.label);
    // Two processes started per pair make this figure the noisiest: twice the pairs.
    const PairedTiming cli = bench::TimeCliNetwork(programs, source, 2 * options.repeats);
    table.AddRatio("cli_network_" + source.name, "brindlecast-send (process), network",
                   source.label, mib / cli.firstSeconds, mib / cli.secondSeconds,
                   cli.secondOverFirst, bench::kCliMinimumRatio);

    Announce("brindlecast-send, the check's cost, " + source.label);
    const PairedTiming cost = bench::TimeCheckCost(programs, source, options.repeats);
    table.AddRatio("check_cost_network_" + source.name, "brindlecast-send, checked / --no-check",
                   source.label, mib / cost.firstSeconds, mib / cost.secondSeconds,
                   cost.secondOverFirst, bench::kCheckCostMinimumRatio);

    const int targets = bench::kFanoutTargets;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double usable = std::clamp(static_cast<double>(cores / 2), 1.0, double(targets));
    Announce("brindlecast-send, " + std::to_string(targets) + " targets at once");
    const PairedTiming fanout =
        bench::TimeFanout(programs, source, targets, LongRunRepeats(options));
    table.AddRatio("fanout_" + std::to_string(targets),
                   "brindlecast-send, " + std::to_string(targets) + " receivers at once (" +
                       std::to_string(cores) + " cores)",
                   source.label, targets * mib / fanout.secondSeconds, mib / fanout.firstSeconds,
                   targets / fanout.secondOverFirst / usable, bench::kFanoutMinimumRatio);

    Announce("brindlecast-send --check-only and srec_info, " + large.label);
    const double fileMiB = static_cast<double>(std::filesystem::file_size(large.path)) / kMiB;
    const PairedTiming check = bench::TimeCheckOnly(programs, large, LongRunRepeats(options));
    table.AddRatio("check_vs_srec_info_" + large.name,
                   "brindlecast-send --check-only, srec_info as baseline", large.label,
                   fileMiB / check.firstSeconds, fileMiB / check.secondSeconds,
                   check.secondOverFirst, bench::kMinimumCheckVsSrecInfo);
    BenchCheckOnOneCore(table, options, programs, dir, wholeBytes);
}

// Slow devices through brindlecast-send: a paced send's time against the delays it asked
// for, and the handshake against a loop doing one send and one blocking read a record.
void BenchPacing(ResultTable& table, const Options& options, const testing_support::TempDir& dir) {
    const int lines = options.tiny ? 50 : 500;
    const BenchSource paced = SRecordSource(dir, lines * SourceGenerator::kRecordLineBytes);
    Announce("brindlecast-send --line-delay 2, " + std::to_string(lines) + " lines to a pty");
    const bench::PacedTiming timing =
        bench::TimePacedLines(BRINDLECAST_SEND_PROGRAM, paced, 2, options.repeats);
    table.AddRange("paced_lines",
                   "--line-delay 2, " + std::to_string(lines) + " lines: (delays + unpaced) / time",
                   (timing.delaySeconds + timing.unpacedSeconds) / timing.pacedSeconds,
                   bench::kMinimumPacingRatio, 1.5);

    const int lineRecords = options.tiny ? 100 : 2000;
    const BenchSource atLineRate =
        SRecordSource(dir, lineRecords * SourceGenerator::kRecordLineBytes);
    Announce("brindlecast-send and a write-per-line loop to a pty read at 115200 baud, " +
             std::to_string(lineRecords) + " lines");
    const bench::LineRateCpu cpu =
        bench::CpuLineRate(BRINDLECAST_SEND_PROGRAM, SiblingProgram("brindlecast_line_floor"),
                           atLineRate, options.tiny ? 1 : 3);
    // As throughputs, MiB per CPU second.
    table.AddRatio("cpu_line_rate",
                   "CPU at 115200 baud to a pty, MiB per CPU second: write-per-line loop / "
                   "brindlecast-send",
                   atLineRate.label, atLineRate.FramedMiB() / cpu.programSeconds,
                   atLineRate.FramedMiB() / cpu.floorSeconds, cpu.floorOverProgram,
                   bench::kMinimumLineRateCpuRatio);

    const int answered = options.tiny ? 200 : 2000;
    const BenchSource handshake = SRecordSource(dir, answered * SourceGenerator::kRecordLineBytes);
    Announce("brindlecast-send --expect OK, " + std::to_string(answered) + " lines");
    const PairedTiming roundTrip = bench::TimeExpectRoundTrip(
        BRINDLECAST_SEND_PROGRAM, SiblingProgram("brindlecast_handshake_floor"), handshake,
        options.repeats);
    const double mib = handshake.FramedMiB();
    table.AddRatio("expect_roundtrip", "--expect OK, " + std::to_string(answered) + " lines",
                   handshake.label, mib / roundTrip.firstSeconds, mib / roundTrip.secondSeconds,
                   roundTrip.secondOverFirst, bench::kMinimumRatio);
}

// What --wait costs while nothing happens: the CPU seconds of a wait for a device that never
// appears, which runs to its end and fails its target, less those of the same run with no
// wait, which are the program's start and end.
void BenchWaiting(ResultTable& table, const Options& options, const testing_support::TempDir& dir) {
    const int seconds = options.tiny ? 1 : 30;
    const std::string source = dir.File("waiting.hex");
    SourceGenerator::WriteSRecords(source, 1024);
    const auto cpuOfWait = [&](int wait) {
        return bench::RunChildForCpu({BRINDLECAST_SEND_PROGRAM, "--wait", std::to_string(wait),
                                      source, dir.File("never/appears") + ":"},
                                     std::chrono::seconds(wait + 30), 1);
    };
    Announce("brindlecast-send --wait " + std::to_string(seconds) +
             " for a device that never comes");
    const double waiting = cpuOfWait(seconds) - cpuOfWait(0);
    table.AddRange("cpu_waiting",
                   "CPU seconds of --wait " + std::to_string(seconds) + " with nothing happening",
                   std::max(0.0, waiting), 0, bench::kMaximumWaitingCpuSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    const Sizes sizes = SizesFor(options.tiny);
    ResultTable table(!options.tiny);
    try {
        testing_support::TempDir dir;
        std::fprintf(stderr, "generating sources in %s\n", dir.Path().c_str());
        const std::vector<BenchSource> flash = {SRecordSource(dir, sizes.small),
                                                SRecordSource(dir, sizes.medium),
                                                SRecordSource(dir, sizes.large)};
        const BenchSource altera = AlteraSource(dir, sizes.medium);
        if (options.Wants("network")) BenchNetwork(table, options, flash, altera);
        if (options.Wants("serial"))
            BenchDestination(table, options, "serial", "serial line (pty)", flash,
                             bench::TimeSerial);
        if (options.Wants("file")) {
            const std::string device = dir.File("device.bin");
            BenchDestination(table, options, "file", "regular file", flash,
                             [&](const BenchSource& source, int repeats) {
                                 return bench::TimeRegularFile(source, device, repeats);
                             });
        }
        if (options.Wants("memory")) {
            Announce("memory");
            BenchMemory(table, options, sizes, dir);
        }
        if (options.Wants("cli"))
            BenchCli(table, options, flash[1], flash[2], dir, sizes.memoryLines);
        if (options.Wants("dialog")) {
            Announce("the dialog");
            bench::BenchDialog(table, flash[1], LongRunRepeats(options));
        }
        if (options.Wants("lab")) {
            BenchLab(table, options, flash[1]);
            BenchLabFanout(table, options, SRecordSource(dir, kLabFanoutBytes));
        }
        if (options.Wants("pacing")) BenchPacing(table, options, dir);
        if (options.Wants("wait")) BenchWaiting(table, options, dir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    table.Print(stdout);
    if (table.MissedCount() > 0) {
        std::printf("\n%d target(s) missed\n", table.MissedCount());
        return 3;
    }
    return 0;
}
