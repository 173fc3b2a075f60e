// SPDX-License-Identifier: GPL-3.0-or-later
// A build without libmosquitto: the command line offers no --publish, so nothing starts one.
#include <stdexcept>

#include "send/record_publisher.h"

namespace sender {

std::unique_ptr<RecordPublisher> StartPublisher(const PublishTarget&) {
    throw std::runtime_error("This build cannot publish to an MQTT broker.");
}

}  // namespace sender
