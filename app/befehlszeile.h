#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "app/einstellungen.h"
#include "app/heimautomation.h"
#include "app/webseite.h"
#include "kern/zeitplan.h"

namespace warmex {

/// The program's command line options.
struct Befehlszeile {
    Befehlszeile();

    QCommandLineParser parser;
    const QCommandLineOption ohneFenster;
    const QCommandLineOption simulation;
    const QCommandLineOption port;
    const QCommandLineOption datenOrdner;
    const QCommandLineOption jahresArchiv;
    const QCommandLineOption archivUm;
    const QCommandLineOption abfrage;
    const QCommandLineOption teilen;
    const QCommandLineOption konfig;
    const QCommandLineOption steuerung;
    const QCommandLineOption mqtt;
    const QCommandLineOption mqttCa;
    const QCommandLineOption mqttBenutzer;
    const QCommandLineOption mqttClient;
    const QCommandLineOption mqttThema;
    const QCommandLineOption mqttEntdeckung;
    const QCommandLineOption mqttPraefix;
    const QCommandLineOption http;
    const QCommandLineOption httpPasswortdatei;
    const QCommandLineOption httpZertifikat;
    const QCommandLineOption httpSchluessel;
    const QCommandLineOption hashPasswort;
};

/// The environment variable that holds the MQTT password; it wins over the settings file.
inline constexpr char MqttPasswortVariable[] = "WARMEX_MQTT_PASSWORD";

/// How one start goes, from the command line laid over the settings file.
struct Startwerte {
    bool ohneFenster = false;
    bool simulation = false;
    bool steuerung = false;
    /// The settings file that was read, or that would have been (it may not exist).
    QString konfigDatei;
    Einstellungen einstellungen;
    /// What goes to standard error before the start: malformed settings, unknown keys.
    QStringList meldungen;
    /// When set, the program does not start but ends with status 2 after this message.
    QString fehler;
    /// The web page, when an address is set.
    std::optional<WebStart> web;

    /// The requests by time: the day's "A" at 00:15 without a window unless set otherwise; in a
    /// window only when set.
    [[nodiscard]] Anfragezeiten anfragezeiten() const;
    /// The bridge into home automation, when a broker is set. The password is
    /// `umgebungsPasswort` (from the environment) when that is not empty, else the settings
    /// file's; the client id defaults to "warmex-<host name>".
    [[nodiscard]] std::optional<MqttStart> mqttStart(const QString& hostName, const QString& umgebungsPasswort) const;
};

/// The start values of a command line that `b.parser` has parsed. Without --config the settings
/// come from `standardKonfig`, when it exists; a file named with --config must exist. A relative
/// path on the command line is taken from `arbeitsOrdner`.
///
/// Without --config, and with no port on the command line or in `standardKonfig`, the port is
/// the one of the system's settings `systemKonfig` (the service's file, when given), so that a
/// window attaches to the service's line with no setup. Only a device is taken from there: a
/// network line is not shared, and the service's other settings are its own.
[[nodiscard]] Startwerte werteAus(const Befehlszeile& b, const QString& standardKonfig, const QString& arbeitsOrdner,
                                  const QString& systemKonfig = {});

/// The system's settings, which the service reads: /etc/warmex.conf.
[[nodiscard]] QString systemEinstellungsdatei();

/// --hash-password: reads a password from `eingabe` (one line) and gives the line of a password
/// file for it; empty for an empty password.
[[nodiscard]] QByteArray passwortZeile(QByteArrayView eingabe);

/// True when `argv` holds the option --headless (before any "--").
[[nodiscard]] bool hatOhneFenster(int argc, char* argv[]);

}  // namespace warmex
