#include "app/befehlszeile.h"

#include <QDir>
#include <QFileInfo>
#include <string_view>

#include "app/datenordner.h"

namespace warmex {

Befehlszeile::Befehlszeile()
    : ohneFenster(QStringLiteral("headless"),
                  QStringLiteral("Run without any window or display: the one-second cycle, the daily files and the "
                                 "requests by time, one line per event on standard error.")),
      simulation(QStringLiteral("simulation"),
                 QStringLiteral("Start with the simulated controller; the serial port stays closed.")),
      port(QStringLiteral("port"), QStringLiteral("Serial device that stands for COM1."), QStringLiteral("DEVICE")),
      datenOrdner(QStringLiteral("data-dir"),
                  QStringLiteral("Folder holding Archiv/ and Jahr/ (default %1, created on first start).")
                      .arg(QDir::toNativeSeparators(standardDatenordner())),
                  QStringLiteral("DIR")),
      jahresArchiv(QStringLiteral("year-archive"), QStringLiteral("Show the year archive buttons of the main window.")),
      archivUm(QStringLiteral("archive-at"),
               QStringLiteral("Request the archive every day at this PC time, and once at start (default 00:15 with "
                              "--headless); off for none."),
               QStringLiteral("HH:MM")),
      abfrage(QStringLiteral("poll"), QStringLiteral("Request the variables every SECONDS (default off)."),
              QStringLiteral("SECONDS")),
      konfig(QStringLiteral("config"),
             QStringLiteral("Settings file (default ~/.config/warmex/warmex.conf); the command line overrides it."),
             QStringLiteral("FILE")),
      steuerung(QStringLiteral("control"),
                QStringLiteral("Read commands from standard input, one per line: P, V or A sends that request; status "
                               "prints the main window's texts as JSON."))
{
    parser.setApplicationDescription(QStringLiteral("Warmex: Bedienung und Archiv der Heizungssteuerung"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({ohneFenster, simulation, port, datenOrdner, jahresArchiv, archivUm, abfrage, konfig, steuerung});
}

Anfragezeiten Startwerte::anfragezeiten() const
{
    Anfragezeiten z;
    if (einstellungen.archivUm)
        z.archivUm = *einstellungen.archivUm;
    else if (ohneFenster)
        z.archivUm = QTime(0, 15);
    z.abfrageSekunden = einstellungen.abfrage.value_or(0);
    return z;
}

Startwerte werteAus(const Befehlszeile& b, const QString& standardKonfig, const QString& arbeitsOrdner)
{
    const QCommandLineParser& p = b.parser;
    Startwerte s;
    s.ohneFenster = p.isSet(b.ohneFenster);
    s.simulation = p.isSet(b.simulation);
    s.steuerung = p.isSet(b.steuerung);

    Einstellungen befehl;
    const std::pair<const QCommandLineOption&, const char16_t*> mitWert[] = {
        {b.port, Schluessel::Port},
        {b.datenOrdner, Schluessel::DatenOrdner},
        {b.archivUm, Schluessel::ArchivUm},
        {b.abfrage, Schluessel::Abfrage},
    };
    for (const auto& [option, schluessel] : mitWert) {
        if (!p.isSet(option))
            continue;
        QString erwartet;
        const QString wert = p.value(option);
        if (!setzeEinstellung(befehl, schluessel, wert, arbeitsOrdner, erwartet)) {
            s.fehler = QStringLiteral("--%1: malformed value \"%2\" (expected %3)")
                           .arg(QString::fromUtf16(schluessel), wert, erwartet);
            return s;
        }
    }
    if (p.isSet(b.jahresArchiv))
        befehl.jahresArchiv = true;

    if (p.isSet(b.konfig)) {
        s.konfigDatei = QDir(arbeitsOrdner).absoluteFilePath(p.value(b.konfig));
        if (!QFileInfo::exists(s.konfigDatei)) {
            s.fehler = QStringLiteral("settings file %1 does not exist").arg(QDir::toNativeSeparators(s.konfigDatei));
            return s;
        }
    } else {
        s.konfigDatei = standardKonfig;
    }
    s.einstellungen = leseEinstellungsdatei(s.konfigDatei, s.meldungen);
    s.einstellungen.ueberlagere(befehl);
    return s;
}

bool hatOhneFenster(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (a == "--")
            return false;
        if (a == "--headless")
            return true;
    }
    return false;
}

}  // namespace warmex
