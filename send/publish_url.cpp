// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

#include "send/record_publisher.h"

namespace sender {

namespace {

// The registered MQTT ports, without and with TLS, for a URL that gives none.
constexpr std::uint16_t kMqttPort = 1883;
constexpr std::uint16_t kMqttsPort = 8883;

// Takes a bracketed IPv6 address or a name, then an optional :PORT, off authority.
std::string ReadHostAndPort(const std::string& authority, PublishTarget& target) {
    std::string rest = authority;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) return "the IPv6 address has no closing ]";
        // The host is kept without its brackets; Shown puts them back.
        target.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
    } else {
        const std::size_t colon = rest.find(':');
        // Without a colon substr takes the whole text. From broker:1884 the host is "broker" and
        // ":1884" is left for the port.
        target.host = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon);
    }
    if (target.host.empty()) return "it names no host";
    if (rest.empty()) return "";
    // This also catches other text straight after a closing bracket.
    if (rest.front() != ':' || rest.size() == 1) return "the port is missing after the colon";
    char* end = nullptr;
    const long port = std::strtol(rest.c_str() + 1, &end, 10);
    // A number too large for long comes back from strtol as its limit and so fails the range test,
    // and trailing text fails the test of end.
    if (*end != '\0' || port < 1 || port > 65535) return "the port is not a number from 1 to 65535";
    target.port = static_cast<std::uint16_t>(port);
    return "";
}

}  // namespace

// A colon inside host marks an IPv6 address, which needs brackets to keep its colons apart from
// the one before the port.
std::string PublishTarget::Shown() const {
    const bool bare = host.find(':') == std::string::npos;
    return (tls ? "mqtts://" : "mqtt://") + (bare ? host : "[" + host + "]") + ":" +
           std::to_string(port) + "/" + topic;
}

std::string ReadPublishUrl(const std::string& url, PublishTarget& target) {
    std::string rest;
    if (url.rfind("mqtt://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("mqtts://", 0) == 0) {
        rest = url.substr(8);
        target.tls = true;
    } else {
        return "it does not start with mqtt:// or mqtts://";
    }
    // Set before the host is read, because ReadHostAndPort replaces the port only when the URL
    // names one.
    target.port = target.tls ? kMqttsPort : kMqttPort;
    // The first slash ends the host, and later ones belong to the topic: broker/line/7 gives the
    // topic "line/7".
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 == rest.size())
        return "it names no topic (mqtt://HOST[:PORT]/TOPIC)";
    target.topic = rest.substr(slash + 1);
    if (target.topic.find_first_of("+#") != std::string::npos)
        return "a topic to publish to cannot hold the wildcards + and #";
    return ReadHostAndPort(rest.substr(0, slash), target);
}

}  // namespace sender
