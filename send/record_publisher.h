// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sender {

// Where --publish sends each record: mqtt://HOST[:PORT]/TOPIC, or mqtts:// for TLS.
struct PublishTarget {
    bool tls = false;
    std::string host;
    std::uint16_t port = 1883;
    std::string topic;
    int qos = 1;
    std::string clientId;
    // The certificate authorities a TLS broker's certificate is checked against; the
    // system's when not given.
    std::optional<std::string> caFile;

    // host:port/topic, as the summary names the broker.
    std::string Shown() const;
};

// Reads a --publish URL into target (host, port, topic and TLS); returns what is wrong with it,
// or an empty text.
std::string ReadPublishUrl(const std::string& url, PublishTarget& target);

// Hands records to an MQTT broker, one message each, without ever making the caller wait:
// records queue while the broker is away and go out, in order, once it is back. A message is
// taken as delivered when the broker acknowledges it (QoS 1 and 2) or when it has been
// written to the connection (QoS 0).
class RecordPublisher {
  public:
    virtual ~RecordPublisher() = default;
    // Safe from any thread.
    virtual void Publish(const std::string& record) = 0;
    // Waits up to bound for every record so far to be delivered and stops publishing;
    // returns how many were not.
    virtual std::size_t Finish(std::chrono::milliseconds bound) = 0;
};

// Starts connecting to target in the background. Raises std::runtime_error when the client
// cannot even be set up (a CA file that cannot be read, for one); a broker that is away is
// no error.
std::unique_ptr<RecordPublisher> StartPublisher(const PublishTarget& target);

}  // namespace sender
