#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStyleFactory>
#include <QSysInfo>
#include <memory>
#include <optional>
#include <string_view>

#include "app/anzeigewaechter.h"
#include "app/befehlszeile.h"
#include "app/betrieb.h"
#include "app/datenordner.h"
#include "app/dienst.h"
#include "app/programm.h"
#include "app/stoppsignal.h"
#include "app/widgets/fernsteuerung.h"
#include "app/widgets/form1.h"
#include "app/widgets/ordnerhinweis.h"
#include "common/logbuch.h"
#include "common/speicherrueckgabe.h"
#include "common/widgets/vbcontrols.h"
#include "kern/widgets/meldung.h"

using namespace warmex;

namespace {

/// True when the command line only asks for the help or version text.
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

}  // namespace

int main(int argc, char* argv[])
{
    halteGrosseBloeckeEinzeln();
    // Until the environment is there, which then takes over.
    const Logbuch& logbuch = Logbuch::standard();
    // Without a window the program runs on the core application alone: no display, no platform
    // plug-in.
    const bool ohneFenster = hatOhneFenster(argc, argv);
    // The help and version texts are printed before any window opens, so they must not need a
    // display: without one the default platform would abort the program first.
    if (!ohneFenster && nurAuskunft(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a display the platform plug-in would abort the program with a message of its own:
    // a wrong option is answered first, then one line says what is missing.
    const bool fensterStart = !ohneFenster && !nurAuskunft(argc, argv);
    if (fensterStart) {
        Befehlszeile probe;
        QStringList argumente;
        for (int i = 0; i < argc; ++i)
            argumente << QString::fromLocal8Bit(argv[i]);
        if (!probe.parser.parse(argumente)) {
            logbuch.schreibe(probe.parser.errorText());
            return 1;
        }
        // A malformed value (a broker URL that does not parse) is named before the display.
        const Startwerte probewerte
            = werteAus(probe, benutzerEinstellungsdatei(), QDir::currentPath(), systemEinstellungsdatei());
        if (!probewerte.fehler.isEmpty()) {
            logbuch.schreibe(probewerte.fehler);
            return 2;
        }
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            logbuch.schreibe(keineAnzeigeMeldung());
            return 2;
        }
    }
#else
    const bool fensterStart = false;
#endif
    std::unique_ptr<QCoreApplication> app;
    if (ohneFenster) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // A display that is named but does not answer is the same as none.
        std::optional<AnzeigeWaechter> waechter;
        if (fensterStart)
            waechter.emplace();
        app = std::make_unique<QApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("warmex"));
    // No display name: the platform would append it to every window caption ("Warmex V250611 — Warmex").
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgrammVersion));
    if (!ohneFenster) {
        // One style everywhere, so that graphical buttons show their back colour on every desktop.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Also the icon of message boxes and of any window that does not set its own.
        QApplication::setWindowIcon(warmexIcon());
    }

    Befehlszeile befehlszeile;
    befehlszeile.parser.process(*app);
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
    const Startwerte s
        = werteAus(befehlszeile, benutzerEinstellungsdatei(), QDir::currentPath(), systemEinstellungsdatei());
    for (const QString& m : s.meldungen)
        logbuch.schreibe(m);
    if (!s.fehler.isEmpty() || (ohneFenster && s.steuerung)) {
        logbuch.schreibe(s.fehler.isEmpty()
                             ? QStringLiteral("--control needs the window; it does not go with --headless")
                             : s.fehler);
        return 2;
    }

    Umgebung u;
    u.simulation = s.simulation;
    u.jahresArchiv = s.einstellungen.jahresArchiv.value_or(false);
    u.anfragezeiten = s.anfragezeiten();
    u.setzePortGeraete(s.einstellungen.port.value_or(QString()));
    u.einstellungsDatei = s.konfigDatei;
    u.netzTeilung = s.einstellungen.teilen.value_or(QString());
    const std::optional<MqttStart> mqtt
        = s.mqttStart(QSysInfo::machineHostName(), qEnvironmentVariable(MqttPasswortVariable));
    const Datenordner ordner = waehleDatenordner(s.einstellungen.datenOrdner, standardDatenordner());
    u.datenWurzel = ordner.wurzel;
    u.verlaufGesperrt = ordner.verlaufGesperrt;
    if (const QString sperre = sperrMeldung(ordner); !sperre.isEmpty())
        logbuch.schreibe(sperre);
    if (ohneFenster) {
        Programm programm(std::move(u));
        Betrieb betrieb(programm.kontext());
        return laufeOhneFenster(betrieb, mqtt, s.web);
    }

    setzeStandardMeldungen(u);
    if (!ordner.fehlendesArchiv.isEmpty())
        u.logbuch.schreibe(QStringLiteral("archive folder %1 does not exist; no daily files will be written")
                               .arg(QDir::toNativeSeparators(ordner.fehlendesArchiv)));
    Programm programm(std::move(u));
    Betrieb betrieb(programm.kontext());
    Form1 form1(betrieb);
    // A logout or shutdown ends the window as "Ende" does, with every day that has come written.
    StoppSignal stopp;
    QObject::connect(&stopp, &StoppSignal::empfangen, &form1, &Form1::beende);
    form1.show();
    if (!ordner.fehlendesArchiv.isEmpty())
        zeigeOrdnerHinweis(form1, ordner);
    if (mqtt)
        betrieb.verbindeMqtt(*mqtt);
    std::unique_ptr<Webseite> webseite;
    if (!starteWebseite(s.web, betrieb, webseite))
        return 2;
    std::unique_ptr<Fernsteuerung> fern;
    if (s.steuerung)
        fern = std::make_unique<Fernsteuerung>(programm.kontext(), form1);
    return QCoreApplication::exec();
}
