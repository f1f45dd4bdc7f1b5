#include "app/heimautomation.h"

#include <QSysInfo>

#include "app/betrieb.h"
#include "kern/kontext.h"
#include "kern/schnittstelle.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"

namespace warmex {

Heimautomation::Heimautomation(const MqttStart& start, Betrieb& betrieb)
    : m_geraet([&] {
          MqttGeraet g = mqttGeraet(QSysInfo::machineHostName(), start.basis, betrieb.kontext().umgebung.simulation);
          g.entdeckungsPraefix = start.praefix;
          return g;
      }()),
      m_verbindung(start.zugang, Nachricht::statusThema(m_geraet)),
      m_bruecke(m_verbindung, m_geraet, start.entdeckung),
      m_waechter(betrieb.kontext().com, betrieb.kontext().umgebung.simulation)
{
    Kontext& k = betrieb.kontext();
    // From the network thread; printed on this one.
    QObject::connect(&m_verbindung, &Verbindung::meldung, &m_bruecke,
                     [&logbuch = k.umgebung.logbuch](const QString& text) { logbuch.schreibe(text); });
    // Any complete answer tells that the controller is there. The protocol can be switched to the
    // simulation (and back) in the window; what the other controller answers does not belong
    // under this device.
    const auto eigene = [&k] { return (k.zustand.SimModus == 1) == k.umgebung.simulation; };
    QObject::connect(&betrieb, &Betrieb::vAntwort, &m_bruecke, [this, eigene](const VAntwort& a) {
        if (eigene()) {
            m_bruecke.nimmV(a);
            m_waechter.antwort();
        }
    });
    QObject::connect(&betrieb, &Betrieb::pAntwort, &m_bruecke, [this, eigene](const PAntwort& a) {
        if (eigene()) {
            m_bruecke.nimmP(a);
            m_waechter.antwort();
        }
    });
    QObject::connect(&betrieb, &Betrieb::tagesdateiGeschrieben, &m_bruecke, [this, eigene](const Tagesdatei& datei) {
        if (eigene()) {
            m_bruecke.nimmArchiv(datei);
            m_waechter.antwort();
        }
    });
    QObject::connect(&m_waechter, &Reglerwaechter::verbundenGeaendert, &m_bruecke, &Bruecke::setzeRegler);
    m_verbindung.starte();
}

}  // namespace warmex
