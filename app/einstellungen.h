#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

#include "mqtt/adresse.h"

namespace warmex {

/// The settings a start can be given, each from the command line or from the settings file, or
/// not at all. The keys of the file are the names of the options.
struct Einstellungen {
    std::optional<QString> port;  ///< "port"
    std::optional<QString> datenOrdner;  ///< "data-dir"
    std::optional<bool> jahresArchiv;  ///< "year-archive"
    /// "archive-at": a time, or "off" (given, but empty).
    std::optional<std::optional<QTime>> archivUm;
    std::optional<int> abfrage;  ///< "poll", in seconds; 0 is off
    std::optional<QString> teilen;  ///< "share": the TCP address the line is offered at
    std::optional<MqttAdresse> mqtt;  ///< "mqtt": the broker
    std::optional<QString> mqttCa;  ///< "mqtt-ca": the CA file for mqtts://
    std::optional<QString> mqttBenutzer;  ///< "mqtt-user"
    std::optional<QString> mqttClient;  ///< "mqtt-client": the client id
    std::optional<QString> mqttThema;  ///< "mqtt-topic": the topic base
    std::optional<bool> mqttEntdeckung;  ///< "mqtt-discovery"
    std::optional<QString> mqttPraefix;  ///< "mqtt-discovery-prefix"
    std::optional<QString> http;  ///< "http": ADDRESS:PORT the web page is served at
    std::optional<QString> httpPasswortdatei;  ///< "http-password-file"
    std::optional<QString> httpZertifikat;  ///< "http-cert"
    std::optional<QString> httpSchluessel;  ///< "http-key"
    /// "mqtt-password": only from the settings file, never an option.
    std::optional<QString> mqttPasswort;

    /// Takes every setting given in `oben` over this one's.
    void ueberlagere(const Einstellungen& oben);
};

namespace Schluessel {
inline constexpr char16_t Port[] = u"port";
inline constexpr char16_t DatenOrdner[] = u"data-dir";
inline constexpr char16_t JahresArchiv[] = u"year-archive";
inline constexpr char16_t ArchivUm[] = u"archive-at";
inline constexpr char16_t Abfrage[] = u"poll";
inline constexpr char16_t Teilen[] = u"share";
inline constexpr char16_t Mqtt[] = u"mqtt";
inline constexpr char16_t MqttCa[] = u"mqtt-ca";
inline constexpr char16_t MqttBenutzer[] = u"mqtt-user";
inline constexpr char16_t MqttClient[] = u"mqtt-client";
inline constexpr char16_t MqttThema[] = u"mqtt-topic";
inline constexpr char16_t MqttEntdeckung[] = u"mqtt-discovery";
inline constexpr char16_t MqttPraefix[] = u"mqtt-discovery-prefix";
inline constexpr char16_t MqttPasswort[] = u"mqtt-password";
inline constexpr char16_t Http[] = u"http";
inline constexpr char16_t HttpPasswortdatei[] = u"http-password-file";
inline constexpr char16_t HttpZertifikat[] = u"http-cert";
inline constexpr char16_t HttpSchluessel[] = u"http-key";
}  // namespace Schluessel

/// The longest poll interval, a day.
inline constexpr int LaengsteAbfrage = 86400;

/// Sets the setting `schluessel` from its text. A relative path of a port (one holding a slash)
/// or of a data folder is taken from `basisOrdner`, "~/" from the home folder. False, with what
/// was expected in `erwartet`, when the text is not a value of that setting; `e` is unchanged
/// then. An unknown key also gives false, with `erwartet` empty.
[[nodiscard]] bool setzeEinstellung(Einstellungen& e, QStringView schluessel, const QString& text,
                                    const QString& basisOrdner, QString& erwartet);

/// The value of `schluessel` as a message may show it: the password never, the user part of a
/// broker URL as "***", a long value cut after 80 characters.
[[nodiscard]] QString zeigbarerWert(QStringView schluessel, const QString& text);

/// Reads the settings file at `pfad` (INI format; keys in its general part). A malformed value
/// or an unknown key is left out and named, with the file, in `meldungen`; so is a file that
/// cannot be read. A missing file gives no settings and no message. A file holding the MQTT
/// password that every user may read is named too (the password is taken all the same).
[[nodiscard]] Einstellungen leseEinstellungsdatei(const QString& pfad, QStringList& meldungen);

/// ~/.config/warmex/warmex.conf, or where XDG_CONFIG_HOME points.
[[nodiscard]] QString benutzerEinstellungsdatei();

}  // namespace warmex
