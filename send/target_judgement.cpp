// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/target_judgement.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/device_names.h"
#include "platform/file_error.h"
#include "platform/not_a_serial_line.h"
#include "platform/target_nature.h"
#include "platform/usb_target.h"

namespace sender {

namespace {

// Gives each target an identity string and looks these up in a map, in the order given, so that
// two names of one target meet at one key. The first problem found is returned as text. Output
// files get an empty identity and are passed over.
std::string Lowered(std::string text) {
    // The unsigned char parameter keeps bytes above 127 from reaching std::tolower as negative
    // values, for which it is undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A USB identity names the port it is plugged into now, when it is.
std::string LocalPathOf(const Target& target) {
    if (!target.usb) return platform::DevicePathFor(target.destination.text);
    try {
        return platform::ResolveUsbTargetPath(target.text);
    } catch (const platform::FileError&) {
        // An empty path makes Judge fall back to the identity text itself, so an unresolved target
        // given twice is still caught.
        return {};
    }
}

struct Judged {
    std::string identity;  // the same for every name of one target
    platform::TargetNature::Kind kind = platform::TargetNature::Kind::Unknown;
    std::string path;
};

Judged Judge(const Target& target) {
    Judged judged;
    if (target.kind == Target::Kind::OutputFile) return judged;
    if (target.destination.kind == engine::Destination::Kind::NetworkHost) {
        // The port is part of the identity: "Printer" at port 9100 becomes "host printer 9100",
        // and the same host at another port is a different target.
        judged.identity =
            "host " + Lowered(target.destination.text) + " " + std::to_string(target.port);
        return judged;
    }
    judged.path = LocalPathOf(target);
    if (judged.path.empty()) {
        judged.identity = "usb " + Lowered(target.text);
        return judged;
    }
    const platform::TargetNature nature = platform::NatureOf(judged.path);
    judged.kind = nature.kind;
    judged.identity = nature.identity.empty() ? "path " + judged.path : nature.identity;
    return judged;
}

bool AsksOfALine(const Options& options) {
    return !options.serial.Empty() || options.pacing.ReadsAnswers();
}

std::string Twice(const Target& first, const Target& again) {
    const std::string named = first.text == again.text
                                  ? "\"" + again.DisplayName() + "\" is given twice"
                                  : "\"" + first.DisplayName() + "\" and \"" + again.DisplayName() +
                                        "\" are the same target";
    return named + ": each target is sent to once in a run; give it once.";
}

}  // namespace

std::optional<std::string> TargetsProblem(const std::vector<Target>& targets,
                                          const Options& options) {
    std::map<std::string, const Target*> seen;
    for (const Target& target : targets) {
        const Judged judged = Judge(target);
        if (judged.identity.empty()) continue;
        // When the key is taken, emplace leaves the map unchanged and earlier points at the target
        // seen before, which the message names first.
        const auto [earlier, first] = seen.emplace(judged.identity, &target);
        if (!first) return Twice(*earlier->second, target);
        // Network hosts and unresolved USB targets keep the kind Unknown, so they pass here.
        if (AsksOfALine(options) && judged.kind == platform::TargetNature::Kind::Other)
            return platform::NotASerialLine(judged.path).Description();
    }
    return std::nullopt;
}

}  // namespace sender
