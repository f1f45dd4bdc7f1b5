#include "app/heimautomation.h"

#include <QSysInfo>

#include "app/dienst.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/schnittstelle.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"

namespace warmex {

Heimautomation::Heimautomation(const MqttStart& start, Zyklus& zyklus, Kontext& k)
    : m_geraet([&] {
          MqttGeraet g = mqttGeraet(QSysInfo::machineHostName(), start.basis, k.umgebung.simulation);
          g.entdeckungsPraefix = start.praefix;
          return g;
      }()),
      m_verbindung(start.zugang, Nachricht::statusThema(m_geraet)),
      m_bruecke(m_verbindung, m_geraet, start.entdeckung, k.zustand.VWert, k.zustand.PWert),
      m_lauscher(k.puffer, zyklus, k.zustand),
      m_waechter(k.com, k.umgebung.simulation)
{
    // From the network thread; printed on this one.
    QObject::connect(&m_verbindung, &Verbindung::meldung, &m_bruecke, [](const QString& text) { meldeZeile(text); });
    QObject::connect(&m_lauscher, &AntwortLauscher::vAntwort, &m_bruecke, &Bruecke::nimmVAntwort);
    QObject::connect(&m_lauscher, &AntwortLauscher::pAntwort, &m_bruecke, &Bruecke::nimmPAntwort);
    QObject::connect(&zyklus, &Zyklus::tagesdateiGeschrieben, &m_bruecke, &Bruecke::nimmArchiv);
    // Any complete answer tells that the controller is there.
    QObject::connect(&m_lauscher, &AntwortLauscher::vAntwort, &m_waechter, &Reglerwaechter::antwort);
    QObject::connect(&m_lauscher, &AntwortLauscher::pAntwort, &m_waechter, &Reglerwaechter::antwort);
    QObject::connect(&zyklus, &Zyklus::tagesdateiGeschrieben, &m_waechter, &Reglerwaechter::antwort);
    QObject::connect(&m_waechter, &Reglerwaechter::verbundenGeaendert, &m_bruecke, &Bruecke::setzeRegler);
    m_verbindung.starte();
}

}  // namespace warmex
