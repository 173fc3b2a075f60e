// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/target.h"

#include <algorithm>
#include <cctype>

#include "engine/destination_resolver.h"
#include "platform/device_names.h"
#include "platform/usb_target.h"

namespace sender {

namespace {

constexpr char kNetworkScheme[] = "tcp://";

bool AllDigits(const std::string& text) {
    // all_of is true for an empty text, hence the first test. The unsigned char matters because
    // isdigit is undefined for negative values.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

TargetTextError BadNetworkTarget(const std::string& text, const std::string& why) {
    return TargetTextError("\"" + text + "\" is no network target: " + why +
                           ". Write tcp://HOST or tcp://HOST:PORT, an IPv6 address in "
                           "brackets (tcp://[fe80::1]:666).");
}

std::uint16_t PortNumber(const std::string& text, const std::string& port) {
    // The order matters: stoul throws on a text without digits and on a number too large for it,
    // so both are ruled out first. "65535" passes, "65536" and "0" do not.
    if (!AllDigits(port) || port.size() > 5 || std::stoul(port) < 1 || std::stoul(port) > 65535)
        throw BadNetworkTarget(text, "\"" + port + "\" is no port from 1 to 65535");
    return static_cast<std::uint16_t>(std::stoul(port));
}

TargetText NetworkTarget(const std::string& text) {
    const std::string rest = text.substr(sizeof kNetworkScheme - 1);
    TargetText target;
    target.form = TargetText::Form::Network;
    std::string portText;
    bool hasPort = false;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) throw BadNetworkTarget(text, "the \"[\" is not closed");
        target.name = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            throw BadNetworkTarget(text, "only :PORT may follow the address");
        hasPort = !after.empty();
        if (hasPort) portText = after.substr(1);
    } else {
        const std::size_t colon = rest.find(':');
        target.name = rest.substr(0, colon);
        if (colon != std::string::npos) {
            hasPort = true;
            portText = rest.substr(colon + 1);
            // The split is at the first colon, so "fe80::1" leaves ":1" here, and the second colon
            // gives the bare IPv6 address away.
            if (portText.find(':') != std::string::npos)
                throw BadNetworkTarget(text, "an IPv6 address goes in brackets");
        }
    }
    if (target.name.empty()) throw BadNetworkTarget(text, "it names no host");
    if (target.name.find_first_of("/?#@ ") != std::string::npos)
        throw BadNetworkTarget(text, "a host has no \"/\", \"?\", \"#\", \"@\" or space");
    if (hasPort) target.port = PortNumber(text, portText);
    // Only a bracketed address can still hold a colon here. It is refused after the syntax checks,
    // so that a malformed text gets the message about its form first.
    if (target.name.find(':') != std::string::npos)
        throw TargetTextError("\"" + text +
                              "\" is an IPv6 address: this version connects to IPv4 devices "
                              "only. Give the device's IPv4 address or a host name.");
    return target;
}

TargetTextError ColonWithoutEnd(const std::string& text) {
    return TargetTextError("\"" + text +
                           "\" holds a colon but does not end with one. For a local device or "
                           "file, end it with a colon: \"" +
                           text +
                           ":\". For a network device, write tcp://HOST:PORT (or the "
                           "host alone with --port N).");
}

std::string WithPort(const std::string& host, std::uint16_t port) {
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shown + ":" + std::to_string(port);
}

// Several targets on one host are told apart by their ports in every line.
void NamePortsWhereHostsRepeat(std::vector<Target>& targets) {
    // Both targets of such a pair are marked, as each meets the other in turn. Two targets with
    // the same host and the same port do not mark each other.
    for (Target& target : targets)
        for (const Target& other : targets)
            if (target.destination.kind == engine::Destination::Kind::NetworkHost &&
                other.destination == target.destination && other.port != target.port)
                target.namesPort = true;
}

}  // namespace

TargetText ReadTargetText(const std::string& text) {
    TargetText target;
    if (platform::IsUsbTarget(text)) {
        target.form = TargetText::Form::Usb;
        target.name = text;
        return target;
    }
    if (text.rfind(kNetworkScheme, 0) == 0) return NetworkTarget(text);
    const std::size_t colon = text.find(':');
    // back() needs a text that is not empty, which a found colon ensures. An empty text goes on to
    // the resolver.
    if (colon != std::string::npos && text.back() != ':') throw ColonWithoutEnd(text);
    const engine::Destination destination = engine::DestinationResolver::Resolve(text);
    target.form = destination.kind == engine::Destination::Kind::NetworkHost
                      ? TargetText::Form::Network
                      : TargetText::Form::Local;
    target.name = destination.text;
    return target;
}

std::string Target::Resolved() const {
    if (kind == Kind::OutputFile) return text == "-" ? "standard output" : text;
    // For a USB target the destination holds the identity, not a device path, so the text is given
    // as it stands.
    if (usb) return text;
    if (destination.kind == engine::Destination::Kind::LocalDevice)
        return platform::DeviceNameFor(destination.text);
    return destination.text + " port " + std::to_string(port);
}

std::string Target::DisplayName() const {
    if (namesPort && text.rfind(kNetworkScheme, 0) != 0) return WithPort(destination.text, port);
    return text.empty() ? "\"\"" : text;
}

std::vector<Target> TargetsFrom(const Options& options) {
    std::vector<Target> targets;
    // A station's targets are the devices its patterns match, as they appear.
    if (options.station) return targets;
    // An output file is the only target: any targets in the options are left unread.
    if (options.output) {
        Target output;
        output.kind = Target::Kind::OutputFile;
        output.text = *options.output;
        targets.push_back(output);
        return targets;
    }
    for (std::size_t i = 0; i < options.targets.size(); ++i) {
        const TargetText read = ReadTargetText(options.targets[i]);
        Target target;
        target.text = options.targets[i];
        target.usb = read.form == TargetText::Form::Usb;
        target.destination = {read.form == TargetText::Form::Network
                                  ? engine::Destination::Kind::NetworkHost
                                  : engine::Destination::Kind::LocalDevice,
                              read.name};
        if (read.port) target.port = *read.port;
        // A port in the text wins over the option, as TakesPortOption is false then. Local and USB
        // targets keep the default.
        if (read.TakesPortOption()) target.port = options.PortFor(i);
        targets.push_back(target);
    }
    // This compares final ports across all targets, so it has to follow the loop.
    NamePortsWhereHostsRepeat(targets);
    return targets;
}

}  // namespace sender
