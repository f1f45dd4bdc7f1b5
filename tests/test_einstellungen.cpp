// Settings that last: the settings file, the command line laid over it, and the data folder
// rule, on real files in a temporary folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include "app/befehlszeile.h"
#include "app/datenordner.h"
#include "app/einstellungen.h"
#include "common/dateien.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

struct Fall {
    const char* name;
    const char* datei;  // the settings file's text; nullptr: no file
    std::vector<const char*> argumente;
    // Expected, "" for not given.
    const char* port;
    const char* daten;
    const char* jahr;  // "true", "false"
    const char* archiv;  // "HH:MM", "off"
    int abfrage;  // -1: not given
    std::vector<const char*> meldungen;  // parts of each message, in order
    const char* fehler = "";
};

QString alsText(const std::optional<std::optional<QTime>>& a)
{
    if (!a)
        return {};
    return *a ? (*a)->toString(QStringLiteral("HH:mm")) : QStringLiteral("off");
}

// %D stands for the folder of the settings file and of the working directory.
// clang-format off
const std::vector<Fall> Faelle = {
    {"NurDatei",
     "[General]\nport=/dev/ttyUSB0\ndata-dir=/srv/warmex\nyear-archive=true\narchive-at=06:30\npoll=30\n",
     {}, "/dev/ttyUSB0", "/srv/warmex", "true", "06:30", 30, {}},
    {"NurBefehlszeile", nullptr,
     {"--port", "ttyUSB1", "--data-dir", "/daten", "--year-archive", "--archive-at", "23:59", "--poll", "5"},
     "ttyUSB1", "/daten", "true", "23:59", 5, {}},
    {"BefehlszeileGewinnt",
     "[General]\nport=/dev/ttyS1\ndata-dir=/srv/warmex\nyear-archive=false\narchive-at=06:30\npoll=30\n",
     {"--port", "/dev/ttyACM0", "--archive-at", "off", "--poll", "0"},
     "/dev/ttyACM0", "/srv/warmex", "false", "off", 0, {}},
    {"FehlerhafteWerteWerdenGenanntUndUebergangen",
     "[General]\nport=/dev/ttyS1\nyear-archive=vielleicht\narchive-at=24:00\npoll=86401\ndata-dir=\n",
     {},
     "/dev/ttyS1", "", "", "", -1,
     // QSettings hands the keys over in alphabetical order.
     {"%F: \"archive-at\" has the malformed value \"24:00\" (expected HH:MM or off); ignored",
      "%F: \"data-dir\" has the malformed value \"\" (expected a folder); ignored",
      "%F: \"poll\" has the malformed value \"86401\" (expected whole seconds from 0 (off) to 86400); ignored",
      "%F: \"year-archive\" has the malformed value \"vielleicht\" (expected true or false); ignored"}},
    {"UnbekannterSchluesselUndKomma",
     "[General]\nprot=/dev/ttyS1\ndata-dir=/a,b\n#poll=5\n; archive-at=01:00\n[Anderes]\npoll=7\n",
     {},
     "", "", "", "", -1,
     {"%F: unknown key \"Anderes/poll\"; ignored",
      "%F: \"data-dir\" has a value with a comma; put it in double quotes. Ignored",
      "%F: unknown key \"prot\"; ignored"}},
    {"AnfuehrungszeichenUndSteuerzeichen",
     "[General]\ndata-dir=\"/a,b\"\nport=\"\\x1b[2J\"\n",
     {},
     "", "/a,b", "", "", -1,
     {"%F: \"port\" has the malformed value \"\\x1b[2J\" (expected a device such as /dev/ttyUSB0); ignored"}},
    {"SteuerzeichenImSchluessel",
     "[General]\n\x1b[31mrot\x1b[0m=1\nport=/dev/ttyS1\n",
     {},
     "/dev/ttyS1", "", "", "", -1,
     {"%F: unknown key \"\\x1b[31mrot\\x1b[0m\"; ignored"}},
    {"RelativePfadeVomOrtDerDatei",
     "[General]\nport=dev/regler.tty\ndata-dir=daten\n",
     {},
     "%D/dev/regler.tty", "%D/daten", "", "", -1, {}},
    {"RelativePfadeDerBefehlszeileVomArbeitsordner", nullptr,
     {"--port", "demo/regler.tty", "--data-dir", "demo"},
     "%D/demo/regler.tty", "%D/demo", "", "", -1, {}},
    {"FehlendeDatei", nullptr, {}, "", "", "", "", -1, {}},
    {"GenannteDateiFehlt", nullptr, {"--config", "gibtsnicht.conf"},
     "", "", "", "", -1, {}, "settings file %D/gibtsnicht.conf does not exist"},
    {"LeererDateiname", nullptr, {"--config", ""},
     "", "", "", "", -1, {}, "--config: malformed value \"\" (expected a file)"},
    {"FehlerhafteOption", nullptr, {"--poll", "eine Minute"},
     "", "", "", "", -1, {}, "--poll: malformed value \"eine Minute\" (expected whole seconds from 0 (off) to 86400)"},
    {"FehlerhafteUhrzeitAlsOption", nullptr, {"--archive-at", "7:30"},
     "", "", "", "", -1, {}, "--archive-at: malformed value \"7:30\" (expected HH:MM or off)"},
};
// clang-format on

void PrintTo(const Fall& f, std::ostream* os) { *os << f.name; }

class EinstellungenTabelle : public ::testing::TestWithParam<Fall> {};

}  // namespace

TEST_P(EinstellungenTabelle, DateiUndBefehlszeile)
{
    const Fall& f = GetParam();
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("warmex.conf"));
    if (f.datei)
        schreibeBytes(datei, f.datei);
    auto ersetze = [&](const char* text) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("%D"), ordner.path())
            .replace(QStringLiteral("%F"), datei);
    };

    Befehlszeile b;
    QStringList args{QStringLiteral("warmex")};
    for (const char* a : f.argumente)
        args += QString::fromUtf8(a);
    ASSERT_TRUE(b.parser.parse(args)) << b.parser.errorText().toStdString();
    const Startwerte s = werteAus(b, datei, ordner.path());

    EXPECT_EQ(s.fehler, ersetze(f.fehler));
    if (*f.fehler)
        return;
    const Einstellungen& e = s.einstellungen;
    EXPECT_EQ(e.port.value_or(QString()), ersetze(f.port));
    EXPECT_EQ(e.datenOrdner.value_or(QString()), ersetze(f.daten));
    EXPECT_EQ(e.jahresArchiv ? (*e.jahresArchiv ? "true" : "false") : "", std::string(f.jahr));
    EXPECT_EQ(alsText(e.archivUm), QString::fromUtf8(f.archiv));
    EXPECT_EQ(e.abfrage.value_or(-1), f.abfrage);
    QStringList erwartet;
    for (const char* m : f.meldungen)
        erwartet += ersetze(m);
    EXPECT_EQ(s.meldungen, erwartet);
}

INSTANTIATE_TEST_SUITE_P(Faelle, EinstellungenTabelle, ::testing::ValuesIn(Faelle),
                         [](const auto& info) { return std::string(info.param.name); });

// A settings file is a few lines: one larger than the cap is not read at all, and said so.
TEST(Einstellungen, UebergrosseDateiWirdAbgelehnt)
{
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("warmex.conf"));
    const QByteArray kopf = "[General]\nport=/dev/ttyUSB0\n";
    for (const qint64 groesse : {GroessteEinstellungsdatei, GroessteEinstellungsdatei + 1}) {
        SCOPED_TRACE(groesse);
        QByteArray text = kopf + QByteArray(groesse - kopf.size() - 1, ';') + '\n';
        ASSERT_EQ(text.size(), groesse);
        schreibeBytes(datei, text);
        QStringList meldungen;
        const Einstellungen e = leseEinstellungsdatei(datei, meldungen);
        if (groesse <= GroessteEinstellungsdatei) {
            EXPECT_EQ(e.port.value_or(QString()), "/dev/ttyUSB0");
            EXPECT_EQ(meldungen, QStringList());
        } else {
            EXPECT_FALSE(e.port);
            EXPECT_EQ(meldungen, QStringList{datei
                                             + QStringLiteral(": larger than 1048576 bytes; its settings are "
                                                              "ignored")});
        }
    }
}

// The day's "A" is at 00:15 without a window unless set otherwise; the window asks only when
// it is set.
TEST(Einstellungen, ArchivzeitJeNachBetrieb)
{
    struct {
        QStringList args;
        std::optional<QTime> erwartet;
    } const faelle[] = {
        {{QStringLiteral("--headless")}, QTime(0, 15)},
        {{QStringLiteral("--headless"), QStringLiteral("--archive-at"), QStringLiteral("03:00")}, QTime(3, 0)},
        {{QStringLiteral("--headless"), QStringLiteral("--archive-at"), QStringLiteral("off")}, std::nullopt},
        {{}, std::nullopt},
        {{QStringLiteral("--archive-at"), QStringLiteral("03:00")}, QTime(3, 0)},
    };
    QTemporaryDir ordner;
    for (const auto& f : faelle) {
        Befehlszeile b;
        ASSERT_TRUE(b.parser.parse(QStringList{QStringLiteral("warmex")} + f.args));
        const Startwerte s = werteAus(b, ordner.filePath(QStringLiteral("keine.conf")), ordner.path());
        EXPECT_EQ(s.anfragezeiten().archivUm, f.erwartet) << f.args.join(u' ').toStdString();
    }
}

// The values the help and the example settings name are taken, on the command line and in the
// file alike, up to the documented limits; one step beyond is refused.
TEST(Einstellungen, DokumentierteWerteUndGrenzen)
{
    struct Fall {
        const char* schluessel;
        const char* text;
        const char* erwartet;  // nullptr: refused
        bool alsOption = true;  // the option takes this value too
    };
    // clang-format off
    const Fall faelle[] = {
        {"year-archive", "true", "true", false}, {"year-archive", "on", "true", false},
        {"year-archive", "yes", "true", false},  {"year-archive", "1", "true", false},
        {"year-archive", "FALSE", "false", false}, {"year-archive", "off", "false", false},
        {"year-archive", "ja", nullptr, false},
        {"mqtt-discovery", "on", "true"},        {"mqtt-discovery", "off", "false"},
        {"mqtt-discovery", "true", "true"},      {"mqtt-discovery", "aus", nullptr},
        {"poll", "0", "0"},                      {"poll", "1", "1"},
        {"poll", "86400", "86400"},              {"poll", "86401", nullptr},
        {"poll", "-1", nullptr},                 {"poll", "1.5", nullptr},
        // Six digits at most: a number too long for an int would read as 0, that is off.
        {"poll", "000060", "60"},                {"poll", "0000060", nullptr},
        {"poll", "99999999999", nullptr},
        {"archive-at", "00:00", "00:00"},        {"archive-at", "23:59", "23:59"},
        {"archive-at", "off", "off"},            {"archive-at", "24:00", nullptr},
        {"mqtt-topic", "haus/keller", "haus/keller"}, {"mqtt-topic", "$SYS/warmex", nullptr},
        {"mqtt-topic", "haus/+", nullptr},       {"mqtt-discovery-prefix", "ha", "ha"},
        {"mqtt-discovery-prefix", "ha/#", nullptr},
        {"share", "tcp://127.0.0.1:2001", "tcp://127.0.0.1:2001"}, {"share", "tcp://[::1]:2001", "tcp://[::1]:2001"},
        {"share", "tcp://LOCALHOST:2001", "tcp://LOCALHOST:2001"}, {"share", "tcp://heizraum:2001", nullptr},
        {"share", "tcp://127.0.0.1", nullptr},   {"share", "127.0.0.1:2001", nullptr},
        // Two keys of the same kind, each in its own place.
        {"mqtt-user", "erika", "erika"},         {"mqtt-client", "warmex-keller", "warmex-keller"},
    };
    // clang-format on
    const auto wert = [](const Einstellungen& e, const QString& schluessel) -> QString {
        const auto wahr
            = [](const std::optional<bool>& b) { return b ? QString::fromLatin1(*b ? "true" : "false") : QString(); };
        if (schluessel == u"year-archive")
            return wahr(e.jahresArchiv);
        if (schluessel == u"mqtt-discovery")
            return wahr(e.mqttEntdeckung);
        if (schluessel == u"poll")
            return e.abfrage ? QString::number(*e.abfrage) : QString();
        if (schluessel == u"mqtt-topic")
            return e.mqttThema.value_or(QString());
        if (schluessel == u"mqtt-discovery-prefix")
            return e.mqttPraefix.value_or(QString());
        if (schluessel == u"share")
            return e.teilen.value_or(QString());
        if (schluessel == u"mqtt-user")
            return e.mqttBenutzer.value_or(QString()) + (e.mqttClient ? QStringLiteral("|client") : QString());
        if (schluessel == u"mqtt-client")
            return e.mqttClient.value_or(QString()) + (e.mqttBenutzer ? QStringLiteral("|user") : QString());
        return alsText(e.archivUm);
    };
    QTemporaryDir ordner;
    int nr = 0;
    for (const Fall& f : faelle) {
        const QString schluessel = QString::fromLatin1(f.schluessel);
        // A file of its own each time: a settings file read before, of the same size and time,
        // would be taken from the settings' cache.
        const QString datei = ordner.filePath(QStringLiteral("warmex%1.conf").arg(++nr));
        SCOPED_TRACE(testing::Message() << f.schluessel << "=" << f.text);
        {
            SCOPED_TRACE("in the settings file");
            schreibeBytes(datei, QByteArray("[General]\n") + f.schluessel + "=" + f.text + "\n");
            Befehlszeile b;
            ASSERT_TRUE(b.parser.parse({QStringLiteral("warmex")}));
            const Startwerte s = werteAus(b, datei, ordner.path());
            EXPECT_EQ(s.fehler, QString());
            EXPECT_EQ(s.meldungen.size(), f.erwartet ? 0 : 1) << s.meldungen.join(u'\n').toStdString();
            EXPECT_EQ(wert(s.einstellungen, schluessel), QString::fromLatin1(f.erwartet ? f.erwartet : ""));
        }
        if (f.alsOption) {
            SCOPED_TRACE("on the command line");
            Befehlszeile b;
            ASSERT_TRUE(b.parser.parse(
                {QStringLiteral("warmex"), QStringLiteral("--") + schluessel, QString::fromLatin1(f.text)}));
            const Startwerte s = werteAus(b, ordner.filePath(QStringLiteral("keine.conf")), ordner.path());
            EXPECT_EQ(s.fehler.isEmpty(), f.erwartet != nullptr) << s.fehler.toStdString();
            if (f.erwartet) {
                EXPECT_EQ(wert(s.einstellungen, schluessel), QString::fromLatin1(f.erwartet));
            }
        }
    }
}

// A refused value is named whole up to 80 characters; a longer one by its first 80 and its
// length, in the settings file's message and the option's alike.
TEST(Einstellungen, AbgelehnterWertNachAchtzigZeichenGekuerzt)
{
    QTemporaryDir ordner;
    for (const qsizetype laenge : {80, 81}) {
        SCOPED_TRACE(laenge);
        // The last character tells whether the cut came after it.
        const QString wert = QString(laenge - 1, u'7') + u'x';
        const QString gezeigt = laenge <= 80 ? wert : wert.left(80) + QStringLiteral("... (81 characters)");
        const QString datei = ordner.filePath(QStringLiteral("warmex%1.conf").arg(laenge));
        schreibeBytes(datei, "[General]\narchive-at=" + wert.toLatin1() + "\n");
        Befehlszeile b;
        ASSERT_TRUE(b.parser.parse({QStringLiteral("warmex")}));
        const Startwerte s = werteAus(b, datei, ordner.path());
        EXPECT_EQ(s.meldungen, QStringList{datei + QStringLiteral(": \"archive-at\" has the malformed value \"")
                                           + gezeigt + QStringLiteral("\" (expected HH:MM or off); ignored")});

        Befehlszeile option;
        ASSERT_TRUE(option.parser.parse({QStringLiteral("warmex"), QStringLiteral("--poll"), wert}));
        EXPECT_EQ(werteAus(option, ordner.filePath(QStringLiteral("keine.conf")), ordner.path()).fehler,
                  QStringLiteral("--poll: malformed value \"") + gezeigt
                      + QStringLiteral("\" (expected whole seconds from 0 (off) to 86400)"));
    }
}

// Without a window the program starts on the core application alone, decided before the command
// line is parsed: the same answer as the parser's, and after "--" nothing is an option.
TEST(Befehlszeile, OhneFensterVorDemParser)
{
    struct Fall {
        std::vector<const char*> args;
        bool ohneFenster;
    };
    const Fall faelle[] = {
        {{"--headless"}, true},
        {{"--simulation", "--headless", "--poll", "5"}, true},
        {{"--data-dir", "/srv/warmex", "--headless"}, true},
        {{"--", "--headless"}, false},
        {{"--simulation", "--", "--headless"}, false},
        {{}, false},
        {{"--simulation"}, false},
    };
    for (const Fall& f : faelle) {
        std::vector<QByteArray> bytes{"warmex"};
        for (const char* a : f.args)
            bytes.emplace_back(a);
        std::vector<char*> argv;
        QStringList args;
        for (QByteArray& b : bytes) {
            argv.push_back(b.data());
            args << QString::fromLatin1(b);
        }
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_EQ(hatOhneFenster(int(argv.size()), argv.data()), f.ohneFenster);
        Befehlszeile b;
        ASSERT_TRUE(b.parser.parse(args)) << b.parser.errorText().toStdString();
        EXPECT_EQ(b.parser.isSet(b.ohneFenster), f.ohneFenster);
    }
}

// A port written as a URL is a network line: tcp://HOST:PORT, an IPv6 address in brackets,
// kept in one spelling. Anything else written as a URL ends the start (on the command line) or
// is passed over (in the file), never taken for a device.
TEST(Einstellungen, NetzleitungAlsPort)
{
    struct {
        const char* text;
        const char* erwartet;  // nullptr: malformed
    } const faelle[] = {
        {"tcp://heizraum:2000", "tcp://heizraum:2000"},
        {"TCP://192.168.1.20:4001", "tcp://192.168.1.20:4001"},
        {"tcp://[fd00::17]:2000", "tcp://[fd00::17]:2000"},
        {"tcp://[::1]:65535", "tcp://[::1]:65535"},
        {"tcp://heizraum", nullptr},
        {"tcp://heizraum:", nullptr},
        {"tcp://heizraum:0", nullptr},
        {"tcp://heizraum:65536", nullptr},
        {"tcp://heizraum:020000", nullptr},
        {"tcp://heizraum:2000/", nullptr},
        {"tcp://heizraum:2000x", nullptr},
        {"tcp://user@heizraum:2000", nullptr},
        {"tcp://heiz raum:2000", nullptr},
        {"tcp://:2000", nullptr},
        {"tcp://fd00::17:2000", nullptr},
        {"tcp://[fd00::17:2000", nullptr},
        {"tcp://[heizraum]:2000", nullptr},
        {"udp://heizraum:2000", nullptr},
        {"rfc2217://heizraum:2000", nullptr},
        {"tcp:///dev/ttyUSB0", nullptr},
    };
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("warmex.conf"));
    for (const auto& f : faelle) {
        const QString text = QString::fromUtf8(f.text);
        Befehlszeile b;
        ASSERT_TRUE(b.parser.parse({QStringLiteral("warmex"), QStringLiteral("--port"), text}));
        const Startwerte s = werteAus(b, ordner.filePath(QStringLiteral("keine.conf")), ordner.path());
        if (f.erwartet) {
            EXPECT_EQ(s.fehler, "") << f.text;
            EXPECT_EQ(s.einstellungen.port.value_or(QString()), QString::fromUtf8(f.erwartet)) << f.text;
        } else {
            EXPECT_EQ(s.fehler, QStringLiteral("--port: malformed value \"%1\" (expected tcp://HOST:PORT with a port "
                                               "from 1 to 65535, IPv6 as tcp://[ADDRESS]:PORT)")
                                    .arg(text))
                << f.text;
        }

        schreibeBytes(datei, "[General]\nport=" + text.toUtf8() + "\n");
        QStringList meldungen;
        const Einstellungen e = leseEinstellungsdatei(datei, meldungen);
        EXPECT_EQ(e.port.value_or(QString()), QString::fromUtf8(f.erwartet ? f.erwartet : "")) << f.text;
        EXPECT_EQ(meldungen.size(), f.erwartet ? 0 : 1) << f.text;
    }
}

// Neither option nor setting: the per-user default is created, private (0700), with Archiv/ and
// Jahr/. A folder
// the user named is never created, and its missing archive folder is named.
TEST(Datenordner, StandardWirdAngelegtGenannterNicht)
{
    QTemporaryDir t;
    const QString standard = t.filePath(QStringLiteral("share/warmex"));
    const Datenordner d = waehleDatenordner(std::nullopt, standard);
    EXPECT_EQ(d.wurzel, standard);
    EXPECT_FALSE(d.genannt);
    EXPECT_TRUE(QDir(standard + QStringLiteral("/Archiv")).exists());
    EXPECT_TRUE(QDir(standard + QStringLiteral("/Jahr")).exists());
    EXPECT_EQ(d.fehlendesArchiv, QString());
    EXPECT_EQ(QFileInfo(standard).permissions()
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                     | QFile::ExeOther),
              QFile::Permissions())
        << "the user's alone";

    const QString genannt = t.filePath(QStringLiteral("anderswo"));
    const Datenordner g = waehleDatenordner(genannt, standard);
    EXPECT_TRUE(g.genannt);
    EXPECT_FALSE(QDir(genannt).exists());
    EXPECT_EQ(g.fehlendesArchiv, genannt + QStringLiteral("/Archiv"));

    // Named and there, but without its archive folder: still not created.
    QDir().mkpath(genannt);
    EXPECT_EQ(waehleDatenordner(genannt, standard).fehlendesArchiv, genannt + QStringLiteral("/Archiv"));
    EXPECT_FALSE(QDir(genannt + QStringLiteral("/Archiv")).exists());

    // A default that cannot be created (a file stands in its way) is named as missing.
    schreibeBytes(t.filePath(QStringLiteral("datei")), "x");
    const QString versperrt = t.filePath(QStringLiteral("datei/warmex"));
    EXPECT_EQ(waehleDatenordner(std::nullopt, versperrt).fehlendesArchiv, versperrt + QStringLiteral("/Archiv"));
}
