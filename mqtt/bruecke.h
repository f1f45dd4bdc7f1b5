#pragma once

#include <QObject>
#include <QString>

#include "kern/antwort.h"
#include "kern/tagesdatei.h"
#include "mqtt/nachrichten.h"

namespace warmex {

class Verbindung;

/// Days written while the broker is away that are published once it is back, the newest ones.
inline constexpr int NachgeholteTage = 30;

/// The bridge into home automation: a listener of the cycle that publishes each new V answer,
/// each new P answer and each daily file written, and at every connect the discovery
/// configurations (unless they are turned off). It only publishes; nothing that arrives is
/// acted upon.
class Bruecke final : public QObject {
    Q_OBJECT

public:
    Bruecke(Verbindung& verbindung, MqttGeraet geraet, bool entdeckung, QObject* parent = nullptr);

    [[nodiscard]] const MqttGeraet& geraet() const { return m_geraet; }

public Q_SLOTS:
    /// A V answer: its values as the state message.
    void nimmV(const warmex::VAntwort& antwort);
    /// A P answer: the parameters message.
    void nimmP(const warmex::PAntwort& antwort);
    /// Whether the controller is connected; until told, it is not.
    void setzeRegler(bool verbunden);
    /// A daily file has been written; connected to Zyklus::tagesdateiGeschrieben. Each one reaches
    /// the broker, in order, also those written while it was away (the last `NachgeholteTage`).
    void nimmArchiv(const Tagesdatei& datei);

private:
    Verbindung& m_verbindung;
    MqttGeraet m_geraet;
};

/// Who this Warmex is on the broker: the topic base `basis` when given, else
/// "warmex/<host name>", with "/simulation" appended for the simulated controller, so that its
/// sample values never reach the plant's entities; its discovery id "warmex_" + the base with
/// "/" as "_".
[[nodiscard]] MqttGeraet mqttGeraet(const QString& hostName, const QString& basis, bool simulation = false);

/// Why the topic base `basis` cannot work ("" when it can): wildcards, NUL, a leading "$", or a
/// topic made from it longer than the protocol allows.
[[nodiscard]] QString mqttBasisFehler(const QString& basis);

}  // namespace warmex
