#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

#include "kern/antwortlauscher.h"
#include "web/webserver.h"
#include "web/zugang.h"

namespace warmex {

class Zyklus;
struct Kontext;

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

/// The web page of a running Warmex: its server, fed with every answer as it arrives, every
/// daily file written and every change of the line.
class Webseite {
public:
    Webseite(const WebStart& start, Zyklus& zyklus, Kontext& k);

    /// Listens; false with the reason in `fehler`.
    [[nodiscard]] bool starte(QString& fehler);
    [[nodiscard]] quint16 port() const { return m_server.port(); }
    [[nodiscard]] QString url() const { return m_start.url(port()); }

private:
    WebStart m_start;
    AntwortLauscher m_lauscher;
    Webserver m_server;
};

}  // namespace warmex
