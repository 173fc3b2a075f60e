#include "send/target.h"

#include "engine/destination_resolver.h"
#include "platform/device_names.h"
#include "platform/usb_target.h"

namespace sender {

std::string Target::Resolved() const {
    if (kind == Kind::OutputFile) return text == "-" ? "standard output" : text;
    if (usb) return text;
    if (destination.kind == engine::Destination::Kind::LocalDevice)
        return platform::DeviceNameFor(destination.text);
    return destination.text + " port " + std::to_string(port);
}

std::string Target::DisplayName() const { return text.empty() ? "\"\"" : text; }

std::vector<Target> TargetsFrom(const Options& options) {
    std::vector<Target> targets;
    // A station's targets are the devices its patterns match, as they appear.
    if (options.station) return targets;
    if (options.output) {
        Target output;
        output.kind = Target::Kind::OutputFile;
        output.text = *options.output;
        targets.push_back(output);
        return targets;
    }
    for (std::size_t i = 0; i < options.targets.size(); ++i) {
        Target target;
        target.text = options.targets[i];
        target.usb = platform::IsUsbTarget(target.text);
        target.destination =
            target.usb ? engine::Destination{engine::Destination::Kind::LocalDevice, target.text}
                       : engine::DestinationResolver::Resolve(target.text);
        target.port = options.PortFor(i);
        targets.push_back(target);
    }
    return targets;
}

}  // namespace sender
