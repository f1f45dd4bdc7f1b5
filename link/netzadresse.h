#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace warmex {

/// Where a serial-to-network bridge offers the line as raw TCP (ser2net's raw mode, a Wi-Fi
/// serial adapter): `tcp://HOST:PORT`, an IPv6 address as `tcp://[fd00::1]:PORT`.
struct NetzAdresse {
    /// A name, an IPv4 address or an IPv6 address (without its brackets).
    QString host;
    int port = 0;

    /// The address as the messages name it ("tcp://heizraum:2000").
    [[nodiscard]] QString text() const;

    friend bool operator==(const NetzAdresse&, const NetzAdresse&) = default;
};

/// True when `port` is written as a URL ("scheme://..."), not as a device: it must then be a
/// network line's address, whatever its scheme.
[[nodiscard]] bool istUrl(QStringView port);

/// The address from its URL: scheme tcp, a host and a port from 1 to 65535, nothing else. A
/// bridge has no standard port, so there is no default.
[[nodiscard]] std::optional<NetzAdresse> leseNetzAdresse(QStringView url);

}  // namespace warmex
