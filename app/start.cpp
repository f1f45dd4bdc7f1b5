/*
 * Turns the command line, the settings files and the environment into what a run starts with.
 * pruefeVorAnzeige tries the raw arguments and looks for a display; leseStart evaluates the same
 * sources with an application object and gives either a filled Start or an exit status.
 * starteOhneFenster is the whole way without a window, from the application object to the
 * service's exit status.
 */
#include "app/start.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <string_view>

#include "app/anzeigewaechter.h"
#include "app/betrieb.h"
#include "app/dienst.h"
#include "app/einstellungen.h"
#include "app/programm.h"
#include "common/logbuch.h"
#include "kern/zustand.h"

namespace warmex {

// Compares whole arguments at any position, so a combined form such as "-hv" is not recognised.
bool nurAuskunft(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (a == "--help" || a == "--help-all" || a == "-h" || a == "-?" || a == "--version" || a == "-v"
            || a == "--hash-password")
            return true;
    }
    return false;
}

std::optional<int> pruefeVorAnzeige(int argc, char* argv[])
{
    // Until the environment is there, which then takes over.
    const Logbuch& logbuch = Logbuch::standard();
    Befehlszeile probe;
    QStringList argumente;
    for (int i = 0; i < argc; ++i)
        argumente << QString::fromLocal8Bit(argv[i]);
    // parse only reports an error, where process would end the program itself. The list includes
    // argv[0] because the parser skips its first entry as the program name.
    if (!probe.parser.parse(argumente)) {
        logbuch.schreibe(probe.parser.errorText());
        return 1;
    }
    const Startwerte probewerte
        = werteAus(probe, benutzerEinstellungsdatei(), QDir::currentPath(), systemEinstellungsdatei());
    // Only the fatal error is written here; leseStart evaluates the sources again and writes
    // `meldungen`, which would otherwise appear twice.
    if (!probewerte.fehler.isEmpty()) {
        logbuch.schreibe(probewerte.fehler);
        return 2;
    }
    // A platform named in QT_QPA_PLATFORM is enough, as some, such as offscreen, need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        logbuch.schreibe(keineAnzeigeMeldung());
        return 2;
    }
    return std::nullopt;
}

void benenneAnwendung()
{
    QCoreApplication::setApplicationName(QStringLiteral("warmex"));
    // No display name: the platform would append it to every window caption ("Warmex V250611 — Warmex").
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgrammVersion));
}

std::variant<Start, int> leseStart(const QCoreApplication& app, bool ohneFenster)
{
    const Logbuch& logbuch = Logbuch::standard();
    Befehlszeile befehlszeile;
    befehlszeile.parser.process(app);
    // Handled before any settings are read, so a faulty settings file does not get in its way.
    if (befehlszeile.parser.isSet(befehlszeile.hashPasswort)) {
        QFile ein;
        QFile aus;
        if (!ein.open(stdin, QIODevice::ReadOnly) || !aus.open(stdout, QIODevice::WriteOnly))
            return 1;
        const QByteArray zeile = passwortZeile(ein.readLine(4096));
        if (zeile.isEmpty()) {
            logbuch.schreibe(QStringLiteral("--hash-password: no password on standard input"));
            return 2;
        }
        aus.write(zeile);
        return 0;
    }
    Start start;
    Startwerte& s = start.werte;
    s = werteAus(befehlszeile, benutzerEinstellungsdatei(), QDir::currentPath(), systemEinstellungsdatei());
    // Written before the error check, so these messages appear even when the start ends there.
    for (const QString& m : s.meldungen)
        logbuch.schreibe(m);
    if (!s.fehler.isEmpty() || (ohneFenster && s.steuerung)) {
        logbuch.schreibe(s.fehler.isEmpty()
                             ? QStringLiteral("--control needs the window; it does not go with --headless")
                             : s.fehler);
        return 2;
    }

    Umgebung& u = start.umgebung;
    u.simulation = s.simulation;
    u.jahresArchiv = s.einstellungen.jahresArchiv.value_or(false);
    u.anfragezeiten = s.anfragezeiten();
    u.setzePortGeraete(s.einstellungen.port.value_or(QString()));
    u.einstellungsDatei = s.konfigDatei;
    u.netzTeilung = s.einstellungen.teilen.value_or(QString());
    start.mqtt = s.mqttStart(QSysInfo::machineHostName(), qEnvironmentVariable(MqttPasswortVariable));
    start.ordner = waehleDatenordner(s.einstellungen.datenOrdner, standardDatenordner());
    u.datenWurzel = start.ordner.wurzel;
    u.verlaufGesperrt = start.ordner.verlaufGesperrt;
    if (const QString sperre = sperrMeldung(start.ordner); !sperre.isEmpty())
        logbuch.schreibe(sperre);
    return start;
}

// `argc` is a reference because QCoreApplication keeps one to it for its whole life.
int starteOhneFenster(int& argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    benenneAnwendung();
    std::variant<Start, int> gelesen = leseStart(app, true);
    if (const int* status = std::get_if<int>(&gelesen))
        return *status;
    Start& start = std::get<Start>(gelesen);
    // Moves only the environment out; `mqtt` and `werte` of `start` are still needed below.
    // Betrieb is declared after Programm and so is destroyed before the context it was given.
    Programm programm(std::move(start.umgebung));
    Betrieb betrieb(programm.kontext());
    return laufeOhneFenster(betrieb, start.mqtt, start.werte.web);
}

}  // namespace warmex
