/*
 * Feeds the web server from the running program. The constructor connects the signals of Betrieb
 * to the server and hands over the current state of the line, and starte() then opens the port.
 * Answers pass a filter on the simulation mode, while daily files and line changes always go
 * through.
 */
#include "app/webseite.h"

#include "app/betrieb.h"
#include "common/hostport.h"
#include "kern/kontext.h"
#include "kern/schnittstelle.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"

namespace warmex {

QString WebStart::url(quint16 p) const
{
    const QString host = adresse.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(adresse.toString())
                             : adresse.toString();
    return QStringLiteral("%1://%2:%3/")
        .arg(zertifikat.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"), host)
        .arg(p);
}

Webseite::Webseite(const WebStart& start, Betrieb& betrieb)
    : m_start(start),
      m_server(WebOrdner{betrieb.kontext().umgebung.archivOrdner(), betrieb.kontext().umgebung.verlaufOrdner(),
                         betrieb.kontext().umgebung.jahrOrdner()},
               *betrieb.kontext().umgebung.uhr, start.passwort ? Zugang(*start.passwort) : Zugang())
{
    Kontext& k = betrieb.kontext();
    // As the bridge into home automation: what the other protocol answers does not belong here.
    const auto eigene = [&k] { return (k.zustand.SimModus == 1) == k.umgebung.simulation; };
    // The filter is asked anew for each answer, since the mode can change while running: started
    // on a real line and switched to SimModus 1, it compares true with false and drops the answer.
    QObject::connect(&betrieb, &Betrieb::vAntwort, &m_server, [this, eigene](const VAntwort& a) {
        if (eigene())
            m_server.nimmV(a);
    });
    QObject::connect(&betrieb, &Betrieb::pAntwort, &m_server, [this, eigene](const PAntwort& a) {
        if (eigene())
            m_server.nimmP(a);
    });
    QObject::connect(&betrieb, &Betrieb::tagesdateiGeschrieben, &m_server, &Webserver::neuerTag);
    // Takes the state by value, as simulation and setting are overwritten from Zustand before it
    // goes on.
    const auto leitung = [this, &k](Leitungsstand stand) {
        stand.simulation = k.zustand.SimModus != 0;
        stand.einstellung = k.zustand.PortEinstellung;
        m_server.setzeLeitung(stand);
    };
    QObject::connect(&betrieb, &Betrieb::leitungGeaendert, &m_server, leitung);
    // The window's port dialog changes the simulation and the setting with the line as it is.
    QObject::connect(&betrieb, &Betrieb::sekunde, &m_server, [this, &k, &betrieb, leitung] {
        // Compared first, so that the server is not told of a change every second.
        const Leitungsstand& l = m_server.stand().leitung();
        if (l.simulation != (k.zustand.SimModus != 0) || l.einstellung != k.zustand.PortEinstellung)
            leitung(betrieb.leitungsstand());
    });
    leitung(betrieb.leitungsstand());
}

bool Webseite::starte(QString& fehler)
{
#if QT_CONFIG(ssl)
    // TLS has to be set before listening; if it fails, no port is opened.
    if (!m_start.zertifikat.isEmpty() && !m_server.setzeTls(m_start.zertifikat, m_start.schluessel, fehler))
        return false;
#endif
    return m_server.lausche(m_start.adresse, m_start.port, fehler);
}

}  // namespace warmex
