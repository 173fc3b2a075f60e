// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/cli_benches.h"

#include <chrono>
#include <memory>
#include <vector>

#include "bench/byte_counting_receiver.h"
#include "bench/child_run.h"
#include "bench/one_core.h"
#include "bench/transfer_check.h"

namespace bench {

namespace {

// Times whole processes that send a source file to receivers inside this process, or that only
// check the file. Each paired benchmark gives TimePaired the two commands to compare and, where
// data is sent, a third step that tells the receivers which stream to expect. A sending run first
// waits for its child to exit with status 0 and then for each receiver's delivery, so a run counts
// only if both succeed.
constexpr std::chrono::milliseconds kRunBound{120'000};
// Passed afresh for each receiver in turn, so it limits one wait and not the waits of a run
// together.
constexpr std::chrono::milliseconds kArrivalBound{60'000};

// Receivers that live as long as the benchmark, and the ones a run sends to.
using Receivers = std::vector<std::unique_ptr<ByteCountingReceiver>>;
using Targets = std::vector<ByteCountingReceiver*>;

// Each receiver is allocated on its own, so the plain pointers in Targets stay valid when the
// vector grows or is moved.
Receivers MakeReceivers(int count) {
    Receivers receivers;
    for (int i = 0; i < count; ++i) receivers.push_back(std::make_unique<ByteCountingReceiver>());
    return receivers;
}

// The result only borrows: the Receivers it was made from must outlive it, which is why callers
// keep both as locals.
Targets AllOf(const Receivers& receivers) {
    Targets targets;
    for (const auto& receiver : receivers) targets.push_back(receiver.get());
    return targets;
}

void ExpectStream(const Targets& receivers, const BenchSource& source) {
    for (ByteCountingReceiver* receiver : receivers) receiver->Expect(source.framed.Bytes());
}

void RequireEveryDelivery(const Targets& receivers, const std::string& who) {
    for (ByteCountingReceiver* receiver : receivers)
        RequireDelivered(receiver->WaitForDelivery(kArrivalBound), who);
}

// brindlecast-send from source to every receiver at once, each on its own port.
void RunSend(const CliPrograms& programs, const BenchSource& source, const Targets& receivers,
             const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {programs.send, "-q"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string ports;
    for (ByteCountingReceiver* receiver : receivers)
        ports += (ports.empty() ? "" : ",") + std::to_string(receiver->Port());
    argv.insert(argv.end(), {"--port", ports, source.path});
    for (std::size_t i = 0; i < receivers.size(); ++i) argv.push_back("127.0.0.1");
    RunChild(argv, kRunBound);
    RequireEveryDelivery(receivers, "brindlecast-send");
}

}  // namespace

PairedTiming TimeCliNetwork(const CliPrograms& programs, const BenchSource& source, int repeats) {
    const Receivers owned = MakeReceivers(1);
    const Targets receiver = AllOf(owned);
    // Both programs send to the same receiver, so the receiving end is the same for the two sides.
    return TimePaired(
        repeats, [&] { RunSend(programs, source, receiver); },
        [&] {
            RunChild(
                {programs.procedure, "127.0.0.1", source.path, std::to_string(receiver[0]->Port())},
                kRunBound);
            RequireEveryDelivery(receiver, "the procedure's program");
        },
        [&] { ExpectStream(receiver, source); });
}

PairedTiming TimeCheckCost(const CliPrograms& programs, const BenchSource& source, int repeats) {
    const Receivers owned = MakeReceivers(1);
    const Targets receiver = AllOf(owned);
    // The two sides differ in nothing but the --no-check option.
    return TimePaired(
        repeats, [&] { RunSend(programs, source, receiver); },
        [&] { RunSend(programs, source, receiver, {"--no-check"}); },
        [&] { ExpectStream(receiver, source); });
}

PairedTiming TimeFanout(const CliPrograms& programs, const BenchSource& source, int targets,
                        int repeats) {
    const Receivers owned = MakeReceivers(targets);
    const Targets all = AllOf(owned);
    // The single target is also the first of the full set. This needs targets to be at least 1, as
    // front() has no meaning on an empty vector. The expected stream is set on all receivers,
    // including those the single run leaves idle.
    const Targets first = {all.front()};
    // Side by side on every processor: how the targets share the machine is what is measured.
    return TimePaired(
        repeats, [&] { RunSend(programs, source, first); }, [&] { RunSend(programs, source, all); },
        [&] { ExpectStream(all, source); }, Measure::kWallTime);
}

PairedTiming TimeCheckOnly(const CliPrograms& programs, const BenchSource& source, int repeats) {
    // Nothing is sent here, so the exit status 0 that RunChild demands is the only check of a run;
    // srec_info is looked up on PATH.
    return TimePaired(
        repeats,
        [&] {
            RunChild({programs.send, "--check-only", source.path}, kRunBound);
        },
        [&] {
            RunChild({"srec_info", source.path}, kRunBound);
        });
}

double TimeCheckOnlyOnOneCore(const CliPrograms& programs, const std::string& path, int repeats) {
    // Must stay a named local: a temporary would be destroyed before TimeMedian starts its first
    // child.
    const OneCore pinned;
    return TimeMedian(repeats, [&] { RunChild({programs.send, "--check-only", path}, kRunBound); });
}

}  // namespace bench
