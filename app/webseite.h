#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

#include "web/webserver.h"
#include "web/zugang.h"

namespace warmex {

class Betrieb;

/// Where and how the web page is served.
struct WebStart {
    QHostAddress adresse;
    quint16 port = 0;
    /// Needed off loopback.
    std::optional<Passworthash> passwort;
    /// HTTPS with both.
    QString zertifikat;
    QString schluessel;

    /// "http://127.0.0.1:8080/" once listening at `port`.
    [[nodiscard]] QString url(quint16 port) const;
};

/// The web page of a running Warmex: its server, a receiver of the running program's answers as
/// they arrive, its daily files written and every change of its line.
class Webseite {
public:
    Webseite(const WebStart& start, Betrieb& betrieb);

    /// Listens; false with the reason in `fehler`.
    [[nodiscard]] bool starte(QString& fehler);
    [[nodiscard]] quint16 port() const { return m_server.port(); }
    [[nodiscard]] QString url() const { return m_start.url(port()); }

private:
    WebStart m_start;
    Webserver m_server;
};

}  // namespace warmex
