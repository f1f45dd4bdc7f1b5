/*
 * Declares the command line's options and turns a parsed line into the values one start runs with.
 * werteAus() gathers the options given as one layer of settings, reads the settings file, lays
 * that layer over it and then checks what only the merged result can show. The first failure ends
 * it with `fehler` set, so the remaining values count only while that is empty. anfragezeiten()
 * and mqttStart() are asked afterwards and fill in what depends on the kind of start. The parser
 * must have parsed the arguments before werteAus() looks at it.
 */
#include "app/befehlszeile.h"

#include <QCryptographicHash>

#include <QDir>
#include <QFileInfo>
#include <string_view>

#include "app/datenordner.h"
#include "common/hostport.h"
#include "link/netzadresse.h"

namespace warmex {

// The help text of --data-dir calls standardDatenordner(), which outside Windows takes its folder
// from QStandardPaths. That path contains the application's name, so the name has to be set before
// a Befehlszeile is built, or the help shows another folder.
Befehlszeile::Befehlszeile()
    : ohneFenster(QStringLiteral("headless"),
                  QStringLiteral("Run without any window or display: the one-second cycle, the daily files and the "
                                 "requests by time, one line per event on standard error.")),
      simulation(QStringLiteral("simulation"),
                 QStringLiteral("Start with the simulated controller; the serial port stays closed.")),
      port(QStringLiteral("port"),
           QStringLiteral("Serial device that stands for COM1, or tcp://HOST:PORT for a serial-to-network bridge "
                          "(raw TCP, as ser2net offers it)."),
           QStringLiteral("DEVICE")),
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
      teilen(
          QStringLiteral("share"),
          QStringLiteral("Also offer the serial line this program owns to Warmex programs on other machines, at "
                         "tcp://ADDRESS:PORT (best 127.0.0.1, which admits only users who may open the device, reached "
                         "through ssh -L; any other address admits every host that reaches it)."),
          QStringLiteral("tcp://ADDRESS:PORT")),
      konfig(QStringLiteral("config"),
             QStringLiteral("Settings file (default ~/.config/warmex/warmex.conf); the command line overrides it."),
             QStringLiteral("FILE")),
      steuerung(QStringLiteral("control"),
                QStringLiteral("Read commands from standard input, one per line: P, V or A sends that request; status "
                               "prints the main window's texts as JSON.")),
      mqtt(QStringLiteral("mqtt"),
           QStringLiteral("Publish the live values, parameters and daily files to this MQTT broker: mqtt://HOST[:PORT] "
                          "(default port 1883) or mqtts://HOST[:PORT] (TLS, default port 8883). The password comes "
                          "from the settings file (mqtt-password) or the environment (%1).")
               .arg(QLatin1String(MqttPasswortVariable)),
           QStringLiteral("URL")),
      mqttCa(QStringLiteral("mqtt-ca"),
             QStringLiteral("CA certificate (PEM) for mqtts:// (default the system's certificates)."),
             QStringLiteral("FILE")),
      mqttBenutzer(QStringLiteral("mqtt-user"), QStringLiteral("User name at the MQTT broker."),
                   QStringLiteral("NAME")),
      mqttClient(QStringLiteral("mqtt-client"), QStringLiteral("MQTT client id (default warmex-<host name>)."),
                 QStringLiteral("NAME")),
      mqttThema(QStringLiteral("mqtt-topic"), QStringLiteral("MQTT topic base (default warmex/<host name>)."),
                QStringLiteral("BASE")),
      mqttEntdeckung(QStringLiteral("mqtt-discovery"),
                     QStringLiteral("Publish the Home Assistant discovery configurations: on (default) or off."),
                     QStringLiteral("on|off")),
      mqttPraefix(QStringLiteral("mqtt-discovery-prefix"),
                  QStringLiteral("Topic prefix of the discovery configurations (default homeassistant)."),
                  QStringLiteral("PREFIX")),
      http(QStringLiteral("http"),
           QStringLiteral("Serve the web page (read only) at ADDRESS:PORT, an IP address of this machine or "
                          "localhost, IPv6 as [ADDRESS]:PORT. Any address but loopback needs --http-password-file."),
           QStringLiteral("ADDRESS:PORT")),
      httpPasswortdatei(QStringLiteral("http-password-file"),
                        QStringLiteral("The web page's password, as --hash-password writes it."),
                        QStringLiteral("FILE")),
      httpZertifikat(QStringLiteral("http-cert"), QStringLiteral("Serve HTTPS with this certificate (PEM)."),
                     QStringLiteral("FILE")),
      httpSchluessel(QStringLiteral("http-key"), QStringLiteral("The private key (PEM) of --http-cert."),
                     QStringLiteral("FILE")),
      hashPasswort(QStringLiteral("hash-password"),
                   QStringLiteral("Read a password from standard input and print the line of a password file for "
                                  "--http-password-file."))
{
    parser.setApplicationDescription(QStringLiteral("Warmex: Bedienung und Archiv der Heizungssteuerung"));
    parser.addHelpOption();
    parser.addVersionOption();
    // The parser takes copies; the members stay as the handles by which werteAus() asks for
    // values. A new option needs its member and its place in this list, since asking the parser
    // for an option it was not given yields only a warning and "not set".
    parser.addOptions({ohneFenster,       simulation,     port,           datenOrdner,    jahresArchiv, archivUm,
                       abfrage,           teilen,         konfig,         steuerung,      mqtt,         mqttCa,
                       mqttBenutzer,      mqttClient,     mqttThema,      mqttEntdeckung, mqttPraefix,  http,
                       httpPasswortdatei, httpZertifikat, httpSchluessel, hashPasswort});
}

Anfragezeiten Startwerte::anfragezeiten() const
{
    // A setting that is present wins in both kinds of start. With nothing set, a headless start
    // gets 00:15, while a window leaves `archivUm` empty.
    Anfragezeiten z;
    if (einstellungen.archivUm)
        z.archivUm = *einstellungen.archivUm;
    else if (ohneFenster)
        z.archivUm = QTime(0, 15);
    // 0 stands for no polling; the service then reports the variables as "only as pushed".
    z.abfrageSekunden = einstellungen.abfrage.value_or(0);
    return z;
}

std::optional<MqttStart> Startwerte::mqttStart(const QString& hostName, const QString& umgebungsPasswort) const
{
    const Einstellungen& e = einstellungen;
    // The broker's address alone decides: without it the other MQTT settings have no effect.
    if (!e.mqtt)
        return std::nullopt;
    MqttStart m;
    m.zugang.adresse = *e.mqtt;
    m.zugang.caDatei = e.mqttCa.value_or(QString());
    m.zugang.benutzer = e.mqttBenutzer.value_or(QString());
    // Emptiness decides, not presence: a variable that exists but is empty still falls back to the
    // settings file.
    m.zugang.passwort = !umgebungsPasswort.isEmpty() ? umgebungsPasswort : e.mqttPasswort.value_or(QString());
    // Two clients with one id throw each other off the broker: a Warmex with a base of its own, or
    // the simulated one, gets an id of its own.
    QString kennung = QStringLiteral("warmex-") + (hostName.isEmpty() ? QStringLiteral("warmex") : hostName);
    // Keeps the id short whatever the topic: a part of 64 characters is appended as it is, one of
    // 65 gives way to the first 16 hex digits of the whole topic's SHA-1. The hash only shortens.
    // As it depends on the topic alone, the same settings give the same id at every start.
    if (e.mqttThema) {
        const QString teil = Nachricht::kennungAus(*e.mqttThema);
        kennung
            += u'-'
               + (teil.size() <= 64
                      ? teil
                      : QString::fromLatin1(
                          QCryptographicHash::hash(e.mqttThema->toUtf8(), QCryptographicHash::Sha1).toHex().left(16)));
    }
    // Comes on top of the topic's part: host "pi" and the part "keller" give "warmex-pi-keller",
    // and "warmex-pi-keller-simulation" when simulated.
    if (simulation)
        kennung += QStringLiteral("-simulation");
    // An id that was set is used as it stands, without the topic's part or the suffix for the
    // simulation.
    m.zugang.clientKennung = e.mqttClient.value_or(kennung);
    m.basis = e.mqttThema.value_or(QString());
    m.entdeckung = e.mqttEntdeckung.value_or(true);
    m.praefix = e.mqttPraefix.value_or(QStringLiteral("homeassistant"));
    return m;
}

// The order of the steps decides which error is reported when there are several: malformed options
// first, before any file is read, then --config, the shared line and last the web page. Messages
// gathered up to a failure stay in `meldungen`.
Startwerte werteAus(const Befehlszeile& b, const QString& standardKonfig, const QString& arbeitsOrdner,
                    const QString& systemKonfig)
{
    const QCommandLineParser& p = b.parser;
    Startwerte s;
    s.ohneFenster = p.isSet(b.ohneFenster);
    s.simulation = p.isSet(b.simulation);
    s.steuerung = p.isSet(b.steuerung);

    // Holds only what the command line says. It is kept apart until the settings file has been
    // read, because it has to be laid over that file's values.
    Einstellungen befehl;
    // The key picks the setting and also names the option in the error message as "--" plus key,
    // so key and option name must be spelled alike.
    const std::pair<const QCommandLineOption&, const char16_t*> mitWert[] = {
        {b.port, Schluessel::Port},
        {b.datenOrdner, Schluessel::DatenOrdner},
        {b.archivUm, Schluessel::ArchivUm},
        {b.abfrage, Schluessel::Abfrage},
        {b.teilen, Schluessel::Teilen},
        {b.mqtt, Schluessel::Mqtt},
        {b.mqttCa, Schluessel::MqttCa},
        {b.mqttBenutzer, Schluessel::MqttBenutzer},
        {b.mqttClient, Schluessel::MqttClient},
        {b.mqttThema, Schluessel::MqttThema},
        {b.mqttEntdeckung, Schluessel::MqttEntdeckung},
        {b.mqttPraefix, Schluessel::MqttPraefix},
        {b.http, Schluessel::Http},
        {b.httpPasswortdatei, Schluessel::HttpPasswortdatei},
        {b.httpZertifikat, Schluessel::HttpZertifikat},
        {b.httpSchluessel, Schluessel::HttpSchluessel},
    };
    for (const auto& [option, schluessel] : mitWert) {
        if (!p.isSet(option))
            continue;
        QString erwartet;
        // An option given twice counts with its last value: after --poll 10 --poll 60 this is
        // "60".
        const QString wert = p.value(option);
        if (!setzeEinstellung(befehl, schluessel, wert, arbeitsOrdner, erwartet)) {
            s.fehler = QStringLiteral("--%1: malformed value \"%2\" (expected %3)")
                           .arg(QString::fromUtf16(schluessel), zeigbarerWert(schluessel, wert), erwartet);
            return s;
        }
    }
    // The option takes no value, so the command line can ask for the buttons but cannot refuse
    // them.
    if (p.isSet(b.jahresArchiv))
        befehl.jahresArchiv = true;

    if (p.isSet(b.konfig)) {
        // An empty name would name the working folder.
        if (p.value(b.konfig).isEmpty()) {
            s.fehler = QStringLiteral("--config: malformed value \"\" (expected a file)");
            return s;
        }
        // An absolute name stays as it is; "w.conf" with the working folder /home/haus becomes
        // /home/haus/w.conf. Stored before the check, so that the message names the full path.
        s.konfigDatei = QDir(arbeitsOrdner).absoluteFilePath(p.value(b.konfig));
        if (!QFileInfo::exists(s.konfigDatei)) {
            s.fehler = QStringLiteral("settings file %1 does not exist").arg(QDir::toNativeSeparators(s.konfigDatei));
            return s;
        }
    } else {
        s.konfigDatei = standardKonfig;
    }
    // Trouble in the file goes to `meldungen` and the start goes on, whereas a malformed option
    // above ends it.
    s.einstellungen = leseEinstellungsdatei(s.konfigDatei, s.meldungen);
    s.einstellungen.ueberlagere(befehl);
    // Checked on the merged settings, so that --share on the command line is also caught with a
    // network port from the file. The port adopted below needs no such check, as only a device is
    // taken there.
    if (s.einstellungen.teilen && s.einstellungen.port && istUrl(*s.einstellungen.port)) {
        s.fehler = QStringLiteral("--share offers a serial device; the network line %1 is not shared")
                       .arg(*s.einstellungen.port);
        return s;
    }
    if (!p.isSet(b.konfig) && !s.einstellungen.port && !systemKonfig.isEmpty()) {
        // The service's file: what else is wrong in it is the service's to report.
        QStringList dessen;
        const Einstellungen dienst = leseEinstellungsdatei(systemKonfig, dessen);
        if (dienst.port && !istUrl(*dienst.port))
            s.einstellungen.port = dienst.port;
        else if (dienst.port)
            s.meldungen += QStringLiteral("%1 names the network line %2, which is not shared; set port= in %3 for "
                                          "this program")
                               .arg(QDir::toNativeSeparators(systemKonfig), *dienst.port,
                                    QDir::toNativeSeparators(s.konfigDatei));
    }
    if (const Einstellungen& e = s.einstellungen; e.http) {
        const auto hp = leseHostUndPort(*e.http);
        WebStart w;
        w.adresse = hp->host.compare(u"localhost", Qt::CaseInsensitive) == 0 ? QHostAddress(QHostAddress::LocalHost)
                                                                             : QHostAddress(hp->host);
        w.port = quint16(*hp->port);
        if (e.httpPasswortdatei) {
            // A password file that was named but gives no password ends the start, with the reason
            // in `fehler`; the page is not offered without it.
            w.passwort = lesePasswortdatei(*e.httpPasswortdatei, s.fehler);
            if (!w.passwort)
                return s;
        }
        // True when exactly one of the two is set. Both or neither may pass.
        if (e.httpZertifikat.has_value() != e.httpSchluessel.has_value()) {
            s.fehler = QStringLiteral("--http-cert and --http-key go together");
            return s;
        }
        w.zertifikat = e.httpZertifikat.value_or(QString());
        w.schluessel = e.httpSchluessel.value_or(QString());
        // Needs to know whether a password was read, so it follows that step. An empty text means
        // the address is accepted.
        s.fehler = pruefeWebAdresse(w.adresse, w.passwort.has_value());
        if (!s.fehler.isEmpty())
            return s;
        // Set last, so `web` stays empty whenever one of the checks fails.
        s.web = w;
    }
    return s;
}

QByteArray passwortZeile(QByteArrayView eingabe)
{
    QByteArray zeile = eingabe.toByteArray();
    // Only the first line counts: "geheim\r\nmehr" is cut to "geheim\r" here and to "geheim"
    // below.
    if (const qsizetype ende = zeile.indexOf('\n'); ende >= 0)
        zeile.truncate(ende);
    // Takes off one carriage return, as a Windows line end leaves it. Spaces stay, since they may
    // belong to the password.
    if (zeile.endsWith('\r'))
        zeile.chop(1);
    // Input of nothing but a line end arrives here empty too, and gives no line instead of the
    // hash of an empty password.
    if (zeile.isEmpty())
        return {};
    return Passworthash::aus(QString::fromUtf8(zeile)).zeile() + '\n';
}

QString systemEinstellungsdatei()
{
#ifdef Q_OS_WIN
    // The empty name makes werteAus() skip the search for the service's port.
    return {};
#else
    return QStringLiteral("/etc/warmex.conf");
#endif
}

// Works on the raw arguments, so it needs neither a parser nor an application object. Only the
// exact spelling counts; "--headless=1" is not recognised.
bool hatOhneFenster(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        // What follows "--" is no longer an option: "warmex -- --headless" gives false.
        if (a == "--")
            return false;
        if (a == "--headless")
            return true;
    }
    return false;
}

}  // namespace warmex
