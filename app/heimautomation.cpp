#include "app/heimautomation.h"

#include <QSysInfo>

#include "app/dienst.h"
#include "kern/kontext.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"

namespace warmex {

Heimautomation::Heimautomation(const MqttStart& start, Zyklus& zyklus, Kontext& k)
    : m_geraet(mqttGeraet(QSysInfo::machineHostName(), start.basis)),
      m_verbindung(start.zugang, Nachricht::statusThema(m_geraet)),
      m_bruecke(m_verbindung, m_geraet, start.entdeckung, k.zustand.VWert, k.zustand.PWert)
{
    // From the network thread; printed on this one.
    QObject::connect(&m_verbindung, &Verbindung::meldung, &m_bruecke, [](const QString& text) { meldeZeile(text); });
    QObject::connect(&zyklus, &Zyklus::neueVAntwort, &m_bruecke, &Bruecke::nimmV);
    QObject::connect(&zyklus, &Zyklus::neuePAntwort, &m_bruecke, &Bruecke::nimmP);
    QObject::connect(&zyklus, &Zyklus::tagesdateiGeschrieben, &m_bruecke, &Bruecke::nimmArchiv);
    m_verbindung.starte();
}

}  // namespace warmex
