// The messages of the MQTT bridge, built from the tables as the cycle fills them: compared with
// the files under data/mqtt/ (WARMEX_GOLDEN=schreiben writes them anew), and their edges.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <time.h>

#include "kern/simulation.h"
#include "kern/tagesdatei.h"
#include "kern/werte.h"
#include "kern/zustand.h"
#include "mqtt/bruecke.h"
#include "mqtt/jsonschreiber.h"
#include "mqtt/nachrichten.h"
#include "tests/testkit.h"

using namespace warmex;

namespace {

// Shared by the tests below. The empty second argument selects the default topic base, so topics
// start with warmex/heizraum and ids with warmex_warmex_heizraum; the literals further down rely
// on both.
const MqttGeraet Geraet = mqttGeraet(QStringLiteral("heizraum"), QString());

// A parse error is reported but does not stop the test. The caller then gets an empty object, in
// which every lookup yields undefined, so further failures after the first usually have the same
// cause.
QJsonObject objekt(const QByteArray& json)
{
    QJsonParseError fehler{};
    const QJsonDocument d = QJsonDocument::fromJson(json, &fehler);
    EXPECT_EQ(fehler.error, QJsonParseError::NoError) << json.constData();
    return d.object();
}

/// Compares a payload with its file, which holds the same JSON laid out for reading: the same
/// values (numbers exactly), and the payload compact, one line without blanks between tokens.
void vergleiche(const QString& name, const QByteArray& inhalt)
{
    const QString pfad = qEnvironmentVariable("WARMEX_TESTDATA") + QStringLiteral("/mqtt/") + name;
    QJsonParseError fehler{};
    const QJsonDocument ist = QJsonDocument::fromJson(inhalt, &fehler);
    // An ASSERT leaves only this helper, so the calling test goes on to its next file. Standing
    // before the write branch, it also keeps a payload that is no JSON from replacing a stored
    // file.
    ASSERT_EQ(fehler.error, QJsonParseError::NoError) << inhalt.constData();
    // In this mode nothing is compared: the run passes whatever the payload holds, so a second run
    // without the variable is needed to check the new files.
    if (qEnvironmentVariable("WARMEX_GOLDEN") == u"schreiben") {
        QDir().mkpath(QFileInfo(pfad).path());
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt + '\n');  // in the payload's own order; lay it out with any JSON formatter
        return;
    }
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(pfad);
    const QJsonDocument erwartet = QJsonDocument::fromJson(f.readAll());
    ASSERT_FALSE(erwartet.isNull()) << qPrintable(pfad);
    // Both sides pass through QJsonDocument, which sorts the keys of an object. Layout and key
    // order of the stored file therefore do not matter, while the order inside arrays does.
    EXPECT_EQ(QString::fromUtf8(ist.toJson(QJsonDocument::Compact)),
              QString::fromUtf8(erwartet.toJson(QJsonDocument::Compact)))
        << qPrintable(name);
    // Sorting keys does not change the length, so equal sizes mean no blanks between tokens. A
    // number or an escape written longer than Qt writes it would fail here too.
    EXPECT_EQ(inhalt.size(), ist.toJson(QJsonDocument::Compact).size()) << "not compact: " << inhalt.constData();
}

// Takes the simulator's reply for one family through the real scanner, so the messages are built
// from a table filled by parsing and not by hand.
WerteTabelle gescannt(QChar familie)
{
    WerteTabelle t;
    ScanWerte(simAntwortText(QString(familie)), familie, t);
    return t;
}

// TZ belongs to the whole process, so the fixture sets it before each test and puts the saved text
// back afterwards. Tests that touch no local time use plain TEST instead.
class Nachrichten : public ::testing::Test {
protected:
    // The archive's day start carries the local offset; one zone for every machine.
    void SetUp() override
    {
        m_tz = qEnvironmentVariable("TZ");
        qputenv("TZ", "Europe/Berlin");
        // The C library reads TZ again only when told to. Without this call a zone cached earlier
        // could stay in force and shift the offsets the archive tests expect.
        tzset();
    }
    void TearDown() override
    {
        qputenv("TZ", m_tz.toUtf8());
        tzset();
    }
    QString m_tz;
};

}  // namespace

TEST_F(Nachrichten, AntwortenWieAbgelegt)
{
    const QString v = simAntwortText(u"V");
    const qsizetype p = v.indexOf(u"V001");
    // Date and time stand right before the identifier, each eight characters and a semicolon: 8 +
    // 1 + 8 + 1 = 18, so the date begins at p - 18 and the time at p - 9.
    vergleiche(QStringLiteral("state.json"), Nachricht::zustand(gescannt(u'V'), v.mid(p - 18, 8), v.mid(p - 9, 8)));
    vergleiche(QStringLiteral("parameter.json"), Nachricht::parameter(gescannt(u'P')));
    vergleiche(QStringLiteral("archiv.json"), Nachricht::archiv(dekodiereTag(u"A260109.csv", simAntwortText(u"A"))));

    // One object keyed by topic lets a single file hold all configurations. Inserting sorts by
    // topic and would merge two messages with the same topic, so neither order nor count is proved
    // here.
    QJsonObject entdeckung;
    for (const MqttNachricht& n : Nachricht::entdeckung(Geraet))
        entdeckung.insert(n.thema, objekt(n.inhalt));
    vergleiche(QStringLiteral("entdeckung.json"), QJsonDocument(entdeckung).toJson(QJsonDocument::Compact));
}

// The files above compare values, not their order; what home automation gets is also pinned
// to the byte: the archive message and every discovery configuration in the order they are
// published, the program version left out. A change that is meant renews the figure printed.
TEST_F(Nachrichten, ArchivUndEntdeckungAufsByte)
{
    // The line breaks after each topic and payload keep the borders between them in the hashed
    // bytes, so text cannot move from one to the next unnoticed.
    QByteArray alles = Nachricht::archiv(dekodiereTag(u"A260109.csv", simAntwortText(u"A"))) + '\n';
    for (const MqttNachricht& n : Nachricht::entdeckung(Geraet))
        alles += n.thema.toUtf8() + '\n' + n.inhalt + '\n';
    // Has to happen before hashing, otherwise each new program version would change the digest
    // although no message changed its form.
    alles.replace(ProgrammVersion, "<version>");
    // Compared as hex text, so a failure prints the new digest in the form in which it is entered
    // here.
    EXPECT_EQ(QCryptographicHash::hash(alles, QCryptographicHash::Sha256).toHex().toStdString(),
              "81aadf26a50a0be785c2dae98a2b39384b420ff885c3dcc076f6e0431d2b5054");
}

TEST_F(Nachrichten, WerteUndIhreRaender)
{
    // Room values come in tenths, the others in whole degrees; what is no number is null.
    struct Fall {
        int nr;
        const char* roh;
        const char* schluessel;
        QJsonValue wert;
    };
    // Traced by number: 1 divides by ten, so "215" gives 21.5 and "-12" gives -1.2, while 2 to 4
    // keep whole degrees. Blanks around a number and one leading plus are accepted (" 48 ",
    // "+53"); a blank inside, a second sign, hex digits or an unfinished exponent are not. "1e999"
    // reads like a number but exceeds the range of a double, so it is null as well.
    const Fall faelle[] = {
        {1, "215", "raumtemperatur", 21.5},
        {1, "-12", "raumtemperatur", -1.2},
        {1, "", "raumtemperatur", QJsonValue::Null},
        {1, "2x1", "raumtemperatur", QJsonValue::Null},
        {2, "-5", "aussentemperatur", -5},
        {2, "nan", "aussentemperatur", QJsonValue::Null},
        {3, " 48 ", "wassertemperatur", 48},
        {4, "1e999", "vorlauftemperatur", QJsonValue::Null},
        {1, "21.5.3", "raumtemperatur", QJsonValue::Null},
        {2, "1-2", "aussentemperatur", QJsonValue::Null},
        {2, "--5", "aussentemperatur", QJsonValue::Null},
        {3, "4 8", "wassertemperatur", QJsonValue::Null},
        {3, "1e", "wassertemperatur", QJsonValue::Null},
        {3, ".", "wassertemperatur", QJsonValue::Null},
        {4, "0x10", "vorlauftemperatur", QJsonValue::Null},
        {4, "+-5", "vorlauftemperatur", QJsonValue::Null},
        {4, "+53", "vorlauftemperatur", 53},
        {5, "1", "brenner", QStringLiteral("ein")},
        {5, "0", "brenner", QStringLiteral("aus")},
        {5, "", "brenner", QJsonValue::Null},
        {11, "3", "notbetrieb", 3},
    };
    for (const Fall& f : faelle) {
        // A fresh table for each case, with a single entry, so no value of an earlier case can
        // stand in for a missing one.
        WerteTabelle V;
        V[f.nr] = QString::fromUtf8(f.roh);
        const QJsonObject o = objekt(Nachricht::zustand(V, QStringLiteral("09.01.26"), QStringLiteral("08:04:41")));
        // A missing key gives undefined, which is not equal to null. The null cases therefore
        // demand that the key is present and explicitly null, not merely left out.
        EXPECT_EQ(o[QString::fromLatin1(f.schluessel)].toObject()[u"wert"], f.wert) << f.nr << " " << f.roh;
        EXPECT_EQ(o[u"zeitpunkt"], QStringLiteral("2026-01-09T08:04:41"));
    }
    WerteTabelle V;
    V[11] = QStringLiteral("3");
    // Without date and time the message is still built, and the emergency stage carries a readable
    // text beside its number.
    EXPECT_EQ(objekt(Nachricht::zustand(V, {}, {}))[u"notbetrieb"].toObject()[u"text"], QStringLiteral("Stufe 3"));
    // June has 30 days, and the time is empty too: a timestamp that cannot be formed becomes null
    // instead of rolling over to a neighbouring day.
    EXPECT_EQ(objekt(Nachricht::zustand(V, QStringLiteral("31.06.11"), {}))[u"zeitpunkt"], QJsonValue::Null);

    // A day's file: a value that does not fit its counter, one that is missing and one without its
    // closing ";" are null, as the viewer leaves them unchanged; the last line of an identifier wins.
    const QString datei = QStringLiteral("09.01.26;23:50:00;A004;34;[min] Time Brenner\r\n"
                                         "09.01.26;23:50:00;A004;40;[min] Time Brenner\r\n"
                                         "09.01.26;23:50:00;A012;300;[°C] Temperatur min. Wasser\r\n"
                                         "09.01.26;23:50:00;A006;-12;[°C] Temperatur min. Innen\r\n"
                                         "09.01.26;23:50:00;A009;-7\r\n"
                                         "09.01.26;23:50:00;A005;60;[min] Time Warmexspumpe\r\n"
                                         "09.01.26;23:50:00;A003;42;[min] Time Wasserpumpe\r\n");
    // Both A004 lines are read and the later 40 replaces 34. A012 with 300 does not fit, A009
    // lacks the closing semicolon, and the burner's switching count has no line at all; these
    // three end as null while the rest of the day stays usable.
    const QJsonObject a = objekt(Nachricht::archiv(dekodiereTag(u"A260109.csv", datei)));
    EXPECT_EQ(a[u"brenner"].toObject()[u"laufzeit_min"], 40);
    // Consumption is not in the file but follows from the running time: 40 minutes give 1.2, which
    // is 0.03 per minute.
    EXPECT_EQ(a[u"brenner"].toObject()[u"verbrauch_qm"], 1.2);
    EXPECT_EQ(a[u"brenner"].toObject()[u"schaltungen"], QJsonValue::Null);
    EXPECT_EQ(a[u"heizpumpe"].toObject()[u"laufzeit_min"], 60);
    // The two pumps have different rates. Here 60 minutes give 0.01 kWh, which is 10 W; the water
    // pump's 42 minutes give 0.042 kWh, which is 60 W.
    EXPECT_EQ(a[u"heizpumpe"].toObject()[u"verbrauch_kwh"], 0.01);
    EXPECT_EQ(a[u"wasserpumpe"].toObject()[u"laufzeit_min"], 42);
    EXPECT_EQ(a[u"wasserpumpe"].toObject()[u"verbrauch_kwh"], 0.042);
    EXPECT_EQ(a[u"wasser"].toObject()[u"min"], QJsonValue::Null);
    EXPECT_EQ(a[u"aussen"].toObject()[u"min"], QJsonValue::Null);
    // Room values are tenths in the archive as well, so the raw -12 becomes -1.2.
    EXPECT_EQ(a[u"raum"].toObject()[u"min"], -1.2);
    EXPECT_EQ(a[u"tag"], QStringLiteral("2026-01-09"));
    EXPECT_EQ(a[u"beginn"], QStringLiteral("2026-01-09T00:00:00+01:00"));
    // Same text, other file name: the lines still say 09.01.26, yet the day is in July. The date
    // thus comes from the name, and the offset follows summer time, +02:00 instead of January's
    // +01:00.
    EXPECT_EQ(objekt(Nachricht::archiv(dekodiereTag(u"A260709.csv", datei)))[u"beginn"],
              QStringLiteral("2026-07-09T00:00:00+02:00"));
    // A name that holds no day gives null, although each line of the text carries a date that
    // could have been taken.
    EXPECT_EQ(objekt(Nachricht::archiv(dekodiereTag(u"Notiz.txt", datei)))[u"tag"], QJsonValue::Null);
}

// Two topic bases on one host are two devices in home automation, and their names differ too.
TEST(MqttGeraet, NameNenntEineEigeneBasis)
{
    struct Fall {
        const char* basis;
        bool simulation;
        const char* name;
        const char* themenBasis;
    };
    // Writing out the default base changes nothing against leaving it empty. Another base is added
    // to the name in brackets, as it was given: the simulation suffix goes into the topic base and
    // the name, but not into the brackets.
    const Fall faelle[] = {
        {"", false, "Warmex heizraum", "warmex/heizraum"},
        {"warmex/heizraum", false, "Warmex heizraum", "warmex/heizraum"},
        {"", true, "Warmex heizraum Simulation", "warmex/heizraum/simulation"},
        {"warmex/keller", false, "Warmex heizraum (warmex/keller)", "warmex/keller"},
        {"warmex/keller", true, "Warmex heizraum Simulation (warmex/keller)", "warmex/keller/simulation"},
    };
    for (const Fall& f : faelle) {
        const MqttGeraet g = mqttGeraet(QStringLiteral("heizraum"), QString::fromUtf8(f.basis), f.simulation);
        EXPECT_EQ(g.name, QString::fromUtf8(f.name)) << f.basis;
        EXPECT_EQ(g.basis, QString::fromUtf8(f.themenBasis)) << f.basis;
    }
}

TEST_F(Nachrichten, EntdeckungUnterEinemGeraet)
{
    const std::vector<MqttNachricht> n = Nachricht::entdeckung(Geraet);
    // Collects the ids; duplicates collapse in a set, which the size comparison after the loop
    // makes visible.
    QSet<QString> ids;
    for (const MqttNachricht& m : n) {
        const QJsonObject o = objekt(m.inhalt);
        EXPECT_TRUE(m.thema.startsWith(u"homeassistant/sensor/") || m.thema.startsWith(u"homeassistant/binary_sensor/"))
            << qPrintable(m.thema);
        // The component is taken from the topic itself, so this line really checks the shape of
        // the topic and that its third part is the unique_id. The component is limited by the
        // check before.
        EXPECT_EQ(
            m.thema,
            QStringLiteral("homeassistant/%1/%2/config").arg(m.thema.section(u'/', 1, 1), o[u"unique_id"].toString()));
        EXPECT_EQ(o[u"availability"].toArray().first()[u"topic"], QStringLiteral("warmex/heizraum/status"));
        EXPECT_EQ(o[u"device"].toObject()[u"sw_version"], QStringLiteral("V250611"));
        // Home Assistant groups entities by this identifier, so it must be the same in each
        // configuration for all of them to appear under one device.
        EXPECT_EQ(o[u"device"].toObject()[u"identifiers"].toArray().first(), QStringLiteral("warmex_warmex_heizraum"));
        ids.insert(o[u"unique_id"].toString());
    }
    EXPECT_EQ(ids.size(), qsizetype(n.size()));  // no two entities share an id
    // Dot, slash, blank and umlaut each become one underscore, hence the two at the end.
    EXPECT_EQ(Nachricht::kennungAus(u"heiz.raum/1 ä"), QStringLiteral("heiz_raum_1__"));
}

TEST(JsonSchreiber, TexteUndZahlen)
{
    // Whatever the controller sends stands in the JSON as the same text; numbers in their
    // shortest exact form, and what is no number as null.
    const QString fremd = QStringLiteral("a\"b\\c\r\n\x01\x7f°€\x1f\t");
    JsonSchreiber j;
    // The numbers are chosen for their edges: -0.1 * 3 is not exactly -0.3 and needs 17 digits to
    // survive, and 1e21 is beyond a 64-bit integer.
    j.auf().text("t", fremd).zahl("a", 4.4).zahl("b", -0.1 * 3).zahl("c", 1e21).zahl("d", std::nullopt);
    j.zahl("e", std::numeric_limits<double>::infinity()).auf("f").liste("l").text(u"x").text(u"y").listeZu().zu();
    // The chain before closed only the list and the inner object; this zu() closes the outer one.
    // The result is taken from the writer as an rvalue, and j is not used again.
    const QByteArray json = std::move(j.zu()).ergebnis();
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(o[u"t"].toString(), fremd) << json.constData();
    EXPECT_EQ(o[u"a"].toDouble(), 4.4);
    // Exact comparison on purpose: reading the text back must give the identical double, so a
    // writer that rounds would fail here.
    EXPECT_EQ(o[u"b"].toDouble(), -0.1 * 3);
    EXPECT_EQ(o[u"c"].toDouble(), 1e21);
    // isNull() is false for a missing key, so both keys have to be written, one for the empty
    // optional and one for infinity, which JSON cannot express.
    EXPECT_TRUE(o[u"d"].isNull() && o[u"e"].isNull());
    EXPECT_EQ(o[u"f"][u"l"].toArray(), (QJsonArray{QStringLiteral("x"), QStringLiteral("y")}));
    // Pins the six-character form for control characters; a short \r or \n would parse to the same
    // text but fail here.
    EXPECT_TRUE(json.startsWith(R"({"t":"a\"b\\c\u000d\u000a\u0001)")) << json.constData();
    EXPECT_TRUE(json.contains(R"(\u001f\u0009")")) << json.constData();
    // The cast matters where char is signed: the UTF-8 bytes of ° and € would be negative there
    // and count as control characters.
    EXPECT_TRUE(std::none_of(json.begin(), json.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        << "no control character stands unescaped";
}

// The README's example configuration is what the program publishes for it, not a copy by hand.
TEST_F(Nachrichten, BeispielImReadme)
{
    QFile f(qEnvironmentVariable("WARMEX_TESTDATA") + QStringLiteral("/../../README.md"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(f.readAll());
    const QString thema = QStringLiteral("homeassistant/sensor/warmex_warmex_heizraum_raumtemperatur/config");
    // Searches for the topic in brackets and backticks, so the example is found by the place that
    // names it and other JSON blocks in the README are passed over.
    const qsizetype bei = readme.indexOf(QStringLiteral("(`") + thema + u'`');
    ASSERT_GE(bei, 0);
    // The opening fence with its line break is eight characters long, so the slice starts at the
    // first character of the JSON.
    const qsizetype anfang = readme.indexOf(u"```json\n", bei) + 8;
    const qsizetype ende = readme.indexOf(u"```", anfang);
    const QJsonObject beispiel = objekt(readme.sliced(anfang, ende - anfang).toUtf8());
    for (const MqttNachricht& n : Nachricht::entdeckung(mqttGeraet(QStringLiteral("heizraum"), QString()))) {
        if (n.thema == thema) {
            // Compared as objects, so the README may lay out and order the example freely. On
            // failure the indented text is printed, ready to be pasted in.
            EXPECT_EQ(beispiel, objekt(n.inhalt)) << "write it as:\n"
                                                  << QJsonDocument(objekt(n.inhalt)).toJson().constData();
            return;
        }
    }
    // Reached only when no published topic matched; without it a renamed entity would let the test
    // pass with nothing compared.
    ADD_FAILURE() << "no such configuration";
}

namespace {

/// What `{{ value_json.a.b }}` or `{{ value_json['a']['b'] }}` yields from `nachricht`;
/// undefined when the path is not there.
QJsonValue ausVorlage(const QString& vorlage, const QJsonObject& nachricht)
{
    QString pfad = vorlage;
    if (!pfad.startsWith(u"{{ value_json") || !pfad.endsWith(u" }}"))
        return QJsonValue(QJsonValue::Undefined);
    // The opening "{{ value_json" has 13 characters and the closing " }}" has 3, together 16. What
    // remains, such as ['a']['b'], turns into .a.b, and the split drops the empty part before the
    // first dot. A template with a filter, as in "b | int", leaves a part that is no key and so
    // ends as undefined.
    pfad = pfad.mid(13, pfad.size() - 16).replace(u"']['"_qs, u"."_qs).replace(u"['"_qs, u"."_qs).remove(u"']"_qs);
    QJsonValue v = nachricht;
    for (const QString& teil : pfad.split(u'.', Qt::SkipEmptyParts)) {
        // A key that holds null counts as found and is returned as null; only a path that breaks
        // off is undefined.
        if (!v.isObject() || !v.toObject().contains(teil))
            return QJsonValue(QJsonValue::Undefined);
        v = v.toObject()[teil];
    }
    return v;
}

}  // namespace

// Every discovery configuration against the rules of its component: the keys it needs, device
// and state classes that fit its unit, the availability that fits what it shows, and a template
// that finds its value in the message of its topic.
TEST_F(Nachrichten, EntdeckungFeldFuerFeld)
{
    struct Fall {
        // The tail of the unique_id, behind the device's identifier and an underscore.
        const char* objekt;
        const char* komponente;
        const char* thema;  // behind the base
        const char* klasse;  // device_class, nullptr: none
        const char* einheit;
        const char* zustandsklasse;
        // Expects entity_category "diagnostic"; otherwise the key must be absent or empty.
        bool diagnose;
        bool live;  // needs the controller
    };
    // clang-format off
    const Fall faelle[] = {
        {"regler_verbunden", "binary_sensor", "regler", "connectivity", nullptr, nullptr, true, false},
        {"raumtemperatur", "sensor", "state", "temperature", "°C", "measurement", false, true},
        {"aussentemperatur", "sensor", "state", "temperature", "°C", "measurement", false, true},
        {"wassertemperatur", "sensor", "state", "temperature", "°C", "measurement", false, true},
        {"vorlauftemperatur", "sensor", "state", "temperature", "°C", "measurement", false, true},
        {"brenner", "binary_sensor", "state", "running", nullptr, nullptr, false, true},
        {"wasserpumpe", "binary_sensor", "state", "running", nullptr, nullptr, false, true},
        {"heizpumpe", "binary_sensor", "state", "running", nullptr, nullptr, false, true},
        {"brenner_laufzeit_min", "sensor", "archiv", "duration", "min", "total", false, false},
        {"heizpumpe_laufzeit_min", "sensor", "archiv", "duration", "min", "total", false, false},
        {"wasserpumpe_laufzeit_min", "sensor", "archiv", "duration", "min", "total", false, false},
        {"brenner_schaltungen", "sensor", "archiv", nullptr, nullptr, "total", false, false},
        {"wasserpumpe_schaltungen", "sensor", "archiv", nullptr, nullptr, "total", false, false},
        {"brenner_verbrauch_qm", "sensor", "archiv", "gas", "m³", "total", false, false},
        {"heizpumpe_verbrauch_kwh", "sensor", "archiv", "energy", "kWh", "total", false, false},
        {"wasserpumpe_verbrauch_kwh", "sensor", "archiv", "energy", "kWh", "total", false, false},
        {"sommer_winter", "sensor", "state", nullptr, nullptr, nullptr, false, true},
        {"wasser_tag_nacht", "sensor", "state", nullptr, nullptr, nullptr, false, true},
        {"heizen_tag_nacht", "sensor", "state", nullptr, nullptr, nullptr, false, true},
        {"schritt_wasser", "sensor", "state", nullptr, nullptr, nullptr, false, true},
        {"schritt_heizen", "sensor", "state", nullptr, nullptr, nullptr, false, true},
        {"notbetrieb", "binary_sensor", "state", "problem", nullptr, nullptr, false, true},
        {"reglerzeit", "sensor", "state", nullptr, nullptr, nullptr, true, true},
        {"soll_wassertemperatur", "sensor", "parameter", "temperature", "°C", nullptr, false, true},
        {"soll_raumtemperatur_tag", "sensor", "parameter", "temperature", "°C", nullptr, false, true},
        {"soll_raumtemperatur_nacht", "sensor", "parameter", "temperature", "°C", nullptr, false, true},
        {"raum_min", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"raum_max", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"raum_8uhr", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"aussen_min", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"aussen_max", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"aussen_8uhr", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"wasser_min", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"wasser_max", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"wasser_8uhr", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"vorlauf_min", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"vorlauf_max", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
        {"vorlauf_8uhr", "sensor", "archiv", "temperature", "°C", nullptr, false, false},
    };
    // clang-format on
    // The units Home Assistant allows for each device class used here.
    const QHash<QString, QStringList> einheiten{{u"temperature"_qs, {u"°C"_qs}},
                                                {u"duration"_qs, {u"s"_qs, u"min"_qs, u"h"_qs, u"d"_qs}},
                                                {u"energy"_qs, {u"Wh"_qs, u"kWh"_qs, u"MWh"_qs}},
                                                {u"gas"_qs, {u"m³"_qs, u"ft³"_qs, u"CCF"_qs}}};
    const QString v = simAntwortText(u"V");
    const qsizetype p = v.indexOf(u"V001");
    // Keyed by the last part of the state topic. The connection topic has no sample here, so a
    // value_json template on it would find nothing and fail.
    const QHash<QString, QJsonObject> beispiele{
        {u"state"_qs, objekt(Nachricht::zustand(gescannt(u'V'), v.mid(p - 18, 8), v.mid(p - 9, 8)))},
        {u"parameter"_qs, objekt(Nachricht::parameter(gescannt(u'P')))},
        {u"archiv"_qs, objekt(Nachricht::archiv(dekodiereTag(u"A260109.csv", simAntwortText(u"A"))))},
        {u"regler"_qs, {}}};

    MqttGeraet g = Geraet;
    // Differs from the default "homeassistant" to show that the topics follow the setting, while
    // ids and state topics stay as they are.
    g.entdeckungsPraefix = u"ha/test"_qs;
    const std::vector<MqttNachricht> alle = Nachricht::entdeckung(g);
    // With each row looked up below, the equal count leaves no configuration unlisted: a new
    // entity needs a row in the table.
    ASSERT_EQ(alle.size(), std::size(faelle));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.objekt);
        const QString id = g.kennung + u'_' + QLatin1String(f.objekt);
        const QString thema = u"ha/test/"_qs + QLatin1String(f.komponente) + u'/' + id + u"/config"_qs;
        const auto n = std::find_if(alle.begin(), alle.end(), [&](const MqttNachricht& m) { return m.thema == thema; });
        // Must be an ASSERT, as the iterator is dereferenced on the next line.
        ASSERT_NE(n, alle.end()) << qPrintable(thema);
        const QJsonObject o = objekt(n->inhalt);
        const auto feld = [&](const char* schluessel) { return o[QLatin1String(schluessel)].toString(); };
        // Turns nullptr into an empty string, which is also what feld gives for a missing key. A
        // nullptr in the table therefore means that the key is not there.
        const auto soll = [](const char* wert) { return wert ? QString::fromUtf8(wert) : QString(); };
        EXPECT_FALSE(feld("name").isEmpty());
        EXPECT_EQ(feld("unique_id"), id);
        EXPECT_EQ(feld("state_topic"), g.basis + u'/' + QLatin1String(f.thema));
        EXPECT_EQ(feld("device_class"), soll(f.klasse));
        EXPECT_EQ(feld("unit_of_measurement"), soll(f.einheit));
        EXPECT_EQ(feld("state_class"), soll(f.zustandsklasse));
        EXPECT_EQ(feld("entity_category"), f.diagnose ? u"diagnostic"_qs : QString());
        // Classes without a unit, such as running or connectivity, are not in the table of units
        // and are skipped.
        if (f.klasse && einheiten.contains(QLatin1String(f.klasse))) {
            EXPECT_TRUE(einheiten[QLatin1String(f.klasse)].contains(feld("unit_of_measurement")));
        }
        // A total of one day each needs the time it was reset at.
        EXPECT_EQ(o.contains(u"last_reset_value_template"), soll(f.zustandsklasse) == u"total");
        if (QLatin1String(f.komponente) == u"binary_sensor") {
            EXPECT_FALSE(feld("payload_on").isEmpty());
            EXPECT_FALSE(feld("payload_off").isEmpty());
            EXPECT_FALSE(o.contains(u"unit_of_measurement"));
        }
        if (feld("device_class") == u"temperature") {
            EXPECT_TRUE(o[u"suggested_display_precision"].isDouble());
        }
        QStringList verfuegbar;
        for (const QJsonValue& a : o[u"availability"].toArray())
            verfuegbar += a[u"topic"].toString();
        QStringList verlangt{g.basis + u"/status"_qs};
        // The list is compared in order, the bridge's status first. Archive rows leave out the
        // controller and stay available while it is disconnected; so does regler_verbunden, which
        // could otherwise not show the lost connection.
        if (f.live)
            verlangt += g.basis + u"/regler"_qs;
        EXPECT_EQ(verfuegbar, verlangt);
        EXPECT_EQ(feld("availability_mode"), u"all"_qs);
        const QJsonObject geraet = o[u"device"].toObject();
        EXPECT_EQ(geraet[u"identifiers"].toArray(), QJsonArray{g.kennung});
        EXPECT_FALSE(geraet[u"manufacturer"].toString().isEmpty());
        EXPECT_FALSE(o[u"origin"][u"name"].toString().isEmpty());
        // The template finds a value of the right kind in the sample message of its topic.
        if (o.contains(u"value_template") && feld("value_template").startsWith(u"{{ value_json")) {
            const QJsonValue w = ausVorlage(feld("value_template"), beispiele[QLatin1String(f.thema)]);
            EXPECT_FALSE(w.isUndefined()) << qPrintable(feld("value_template"));
            // Null is allowed for a number because a value that could not be read is published
            // that way. Entities with a state class but no unit, the switching counts, are only
            // checked for being found.
            if (f.einheit) {
                EXPECT_TRUE(w.isDouble() || w.isNull()) << qPrintable(feld("value_template"));
            } else if (QLatin1String(f.komponente) == u"binary_sensor") {
                // The message must hold exactly one of the two payloads, since any other text
                // would leave the binary sensor without a state.
                EXPECT_TRUE(w == o[u"payload_on"] || w == o[u"payload_off"]) << qPrintable(feld("value_template"));
            } else if (!f.zustandsklasse) {
                EXPECT_TRUE(w.isString()) << qPrintable(feld("value_template"));
            }
        }
    }
}
