// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/port_listing.h"

#include <string>

#include "platform/file_error.h"
#include "platform/port_list.h"
#include "platform/port_list_format.h"
#include "send/exit_status.h"
#include "send/output_channel.h"

namespace sender {

// Collects and formats the whole listing before writing any of it, so a port search that throws
// puts nothing on standard output and is told on standard error instead.
int ListPorts(bool json) {
    OutputChannel out(platform::StandardStream::Output);
    try {
        const std::vector<platform::PortInfo> ports = platform::ListPorts();
        if (json) {
            out.WriteExact(platform::FormatPortsJson(ports) + "\n");
        } else {
            std::string text;
            for (const std::string& line : platform::FormatPortLines(ports)) text += line + "\n";
            out.Write(text);
        }
    } catch (const platform::FileError& error) {
        OutputChannel(platform::StandardStream::Error)
            .Write("brindlecast-send: the ports cannot be listed: " + error.Description() + "\n");
        return Code(ExitStatus::TargetFailed);
    }
    // Asked after the last write, so that a listing which could not be written does not end as
    // Success.
    return Code(out.Failed() ? ExitStatus::TargetFailed : ExitStatus::Success);
}

}  // namespace sender
