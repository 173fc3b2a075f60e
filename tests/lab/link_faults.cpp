// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/link_faults.h"

#include <cmath>

#include "lab/child_process.h"
#include "lab/lab_error.h"

namespace lab {

namespace {

// Loss is drawn per packet in steps of a hundredth of a percent.
constexpr int kLossScale = 10'000;

std::string LossRule(const char* direction, double lossPercent) {
    if (lossPercent <= 0) return "";
    const long threshold = std::lround(lossPercent * kLossScale / 100.0);
    return std::string("    ") + direction + " \"eth0\" numgen random mod " +
           std::to_string(kLossScale) + " < " + std::to_string(threshold) + " drop\n";
}

}  // namespace

std::string NftScript(const LinkFaults& faults) {
    // The table is made first so that deleting it never fails, all in one transaction.
    std::string script = "table inet lab\ndelete table inet lab\ntable inet lab {\n";
    if (faults.cutAfterBytes) {
        script += "  quota cut { over " + std::to_string(*faults.cutAfterBytes) + " bytes }\n";
        script += "  set cutOff { type ipv4_addr; flags dynamic; }\n";
    }
    script += "  chain input {\n    type filter hook input priority 0; policy accept;\n";
    script += LossRule("iifname", faults.lossPercent);
    if (faults.partitioned) script += "    iifname \"eth0\" drop\n";
    if (faults.cutAfterBytes) {
        script += "    iifname \"eth0\" ip saddr @cutOff drop\n";
        // Packets longer than 52 bytes carry data: 20 of IP, 32 of TCP with timestamps.
        // Connection requests pass, so that the cut can come right after the handshake.
        script +=
            "    iifname \"eth0\" tcp flags & syn == 0 ip length > 52 quota name \"cut\" "
            "add @cutOff { ip saddr } drop\n";
    }
    script += "  }\n  chain output {\n    type filter hook output priority 0; policy accept;\n";
    script += LossRule("oifname", faults.lossPercent);
    if (faults.partitioned) script += "    oifname \"eth0\" drop\n";
    if (faults.cutAfterBytes) script += "    oifname \"eth0\" ip daddr @cutOff drop\n";
    script += "  }\n}\n";
    return script;
}

void ApplyLinkFaults(const NetworkNamespace& ns, const LinkFaults& faults) {
    Launch launch;
    launch.argv = {"nft", "-f", "-"};
    launch.networkNamespace = ns.fd.Get();
    const std::string script = NftScript(faults);
    const CommandResult result = RunCommand(launch, std::chrono::milliseconds(10'000), script);
    if (!result.Succeeded())
        throw LabError("nft in " + ns.name + " " + result.Ending() + ": " + result.errors + "\n" +
                       script);
}

}  // namespace lab
