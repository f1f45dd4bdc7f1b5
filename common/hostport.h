#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace warmex {

/// The host and the port of a URL, as they stand after its scheme.
struct HostUndPort {
    /// A name, an IPv4 address or an IPv6 address (without its brackets).
    QString host;
    /// 1 to 65535, when the text has one.
    std::optional<int> port;
};

/// "name", "192.0.2.1" or "[fd00::1]", each with or without ":PORT"; nothing else (no user, no
/// path, no blanks). A port is 1 to 65535, written with at most five digits.
[[nodiscard]] std::optional<HostUndPort> leseHostUndPort(QStringView text);

/// The host as a URL writes it: an IPv6 address in brackets.
[[nodiscard]] QString hostFuerUrl(const QString& host);

}  // namespace warmex
