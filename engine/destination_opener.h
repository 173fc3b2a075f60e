// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "engine/destination.h"
#include "engine/destination_stream.h"
#include "engine/transfer_settings.h"

namespace engine {

// The set-up step of a network stream that failed.
enum class SocketStep { Create, SetKeepAlive, Connect };

// An opened destination, or the socket step that failed, its Windows Sockets code and the
// dotted address a failed connect went to last (empty when there was none).
struct OpenedDestination {
    std::unique_ptr<DestinationStream> stream;
    SocketStep failedStep = SocketStep::Create;
    int socketError = 0;
    std::string failedAddress;
};

// Opens destination: a local device raises a FileError when it cannot be opened; a network
// host is created, kept alive and connected in that order, and a failing step comes back
// in the result with nothing left open.
OpenedDestination OpenDestination(const Destination& destination, const TransferSettings& settings);

}  // namespace engine
