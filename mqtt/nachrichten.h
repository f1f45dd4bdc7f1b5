#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

#include "kern/werte.h"

namespace warmex {

struct Archivtag;

/// Who this Warmex is on the broker.
struct MqttGeraet {
    /// The topic base, "warmex/<host name>" unless set otherwise; no trailing "/".
    QString basis;
    /// Unique part of the discovery object ids: letters, digits, "_" and "-" only.
    QString kennung;
    /// The device's name as home automation shows it.
    QString name;
    /// Where home automation looks for discovery configurations.
    QString entdeckungsPraefix = QStringLiteral("homeassistant");
};

/// One message to publish: its topic and its payload (UTF-8 JSON, or a plain word for the
/// status). Everything Warmex publishes is retained.
struct MqttNachricht {
    QString thema;
    QByteArray inhalt;

    friend bool operator==(const MqttNachricht&, const MqttNachricht&) = default;
};

namespace Nachricht {

/// The payloads of the status topic; "offline" is also the last will.
inline constexpr char Online[] = "online";
inline constexpr char Offline[] = "offline";

/// The payloads of the controller's topic.
inline constexpr char Verbunden[] = "online";
inline constexpr char Getrennt[] = "offline";

/// `<basis>/status`, `<basis>/regler`, `<basis>/state`, `<basis>/parameter`, `<basis>/archiv`.
[[nodiscard]] QString statusThema(const MqttGeraet& g);
[[nodiscard]] QString reglerThema(const MqttGeraet& g);
[[nodiscard]] QString zustandThema(const MqttGeraet& g);
[[nodiscard]] QString parameterThema(const MqttGeraet& g);
[[nodiscard]] QString archivThema(const MqttGeraet& g);

/// The live values of a V answer, as VWert holds them, stamped with the controller's date and
/// time of V001.
[[nodiscard]] QByteArray zustand(const WerteTabelle& VWert, const QString& reglerDatum, const QString& reglerZeit);

/// P001 to P011 with their meaning and unit, as PWert holds them.
[[nodiscard]] QByteArray parameter(const WerteTabelle& PWert);

/// The day of a daily archive file: its date and every value the archive viewer decodes from
/// it, null where the day lacks it.
[[nodiscard]] QByteArray archiv(const Archivtag& tag);

/// The retained discovery configurations for home automation
/// (`<prefix>/<component>/<object id>/config`, the prefix `homeassistant` unless set otherwise).
[[nodiscard]] std::vector<MqttNachricht> entdeckung(const MqttGeraet& g);

/// A topic base or host name made into a discovery id: everything but letters, digits, "_"
/// and "-" becomes "_".
[[nodiscard]] QString kennungAus(QStringView text);

}  // namespace Nachricht

}  // namespace warmex
