/*
 * Turns the controller's answers and finished daily files into MQTT messages and hands them to a
 * connection held by reference, which must outlive the bridge. Discovery and values take their
 * topics from the same device description, so they agree. mqttBasisFehler builds trial devices
 * through mqttGeraet, so it measures the topics a base would really give.
 */
#include "mqtt/bruecke.h"

#include <algorithm>
#include <utility>

#include "mqtt/verbindung.h"

namespace warmex {

Bruecke::Bruecke(Verbindung& verbindung, MqttGeraet geraet, bool entdeckung, QObject* parent)
    : QObject(parent), m_verbindung(verbindung), m_geraet(std::move(geraet))
{
    // Held by the connection, they go out at every connect, before the values.
    if (entdeckung) {
        for (const MqttNachricht& n : Nachricht::entdeckung(m_geraet))
            m_verbindung.veroeffentliche(n.thema, n.inhalt);
    }
    // Live entities count as available only when this topic and the status topic both say so, so
    // it needs a value from the start.
    setzeRegler(false);
}

void Bruecke::nimmV(const VAntwort& antwort)
{
    m_verbindung.veroeffentliche(Nachricht::zustandThema(m_geraet),
                                 Nachricht::zustand(antwort.werte, antwort.reglerDatum, antwort.reglerZeit));
}

void Bruecke::nimmP(const PAntwort& antwort)
{
    m_verbindung.veroeffentliche(Nachricht::parameterThema(m_geraet), Nachricht::parameter(antwort.werte));
}

void Bruecke::setzeRegler(bool verbunden)
{
    m_verbindung.veroeffentliche(Nachricht::reglerThema(m_geraet),
                                 verbunden ? QByteArray(Nachricht::Verbunden) : QByteArray(Nachricht::Getrennt));
}

void Bruecke::nimmArchiv(const Tagesdatei& datei)
{
    // Queued, unlike the values: a newer state supersedes the older one, but each day counts by
    // itself.
    m_verbindung.reiheEin(Nachricht::archivThema(m_geraet), Nachricht::archiv(datei.tag), NachgeholteTage);
}

// Host "pi", base "haus", simulated: name "Warmex pi Simulation (haus)", base "haus/simulation",
// id "warmex_haus_simulation".
MqttGeraet mqttGeraet(const QString& hostName, const QString& basis, bool simulation)
{
    MqttGeraet g;
    const QString host = hostName.isEmpty() ? QStringLiteral("warmex") : hostName;
    const QString standard = QStringLiteral("warmex/") + host;
    g.basis = basis.isEmpty() ? standard : basis;
    g.name = QStringLiteral("Warmex ") + host;
    if (simulation) {
        g.name += QStringLiteral(" Simulation");
    }
    // Two bases on one host are two devices; their names tell them apart too.
    if (g.basis != standard)
        g.name += QStringLiteral(" (%1)").arg(g.basis);
    // Appended only after the comparison with the default, or every simulated device would carry
    // its base in its name.
    if (simulation)
        g.basis += QStringLiteral("/simulation");
    // From the base, not the host: two instances on one host with different bases keep apart.
    g.kennung = Nachricht::kennungAus(QStringLiteral("warmex_") + QString(g.basis).replace(u'/', u'_'));
    return g;
}

QString mqttBasisFehler(const QString& basis)
{
    if (basis.contains(u'+') || basis.contains(u'#'))
        return QStringLiteral("holds a wildcard (+ or #)");
    if (basis.contains(QChar(0)))
        return QStringLiteral("holds a NUL character");
    if (basis.startsWith(u'$'))
        return QStringLiteral("starts with $, which brokers keep for themselves");
    // The longest topic made from it, the simulated one's included.
    constexpr qsizetype Hoechstens = 65535;
    for (const bool simulation : {false, true}) {
        const MqttGeraet g = mqttGeraet(QStringLiteral("x"), basis, simulation);
        // "/parameter" is the longest ending of the value topics, so it stands for them all. Sizes
        // are UTF-8 bytes: an "ä" in the base counts two.
        qsizetype laengste = Nachricht::parameterThema(g).toUtf8().size();
        for (const MqttNachricht& n : Nachricht::entdeckung(g))
            laengste = std::max(laengste, n.thema.toUtf8().size());
        if (laengste > Hoechstens)
            return QStringLiteral("is too long: a topic made from it has %1 bytes, at most %2 are allowed")
                .arg(laengste)
                .arg(Hoechstens);
    }
    return {};
}

}  // namespace warmex
