#pragma once

#include <QString>
#include <optional>

#include "mqtt/bruecke.h"
#include "mqtt/verbindung.h"

namespace warmex {

class Zyklus;
struct Kontext;

/// What the bridge into home automation is started with.
struct MqttStart {
    MqttZugang zugang;
    /// The topic base; empty: "warmex/<host name>".
    QString basis;
    bool entdeckung = true;
};

/// The connection to the broker and the bridge on it, listening to one cycle; its lines go to
/// standard error.
class Heimautomation {
public:
    Heimautomation(const MqttStart& start, Zyklus& zyklus, Kontext& k);

private:
    MqttGeraet m_geraet;
    Verbindung m_verbindung;
    Bruecke m_bruecke;
};

}  // namespace warmex
