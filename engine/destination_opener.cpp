// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/destination_opener.h"

#include "engine/local_device_stream.h"
#include "engine/network_stream.h"

namespace engine {

namespace {

// Turns a resolved destination into an open stream along one of two paths. A network host is set
// up step by step, and the first step that fails ends the attempt with a result holding the step
// and its socket code but no stream. A local device is opened in one call, whose errors pass
// through as exceptions. Callers therefore need to check stream for null and also be ready to
// catch.
OpenedDestination SocketFailure(SocketStep step, int code) {
    OpenedDestination failed;
    failed.failedStep = step;
    failed.socketError = code;
    return failed;
}

OpenedDestination OpenNetwork(const std::string& host, const TransferSettings& settings) {
    auto network =
        std::make_unique<NetworkStream>(settings.port, settings.limits, settings.readsAnswers);
    if (!network->Create()) return SocketFailure(SocketStep::Create, network->LastError());
    if (!network->SetKeepAlive())
        return SocketFailure(SocketStep::SetKeepAlive, network->LastError());
    if (!network->Connect(host)) {
        // The code and address are read while network still exists: returning destroys it, and its
        // socket with it.
        OpenedDestination failed = SocketFailure(SocketStep::Connect, network->LastError());
        failed.failedAddress = network->LastAddress();
        return failed;
    }
    OpenedDestination opened;
    opened.stream = std::move(network);
    return opened;
}

}  // namespace

OpenedDestination OpenDestination(const Destination& destination,
                                  const TransferSettings& settings) {
    if (destination.kind == Destination::Kind::NetworkHost)
        return OpenNetwork(destination.text, settings);
    OpenedDestination opened;
    opened.stream = LocalDeviceStream::Open(destination.text, settings.limits, settings.serial,
                                            settings.readsAnswers);
    return opened;
}

}  // namespace engine
