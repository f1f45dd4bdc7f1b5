/*
 * Joins the cycle, the answer listener and the value history, and passes their signals on as its
 * own, so that a window or the service has one object to connect to. The calls go in the order
 * oeffneLeitung(), schritt() once a second, schliesse(). State and line belong to the Kontext,
 * which must outlive this object.
 */
#include "app/betrieb.h"

#include "app/heimautomation.h"
#include "kern/kontext.h"
#include "kern/schnittstelle.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"
#include "link/msscom.h"

namespace warmex {

Betrieb::Betrieb(Kontext& kontext, QObject* parent)
    : QObject(parent),
      m_kontext(kontext),
      m_zyklus(kontext),
      m_verlauf(*kontext.umgebung.uhr, kontext.umgebung.verlaufOrdner(), kontext.umgebung.logbuch),
      m_lauscher(kontext.puffer, m_zyklus, kontext.zustand)
{
    m_verlauf.setzeGesperrt(kontext.umgebung.verlaufGesperrt);
    // Connected before the signal is passed on, so the history is called ahead of the receivers
    // outside.
    connect(&m_lauscher, &AntwortLauscher::vAntwort, &m_verlauf, &Verlaufsschreiber::nimm);
    connect(&m_lauscher, &AntwortLauscher::vAntwort, this, &Betrieb::vAntwort);
    connect(&m_lauscher, &AntwortLauscher::pAntwort, this, &Betrieb::pAntwort);
    connect(&m_zyklus, &Zyklus::neueVAntwort, this, &Betrieb::neueVAntwort);
    connect(&m_zyklus, &Zyklus::tagesdateiGeschrieben, this, &Betrieb::tagesdateiGeschrieben);
    connect(&m_zyklus, &Zyklus::tagesdateiAbgelehnt, this, &Betrieb::tagesdateiAbgelehnt);
    connect(&m_zyklus, &Zyklus::tagesdateiUnvollstaendig, this, &Betrieb::tagesdateiUnvollstaendig);
    connect(&m_zyklus, &Zyklus::tagNachgeholt, this, &Betrieb::tagNachgeholt);
    connect(&m_zyklus, &Zyklus::anfrageGesendet, this, &Betrieb::anfrageGesendet);
    // The state sent along is read from the line at this moment.
    connect(&kontext.com, &Schnittstelle::verlorenGeaendert, this,
            [this] { Q_EMIT leitungGeaendert(leitungsstand()); });
}

// Defined here because the header only declares Heimautomation, and unique_ptr needs the complete
// type to delete it.
Betrieb::~Betrieb() = default;

void Betrieb::oeffneLeitung()
{
    Zustand& z = m_kontext.zustand;
    z.ProgName = QStringLiteral("Warmex.exe");
    z.ProgVersion = QString::fromLatin1(ProgrammVersion);
    // The service names the device of this port as portGeraete[1].
    z.AktPort = 1;
    SchnittstelleInit(z, m_kontext.com);
    z.PortTab[z.AktPort].Baud = 19200;
}

ZyklusErgebnis Betrieb::schritt(bool pufferSichtbar)
{
    const ZyklusErgebnis e = m_zyklus.schritt(pufferSichtbar);
    // Emitted after the step, so receivers find its results in the shared tables.
    Q_EMIT sekunde(e);
    return e;
}

void Betrieb::schliesse()
{
    m_zyklus.abschluss();
    SchnittstelleEnde(m_kontext.com);
}

void Betrieb::verbindeMqtt(const MqttStart& start)
{
    m_heimautomation = std::make_unique<Heimautomation>(start, *this);
}

Leitungsstand Betrieb::leitungsstand() const
{
    const Schnittstelle& com = m_kontext.com;
    Leitungsstand l;
    l.verloren = com.istVerloren();
    l.seit = com.verlorenSeit();
    l.grund = com.verlorenGrund();
    l.herkunft = com.herkunft();
    return l;
}

}  // namespace warmex
