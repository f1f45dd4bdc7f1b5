#pragma once

#include <QString>
#include <optional>

#include "mqtt/bruecke.h"
#include "mqtt/reglerwaechter.h"
#include "mqtt/verbindung.h"

namespace warmex {

class Betrieb;

/// What the bridge into home automation is started with.
struct MqttStart {
    MqttZugang zugang;
    /// The topic base; empty: "warmex/<host name>".
    QString basis;
    bool entdeckung = true;
    /// Where the discovery configurations go.
    QString praefix = QStringLiteral("homeassistant");
};

/// The connection to the broker and the bridge on it: every answer and daily file the running
/// program reports, and whether the controller answers. Its lines go to standard error.
class Heimautomation {
public:
    Heimautomation(const MqttStart& start, Betrieb& betrieb);

private:
    MqttGeraet m_geraet;
    Verbindung m_verbindung;
    Bruecke m_bruecke;
    Reglerwaechter m_waechter;
};

}  // namespace warmex
