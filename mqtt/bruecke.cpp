#include "mqtt/bruecke.h"

#include <utility>

#include "common/ansi.h"
#include "mqtt/verbindung.h"

namespace warmex {

Bruecke::Bruecke(Verbindung& verbindung, MqttGeraet geraet, bool entdeckung, const WerteTabelle& VWert,
                 const WerteTabelle& PWert, QObject* parent)
    : QObject(parent), m_verbindung(verbindung), m_geraet(std::move(geraet)), m_VWert(VWert), m_PWert(PWert)
{
    // Held by the connection, they go out at every connect, before the values.
    if (entdeckung) {
        for (const MqttNachricht& n : Nachricht::entdeckung(m_geraet))
            m_verbindung.veroeffentliche(n.thema, n.inhalt);
    }
}

void Bruecke::nimmV(const QString& reglerDatum, const QString& reglerZeit)
{
    m_verbindung.veroeffentliche(Nachricht::zustandThema(m_geraet),
                                 Nachricht::zustand(m_VWert, reglerDatum, reglerZeit));
}

void Bruecke::nimmP()
{
    m_verbindung.veroeffentliche(Nachricht::parameterThema(m_geraet), Nachricht::parameter(m_PWert));
}

void Bruecke::nimmArchiv(const QString& datei, const QByteArray& inhalt)
{
    m_verbindung.veroeffentliche(Nachricht::archivThema(m_geraet),
                                 Nachricht::archiv(datei + QStringLiteral(".csv"), vonAnsi(inhalt)));
}

MqttGeraet mqttGeraet(const QString& hostName, const QString& basis)
{
    MqttGeraet g;
    const QString host = hostName.isEmpty() ? QStringLiteral("warmex") : hostName;
    g.basis = basis.isEmpty() ? QStringLiteral("warmex/") + host : basis;
    g.kennung = Nachricht::kennungAus(hostName.isEmpty() ? g.basis : hostName);
    g.name = QStringLiteral("Warmex ") + host;
    return g;
}

}  // namespace warmex
