#pragma once

#include <QString>
#include <optional>

namespace warmex {

/// Where the broker is: `mqtt://host[:port]`, or `mqtts://host[:port]` for TLS.
struct MqttAdresse {
    bool tls = false;
    /// A name, an IPv4 address or an IPv6 address (without its brackets).
    QString host;
    int port = 1883;

    /// The address as the messages name it, always with its port ("mqtts://broker:8883").
    [[nodiscard]] QString text() const;

    friend bool operator==(const MqttAdresse&, const MqttAdresse&) = default;
};

/// The broker's address from its URL: scheme mqtt or mqtts, a host, optionally a port from 1 to
/// 65535 (default 1883 or 8883), nothing else but a single "/" at its end. A user name or password
/// belongs in the settings, not in the URL, which would show it in every message; a URL holding
/// one is refused like any other that does not parse.
[[nodiscard]] std::optional<MqttAdresse> leseMqttAdresse(const QString& url);

/// The URL as it may be shown: a user part before "@" is replaced by "***".
[[nodiscard]] QString zeigbareMqttAdresse(const QString& url);

}  // namespace warmex
