/*
 * Turns the text of settings into typed values and lays one set of settings over another. A table
 * holds, for each key, a phrase saying what is expected and a reader that checks the text and
 * fills one member. setzeEinstellung finds the row for a key and runs its reader;
 * leseEinstellungsdatei does so for the keys of an INI file. A refusal travels as false plus the
 * expected phrase, which the file reader turns into a message before it goes on with the next key.
 * Readers write to the settings only after their checks have passed, so a refused value leaves the
 * member as it was.
 */
#include "app/einstellungen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <vector>

#include "common/dateien.h"
#include "common/hostport.h"
#include "kern/zeitplan.h"
#include "link/netzadresse.h"
#include "mqtt/bruecke.h"

namespace warmex {

namespace {

// Makes a path absolute without asking whether anything exists there. With the base folder
// /etc/warmex, "daten" becomes /etc/warmex/daten. Only an absolute path is cleaned of "." and
// ".."; a relative one keeps them behind the base folder.
QString pfadVon(QString text, const QString& basisOrdner)
{
    // Cutting off just the "~" keeps the slash: with the home folder /home/a, "~/x" gives
    // /home/a/x. The form "~name" is not expanded and counts as a relative path.
    if (text == u"~" || text.startsWith(u"~/"))
        text = QDir::homePath() + text.mid(1);
    return QDir::isRelativePath(text) ? QDir(basisOrdner).absoluteFilePath(text) : QDir::cleanPath(text);
}

// The control characters of ASCII, DEL, and the second control block from 0x80 to 0x9F. The
// largest match is 0x9F, so two hex digits are enough for zitiert.
bool istSteuerzeichen(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() <= 0x9F);
}

/// A name of a device or a folder: not empty, and no control characters, which would end up in
/// the lines on standard error.
bool istName(const QString& text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), istSteuerzeichen);
}

// Three outcomes: true, false, or nothing for any other text, the empty one included, so that a
// typing error is refused instead of being read as "off". Case does not matter.
std::optional<bool> wahrheitswert(const QString& text)
{
    const QString t = text.toLower();
    if (t == u"true" || t == u"yes" || t == u"on" || t == u"1")
        return true;
    if (t == u"false" || t == u"no" || t == u"off" || t == u"0")
        return false;
    return std::nullopt;
}

/// A shell's quoting, so that a value with blanks or control characters reads unambiguously.
QString zitiert(const QString& text)
{
    QString aus;
    // Backslash and double quote are escaped too, so an escape made here cannot be confused with
    // the same characters in the value: a tab becomes \x09, while a typed \x09 becomes \\x09.
    for (QChar c : text) {
        if (istSteuerzeichen(c))
            aus += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else if (c == u'"' || c == u'\\')
            aus += u'\\' + QString(c);
        else
            aus += c;
    }
    return u'"' + aus + u'"';
}

}  // namespace

// Each test asks whether a value was given, not what it is: a given false or a poll interval of 0
// replaces the lower value as well. A new member of Einstellungen needs its own pair of lines
// here, or its upper value is lost.
void Einstellungen::ueberlagere(const Einstellungen& oben)
{
    if (oben.port)
        port = oben.port;
    if (oben.datenOrdner)
        datenOrdner = oben.datenOrdner;
    if (oben.jahresArchiv)
        jahresArchiv = oben.jahresArchiv;
    // Tests the outer optional only. An "off" from above is present with an empty time inside, and
    // so replaces a time given below.
    if (oben.archivUm)
        archivUm = oben.archivUm;
    if (oben.abfrage)
        abfrage = oben.abfrage;
    if (oben.teilen)
        teilen = oben.teilen;
    if (oben.mqtt)
        mqtt = oben.mqtt;
    if (oben.mqttCa)
        mqttCa = oben.mqttCa;
    if (oben.mqttBenutzer)
        mqttBenutzer = oben.mqttBenutzer;
    if (oben.mqttClient)
        mqttClient = oben.mqttClient;
    if (oben.mqttThema)
        mqttThema = oben.mqttThema;
    if (oben.mqttEntdeckung)
        mqttEntdeckung = oben.mqttEntdeckung;
    if (oben.mqttPraefix)
        mqttPraefix = oben.mqttPraefix;
    if (oben.mqttPasswort)
        mqttPasswort = oben.mqttPasswort;
    if (oben.http)
        http = oben.http;
    if (oben.httpPasswortdatei)
        httpPasswortdatei = oben.httpPasswortdatei;
    if (oben.httpZertifikat)
        httpZertifikat = oben.httpZertifikat;
    if (oben.httpSchluessel)
        httpSchluessel = oben.httpSchluessel;
}

QString zeigbarerWert(QStringView schluessel, const QString& text)
{
    // Stands before the length cut, which would otherwise show the first 80 characters of a long
    // password.
    if (schluessel == Schluessel::MqttPasswort)
        return QStringLiteral("(not shown)");
    if (schluessel == Schluessel::Mqtt)
        return zeigbareMqttAdresse(text);
    // A value of many thousand characters would bury the message it is named in.
    constexpr qsizetype Zeigbar = 80;
    // A text of 100 characters is shown as its first 80 followed by "... (100 characters)"; one of
    // exactly 80 stays whole.
    if (text.size() > Zeigbar)
        return text.left(Zeigbar) + QStringLiteral("... (%1 characters)").arg(text.size());
    return text;
}

namespace {

/// What a setting is read from: the value without blanks at its ends, as written, and the folder
/// a relative path is taken from.
struct Eingabe {
    // References into the caller's strings, valid only while the reader runs. What a reader keeps
    // it must copy into the settings.
    const QString& text;
    const QString& roh;
    const QString& basisOrdner;
};

/// One key of the settings: what its value must be (named when it is not), and how it is read
/// into its place. `lies` may say more of what was expected.
struct Einstellungsschluessel {
    const char16_t* name;
    QString erwartet;
    // On entry the third argument already holds the row's `erwartet`; a reader may replace, extend
    // or clear it. False means the value was refused.
    std::function<bool(Einstellungen&, const Eingabe&, QString& erwartet)> lies;
};

/// A path, relative to the folder of the file or command line it came from.
auto pfad(std::optional<QString> Einstellungen::*ziel)
{
    // Builds a reader for the member `ziel` points to, so that all the plain path settings share
    // one rule. The member pointer is captured by value, as the table keeps the reader long after
    // this call.
    return [ziel](Einstellungen& e, const Eingabe& ein, QString&) {
        if (!istName(ein.text))
            return false;
        e.*ziel = pfadVon(ein.text, ein.basisOrdner);
        return true;
    };
}

auto name(std::optional<QString> Einstellungen::*ziel)
{
    // Differs from pfad in that the text is stored as it stands: no "~" and no base folder are
    // applied. Blanks inside the name are allowed.
    return [ziel](Einstellungen& e, const Eingabe& ein, QString&) {
        if (!istName(ein.text))
            return false;
        e.*ziel = ein.text;
        return true;
    };
}

auto schalter(std::optional<bool> Einstellungen::*ziel)
{
    return [ziel](Einstellungen& e, const Eingabe& ein, QString&) {
        const auto w = wahrheitswert(ein.text);
        if (!w)
            return false;
        e.*ziel = *w;
        return true;
    };
}

/// A topic of MQTT: no wildcards, no empty level at either end.
bool istThema(const QString& text)
{
    // mqttBasisFehler gives an empty text when it has no objection. The slashes at either end are
    // tested here in addition.
    return istName(text) && !text.startsWith(u'/') && !text.endsWith(u'/') && mqttBasisFehler(text).isEmpty();
}

// Built on the first call and kept for the rest of the run. A key without a row here is unknown to
// setzeEinstellung, even if Schluessel names it.
const std::vector<Einstellungsschluessel>& einstellungsschluessel()
{
    static const std::vector<Einstellungsschluessel> tabelle = {
        {Schluessel::Port, QStringLiteral("a device such as /dev/ttyUSB0"),
         [](Einstellungen& e, const Eingabe& ein, QString& erwartet) {
             if (!istName(ein.text))
                 return false;
             if (istUrl(ein.text)) {
                 // Set before parsing, so that a bad address is answered with the form of an
                 // address and not with the example of a device.
                 erwartet = QStringLiteral("tcp://HOST:PORT with a port from 1 to 65535, IPv6 as tcp://[ADDRESS]:PORT");
                 const auto adresse = leseNetzAdresse(ein.text);
                 if (!adresse)
                     return false;
                 e.port = adresse->text();
                 return true;
             }
             // A bare name is a device under /dev, as the serial port takes it.
             e.port = ein.text.contains(u'/') ? pfadVon(ein.text, ein.basisOrdner) : ein.text;
             return true;
         }},
        {Schluessel::DatenOrdner, QStringLiteral("a folder"), pfad(&Einstellungen::datenOrdner)},
        {Schluessel::JahresArchiv, QStringLiteral("true or false"), schalter(&Einstellungen::jahresArchiv)},
        {Schluessel::ArchivUm, QStringLiteral("HH:MM or off"),
         [](Einstellungen& e, const Eingabe& ein, QString&) {
             if (ein.text.compare(u"off", Qt::CaseInsensitive) == 0) {
                 // An empty inner optional, which leaves the outer one filled: given, but off.
                 // Assigning std::nullopt would empty the outer one, and the setting would count
                 // as not given.
                 e.archivUm = std::optional<QTime>();
                 return true;
             }
             const auto zeit = leseUhrzeit(ein.text);
             if (!zeit)
                 return false;
             e.archivUm = zeit;
             return true;
         }},
        {Schluessel::Abfrage, QStringLiteral("whole seconds from 0 (off) to %1").arg(LaengsteAbfrage),
         [](Einstellungen& e, const Eingabe& ein, QString&) {
             const QString& text = ein.text;
             if (text.compare(u"off", Qt::CaseInsensitive) == 0) {
                 e.abfrage = 0;
                 return true;
             }
             // Digits only, so "-1", "+5" and "1.5" are refused. At most six of them means 999999
             // at the highest, which toInt converts without overflow; "000060" is still read as
             // 60.
             if (text.isEmpty() || text.size() > 6
                 || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
                 return false;
             const int s = text.toInt();
             // The length check alone lets values such as 86401 through; 86400 is the last one
             // accepted.
             if (s > LaengsteAbfrage)
                 return false;
             e.abfrage = s;
             return true;
         }},
        // Listened at, so an address of this machine, not a name to look up.
        {Schluessel::Teilen,
         QStringLiteral("tcp://ADDRESS:PORT with an IP address of this machine or localhost, IPv6 as "
                        "tcp://[ADDRESS]:PORT"),
         [](Einstellungen& e, const Eingabe& ein, QString&) {
             const auto adresse = leseNetzAdresse(ein.text);
             // The host must be localhost or parse as an IP address; a null QHostAddress means it
             // did not, as with a host name.
             if (!adresse
                 || (adresse->host.compare(u"localhost", Qt::CaseInsensitive) != 0
                     && QHostAddress(adresse->host).isNull()))
                 return false;
             e.teilen = adresse->text();
             return true;
         }},
        // Listened at, as the share is.
        {Schluessel::Http,
         QStringLiteral("ADDRESS:PORT with an IP address of this machine or localhost, IPv6 as [ADDRESS]:PORT"),
         [](Einstellungen& e, const Eingabe& ein, QString&) {
             const auto hp = leseHostUndPort(ein.text);
             if (!hp || !hp->port
                 || (hp->host.compare(u"localhost", Qt::CaseInsensitive) != 0 && QHostAddress(hp->host).isNull()))
                 return false;
             e.http = hostFuerUrl(hp->host) + u':' + QString::number(*hp->port);
             return true;
         }},
        {Schluessel::HttpPasswortdatei, QStringLiteral("a file"), pfad(&Einstellungen::httpPasswortdatei)},
        {Schluessel::HttpZertifikat, QStringLiteral("a file"), pfad(&Einstellungen::httpZertifikat)},
        {Schluessel::HttpSchluessel, QStringLiteral("a file"), pfad(&Einstellungen::httpSchluessel)},
        {Schluessel::Mqtt,
         QStringLiteral("mqtt://HOST[:PORT] or mqtts://HOST[:PORT], with no user, password or path in it"),
         [](Einstellungen& e, const Eingabe& ein, QString&) {
             const auto adresse = leseMqttAdresse(ein.text);
             if (!adresse)
                 return false;
             e.mqtt = *adresse;
             return true;
         }},
        {Schluessel::MqttCa, QStringLiteral("a file"), pfad(&Einstellungen::mqttCa)},
        {Schluessel::MqttBenutzer, QStringLiteral("a name"), name(&Einstellungen::mqttBenutzer)},
        {Schluessel::MqttClient, QStringLiteral("a name"), name(&Einstellungen::mqttClient)},
        // Published topics hold no wildcards; the base gets "/status" and the like appended.
        {Schluessel::MqttThema,
         QStringLiteral("a topic such as warmex/keller, without +, #, NUL, a leading $ or a leading or trailing /"),
         [](Einstellungen& e, const Eingabe& ein, QString& erwartet) {
             // The rules of istThema, written out so that the reason mqttBasisFehler gives can be
             // added to the message. A failure in this first test keeps the plain phrase.
             if (!istName(ein.text) || ein.text.startsWith(u'/') || ein.text.endsWith(u'/'))
                 return false;
             if (const QString fehler = mqttBasisFehler(ein.text); !fehler.isEmpty()) {
                 erwartet += QStringLiteral(" (this one ") + fehler + u')';
                 return false;
             }
             e.mqttThema = ein.text;
             return true;
         }},
        // A topic of its own: the same rules as the base.
        {Schluessel::MqttPraefix,
         QStringLiteral("a topic such as homeassistant, without +, #, NUL, a leading $ or a leading or trailing /"),
         [](Einstellungen& e, const Eingabe& ein, QString&) {
             if (!istThema(ein.text))
                 return false;
             e.mqttPraefix = ein.text;
             return true;
         }},
        {Schluessel::MqttEntdeckung, QStringLiteral("on or off"), schalter(&Einstellungen::mqttEntdeckung)},
        // Taken as written: blanks at its ends may belong to it.
        {Schluessel::MqttPasswort, QStringLiteral("a password without control characters"),
         [](Einstellungen& e, const Eingabe& ein, QString& erwartet) {
             // Tests `roh` because that is what gets stored. Trimming also removes tabs and line
             // ends, so a password ending in a tab would pass a test of `text`.
             if (std::any_of(ein.roh.begin(), ein.roh.end(), istSteuerzeichen))
                 return false;
             erwartet.clear();
             e.mqttPasswort = ein.roh;
             return true;
         }},
    };
    return tabelle;
}

}  // namespace

bool setzeEinstellung(Einstellungen& e, QStringView schluessel, const QString& roh, const QString& basisOrdner,
                      QString& erwartet)
{
    // Stays empty when no row matches, which is how a caller tells an unknown key from a malformed
    // value. That holds only together with false; after true the content of `erwartet` means
    // nothing.
    erwartet.clear();
    for (const Einstellungsschluessel& k : einstellungsschluessel()) {
        // The comparison is case-sensitive: "Port" is not "port".
        if (schluessel != QStringView(k.name))
            continue;
        // Copied before the reader runs, since the reader may change it.
        erwartet = k.erwartet;
        const QString text = roh.trimmed();
        return k.lies(e, Eingabe{text, roh, basisOrdner}, erwartet);
    }
    return false;
}

Einstellungen leseEinstellungsdatei(const QString& pfad, QStringList& meldungen)
{
    Einstellungen e;
    const QString name = QDir::toNativeSeparators(pfad);
    // A pipe or a device would keep the start waiting, a huge file its memory.
    QByteArray bytes;
    // Decides only whether the file is fit to be parsed. QSettings then reads it by its path, so
    // this check has to come first.
    switch (leseDatei(pfad, GroessteEinstellungsdatei, Uebergroesse::Ablehnen, bytes)) {
    case Dateiergebnis::Ok:
        break;
    case Dateiergebnis::Fehlt:
        return e;
    case Dateiergebnis::KeineDatei:
        meldungen += QStringLiteral("%1: not a regular file; its settings are ignored").arg(name);
        return e;
    case Dateiergebnis::ZuGross:
        meldungen += QStringLiteral("%1: larger than %2 bytes; its settings are ignored")
                         .arg(name, QString::number(GroessteEinstellungsdatei));
        return e;
    default:
        meldungen += QStringLiteral("%1: cannot be read; its settings are ignored").arg(name);
        return e;
    }
    const QFileInfo info(pfad);
    QSettings datei(pfad, QSettings::IniFormat);
    // Catches a file that can be read but is not well-formed INI as well.
    if (datei.status() != QSettings::NoError) {
        meldungen += QStringLiteral("%1: cannot be read; its settings are ignored").arg(name);
        return e;
    }
    // Relative paths count from the folder of the file, not from the working directory:
    // "data-dir=daten" in /etc/warmex/warmex.conf means /etc/warmex/daten.
    const QString basis = info.absolutePath();
    // Keys below a section heading arrive as "section/key"; they match no row and are reported as
    // unknown.
    for (const QString& schluessel : datei.allKeys()) {
        // Lines commented out with "#" read as keys; ";" is the format's own comment.
        if (schluessel.startsWith(u'#'))
            continue;
        const QVariant wert = datei.value(schluessel);
        QString erwartet;
        if (wert.typeId() == QMetaType::QStringList) {
            // The format splits a value at its commas unless it stands in double quotes.
            if (!setzeEinstellung(e, schluessel, QString(), basis, erwartet) && erwartet.isEmpty())
                meldungen += QStringLiteral("%1: unknown key %2; ignored").arg(name, zitiert(schluessel));
            else
                meldungen += QStringLiteral("%1: %2 has a value with a comma; put it in double quotes. Ignored")
                                 .arg(name, zitiert(schluessel));
            continue;
        }
        const QString text = wert.toString();
        if (setzeEinstellung(e, schluessel, text, basis, erwartet))
            continue;
        // A refused password appears as its placeholder without quotes, so that the placeholder
        // does not read like the value itself.
        if (erwartet.isEmpty())
            meldungen += QStringLiteral("%1: unknown key %2; ignored").arg(name, zitiert(schluessel));
        else
            meldungen += QStringLiteral("%1: \"%2\" has the malformed value %3 (expected %4); ignored")
                             .arg(name, schluessel,
                                  schluessel == Schluessel::MqttPasswort ? zeigbarerWert(schluessel, text)
                                                                         : zitiert(zeigbarerWert(schluessel, text)),
                                  erwartet);
    }
    // Comes after the loop, when it is known whether a password was taken. Only the read bit for
    // others counts: mode 644 gives the message, 640 does not.
    if (e.mqttPasswort && (QFile::permissions(pfad) & QFileDevice::ReadOther))
        meldungen += QStringLiteral("%1 holds the MQTT password and every user may read it; make it readable only "
                                    "by its owner (chmod 600)")
                         .arg(name);
    return e;
}

// Only builds the path and creates nothing; leseEinstellungsdatei accepts that the file may be
// missing.
QString benutzerEinstellungsdatei()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("warmex/warmex.conf"));
}

}  // namespace warmex
