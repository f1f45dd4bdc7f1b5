// The bridge into home automation against a real Mosquitto broker started by the test, with
// Warmex in headless mode on the controller emulator's pseudo terminal, subscribed to with
// mosquitto_sub.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/ansi.h"
#include "kern/schnittstelle.h"
#include "kern/tagesdatei.h"
#include "link/msscom.h"
#include "mqtt/adresse.h"
#include "mqtt/bruecke.h"
#include "mqtt/nachrichten.h"
#include "mqtt/reglerwaechter.h"
#include "mqtt/verbindung.h"
#include "tests/freierport.h"
#include "tests/prozesse.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

bool nimmtVerbindungAn(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ja = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ja;
}

bool laeuft(const QString& befehl, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(befehl, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/// One message as the broker delivered it.
struct Empfangen {
    bool retained;
    QString thema;
    QByteArray inhalt;
    qint64 ms;  // since the subscription started
};

/// mosquitto_sub on every topic; payloads in hex, so that any byte survives the line.
struct Abonnent {
    QProcess p;
    QByteArray rest;
    QList<Empfangen> nachrichten;
    QElapsedTimer uhr;

    bool start(int port, const QStringList& mehr = {})
    {
        uhr.start();
        p.start(u"mosquitto_sub"_s, QStringList{u"-h"_s, u"127.0.0.1"_s, u"-p"_s, QString::number(port), u"-t"_s,
                                                u"#"_s, u"-F"_s, u"%r %t %x"_s}
                                        + mehr);
        return p.waitForStarted(5000);
    }
    const QList<Empfangen>& alle()
    {
        rest += p.readAllStandardOutput();
        for (qsizetype nl; (nl = rest.indexOf('\n')) >= 0; rest.remove(0, nl + 1)) {
            const QList<QByteArray> teile = rest.left(nl).split(' ');
            if (teile.size() == 3)
                nachrichten.append(
                    {teile[0] == "1", QString::fromUtf8(teile[1]), QByteArray::fromHex(teile[2]), uhr.elapsed()});
        }
        return nachrichten;
    }
    QList<Empfangen> zu(const QString& thema)
    {
        QList<Empfangen> n;
        for (const Empfangen& m : alle())
            if (m.thema == thema)
                n += m;
        return n;
    }
    bool warteAuf(const QString& thema, const QByteArray& inhalt = {}, int ms = 10000)
    {
        return warteBis(
            [&] {
                const auto n = zu(thema);
                return !n.isEmpty() && (inhalt.isNull() || n.last().inhalt == inhalt);
            },
            ms);
    }
    ~Abonnent()
    {
        p.kill();
        p.waitForFinished(2000);
    }
};

/// A Mosquitto broker of the test's own, without persistence, on a free port (and a TLS
/// listener beside it when asked), with its config, certificates and password file in a
/// temporary folder.
struct Broker {
    QTemporaryDir ordner;
    QProcess p;
    int port = freierPort();
    int tlsPort = 0;
    QString konfig;

    QString datei(const QString& name) const { return ordner.filePath(name); }

    void schreibeKonfig(const QByteArray& mehr = {})
    {
        QByteArray k = "persistence false\nlistener " + QByteArray::number(port) + " 127.0.0.1\n";
        if (tlsPort)
            k += "listener " + QByteArray::number(tlsPort) + " 127.0.0.1\ncafile "
                 + QFile::encodeName(datei(u"ca.pem"_s)) + "\ncertfile " + QFile::encodeName(datei(u"server.pem"_s))
                 + "\nkeyfile " + QFile::encodeName(datei(u"server.key"_s)) + "\n";
        if (::getuid() == 0)
            k += "user root\n";
        k += mehr.isEmpty() ? QByteArray("allow_anonymous true\n") : mehr;
        konfig = datei(u"mosquitto.conf"_s);
        schreibeBytes(konfig, "per_listener_settings false\n" + k);
    }
    bool start()
    {
        if (konfig.isEmpty())
            schreibeKonfig();
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(u"mosquitto"_s, {u"-c"_s, konfig});
        if (!p.waitForStarted(5000))
            return false;
        return warteBis([&] { return nimmtVerbindungAn(port); }, 5000);
    }
    void stoppe()
    {
        p.terminate();
        p.waitForFinished(5000);
    }
    /// A CA `name`.pem and, signed by the first CA made, the server's certificate for 127.0.0.1.
    bool macheCa(const QString& name)
    {
        return laeuft(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
                                     u"-subj"_s, u"/CN=Warmex Test "_s + name, u"-keyout"_s, datei(name + u".key"_s),
                                     u"-out"_s, datei(name + u".pem"_s)});
    }
    bool macheServer()
    {
        tlsPort = freierPort();
        schreibeBytes(datei(u"san.ext"_s), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        return laeuft(u"openssl"_s, {u"req"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-subj"_s, u"/CN=127.0.0.1"_s,
                                     u"-keyout"_s, datei(u"server.key"_s), u"-out"_s, datei(u"server.csr"_s)})
               && laeuft(u"openssl"_s,
                         {u"x509"_s, u"-req"_s, u"-in"_s, datei(u"server.csr"_s), u"-CA"_s, datei(u"ca.pem"_s),
                          u"-CAkey"_s, datei(u"ca.key"_s), u"-CAcreateserial"_s, u"-days"_s, u"2"_s, u"-extfile"_s,
                          datei(u"san.ext"_s), u"-out"_s, datei(u"server.pem"_s)});
    }
    ~Broker() { stoppe(); }
};

/// `warmex --headless` with a settings folder of its own.
/// Warmex without a window on its own data folder; the MQTT password, when given, from the
/// environment.
struct Warmex : Datenwurzel, OhneFensterProzess {
    bool start(const QStringList& args, const QString& passwort = {})
    {
        QProcessEnvironment dazu;
        if (!passwort.isEmpty())
            dazu.insert(u"WARMEX_MQTT_PASSWORD"_s, passwort);
        return OhneFensterProzess::start(*this, QStringList{u"--data-dir"_s, wurzel.path()} + args, dazu);
    }
    QStringList mqttZeilen() { return zeilen().filter(u"MQTT"_s); }
};

class Mqtt : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"mosquitto"_s, {u"/usr/sbin"_s, u"/usr/bin"_s}).isEmpty()
            || QStandardPaths::findExecutable(u"mosquitto_sub"_s).isEmpty())
            GTEST_SKIP() << "mosquitto and mosquitto-clients are not installed (scripts/deps.sh installs them)";
    }
    QString url() const { return u"mqtt://127.0.0.1:"_s + QString::number(broker.port); }
    /// Starts the broker with `konfig` and its log in a file, whose path it returns (empty when the
    /// broker did not start).
    QString starteMitProtokoll(const QByteArray& konfig)
    {
        const QString protokoll = broker.datei(u"mosquitto.log"_s);
        broker.schreibeKonfig(konfig + "log_dest file " + QFile::encodeName(protokoll) + "\n");
        return broker.start() ? protokoll : QString();
    }
    /// The broker's plain listener, with no login.
    MqttZugang zugangOhneLogin(const QString& clientKennung) const
    {
        MqttZugang zugang;
        zugang.adresse = MqttAdresse{false, u"127.0.0.1"_s, broker.port};
        zugang.clientKennung = clientKennung;
        return zugang;
    }
    QString basis = u"warmex/test"_s;
    QString thema(const char* t) const { return basis + u'/' + QLatin1String(t); }

    Broker broker;
};

bool istJsonObjekt(const QByteArray& b)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(b, &e);
    return e.error == QJsonParseError::NoError && d.isObject();
}

}  // namespace

// The whole way: the emulator's answers over the pseudo terminal reach the broker as retained
// messages: online, discovery, the state within two seconds of each V answer, the parameters
// after the start-up P, the day after the A at start; Warmex killed, the broker tells "offline".
TEST_F(Mqtt, EndeZuEndeUndLetzterWille)
{
    ASSERT_TRUE(broker.start());
    Warmex w;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, w.link, u"--trace"_s, u"--push"_s, u"1"_s, u"--seed"_s, u"4"_s}));
    ASSERT_TRUE(w.start({u"--port"_s, w.link, u"--mqtt"_s, url(), u"--mqtt-topic"_s, basis}));
    ASSERT_TRUE(w.warteAufZeile(u"daily file"_s)) << w.alles().toStdString();

    // A subscriber that comes later gets everything retained.
    Abonnent spaet;
    ASSERT_TRUE(spaet.start(broker.port));
    ASSERT_TRUE(spaet.warteAuf(thema("archiv"))) << w.alles().toStdString();
    for (const char* t : {"status", "state", "parameter", "archiv"}) {
        SCOPED_TRACE(t);
        const auto n = spaet.zu(thema(t));
        ASSERT_EQ(n.size(), 1);
        EXPECT_TRUE(n[0].retained);
        if (thema(t) != thema("status")) {
            EXPECT_TRUE(istJsonObjekt(n[0].inhalt)) << n[0].inhalt.constData();
        }
    }
    EXPECT_EQ(spaet.zu(thema("status"))[0].inhalt, "online");
    // Every discovery configuration is a retained JSON object under homeassistant/.../config.
    for (const Empfangen& n : spaet.alle()) {
        if (!n.thema.startsWith(u"homeassistant/"))
            continue;
        EXPECT_TRUE(n.thema.endsWith(u"/config")) << n.thema.toStdString();
        EXPECT_TRUE(n.retained && istJsonObjekt(n.inhalt)) << n.thema.toStdString();
    }
    for (const Empfangen& n : spaet.alle())
        EXPECT_TRUE(n.thema.startsWith(basis + u'/') || n.thema.startsWith(u"homeassistant/")) << n.thema.toStdString();

    // Each pushed answer is on the broker soon after its last line was queued on the line: within
    // three seconds even in a sanitizer build on a busy machine (the benchmark bench_latenz
    // measures the milliseconds).
    (void)regler.protokoll(0);
    const qsizetype staende = spaet.zu(thema("state")).size();
    QElapsedTimer seit;
    ASSERT_TRUE(warteBis([&] { return regler.protokoll(0).filter(u"V016"_s).size() > 0; }, 5000));
    seit.start();
    ASSERT_TRUE(warteBis([&] { return spaet.zu(thema("state")).size() > staende; }, 4000));
    EXPECT_LT(seit.elapsed(), 3000);
    // The message holds the answer as sent: its stamp and the values of that answer, in degrees.
    const QJsonObject stand = QJsonDocument::fromJson(spaet.zu(thema("state")).last().inhalt).object();
    const QString stempel = stand[u"datum"].toString() + u';' + stand[u"zeit"].toString() + u';';
    const auto gesendet = [&](const char* id) {
        const QStringList z = regler.protokoll(0).filter(stempel + QLatin1String(id) + u';');
        return z.isEmpty() ? QString() : z.last().section(u';', 3, 3);
    };
    ASSERT_FALSE(gesendet("V001").isEmpty()) << qPrintable(stempel);
    EXPECT_DOUBLE_EQ(stand[u"raumtemperatur"][u"wert"].toDouble(), gesendet("V001").toDouble() / 10);
    EXPECT_DOUBLE_EQ(stand[u"aussentemperatur"][u"wert"].toDouble(), gesendet("V002").toDouble());
    EXPECT_EQ(stand[u"brenner"][u"wert"], gesendet("V005") == u"1" ? u"ein"_s : u"aus"_s);
    // The day's message names the day's file and holds its values as written; Home Assistant
    // gets one device with all its entities.
    const QByteArray archiv = spaet.zu(thema("archiv")).last().inhalt;
    const QJsonObject tag = QJsonDocument::fromJson(archiv).object();
    const QString name
        = u"A"_s + QDate::fromString(tag[u"tag"].toString(), Qt::ISODate).toString(u"yyMMdd"_s) + u".csv"_s;
    ASSERT_TRUE(QFile::exists(w.archiv(name))) << tag[u"tag"].toString().toStdString();
    EXPECT_EQ(archiv, warmex::Nachricht::archiv(warmex::dekodiereTag(name, vonAnsi(leseBytes(w.archiv(name))))));
    qsizetype konfigurationen = 0;
    for (const Empfangen& n : spaet.alle())
        konfigurationen += n.thema.startsWith(u"homeassistant/") ? 1 : 0;
    EXPECT_EQ(konfigurationen,
              qsizetype(warmex::Nachricht::entdeckung(mqttGeraet(QSysInfo::machineHostName(), basis)).size()));
    EXPECT_TRUE(w.mqttZeilen() == QStringList{u"warmex: MQTT: connected to "_s + url()}) << w.alles().toStdString();

    ::kill(pid_t(w.p.processId()), SIGKILL);
    ASSERT_TRUE(spaet.warteAuf(thema("status"), "offline", 5000));
    Abonnent danach;
    ASSERT_TRUE(danach.start(broker.port));
    ASSERT_TRUE(danach.warteAuf(thema("status"), "offline", 5000));
    EXPECT_TRUE(danach.zu(thema("status")).last().retained);
}

// The broker goes away and comes back without its store: one line for the outage, and once
// reconnected the retained state is there again. A clean stop leaves "offline".
TEST_F(Mqtt, BrokerNeustartOhneSpeicher)
{
    ASSERT_TRUE(broker.start());
    Warmex w;
    ASSERT_TRUE(w.start({u"--simulation"_s, u"--mqtt"_s, url(), u"--mqtt-topic"_s, basis}));
    basis += u"/simulation"_s;  // where the simulated controller publishes
    ASSERT_TRUE(w.warteAufZeile(u"daily file"_s)) << w.alles().toStdString();
    broker.stoppe();
    ASSERT_TRUE(w.warteAufZeile(u"lost"_s)) << w.alles().toStdString();
    EXPECT_EQ(w.mqttZeilen().filter(u"lost"_s),
              QStringList{u"warmex: MQTT: connection to "_s + url() + u" lost; reconnecting in the background"_s});
    (void)warteBis([] { return false; }, 2000);  // a few attempts go unanswered
    ASSERT_TRUE(broker.start());
    Abonnent neu;
    ASSERT_TRUE(neu.start(broker.port));
    EXPECT_TRUE(neu.warteAuf(thema("archiv"))) << w.alles().toStdString();
    EXPECT_EQ(neu.zu(thema("parameter")).size(), 1);
    EXPECT_EQ(neu.zu(thema("status")).value(0).inhalt, "online");
    // The line comes from the connection's thread, a moment after what it published again.
    EXPECT_TRUE(warteBis([&] { return w.mqttZeilen().filter(u"connected to"_s).size() == 2; }, 3000))
        << w.alles().toStdString();
    EXPECT_EQ(w.mqttZeilen().size(), 3) << w.alles().toStdString();

    ::kill(pid_t(w.p.processId()), SIGTERM);
    ASSERT_TRUE(w.p.waitForFinished(5000));
    EXPECT_EQ(w.p.exitCode(), 0);
    EXPECT_TRUE(neu.warteAuf(thema("status"), "offline", 3000));
}

// Cut into single bytes at the line's pace, with control characters between: every state message
// carries the heating step's time from the V017 of its own answer.
TEST_F(Mqtt, SchrittzeitAusV017)
{
    ASSERT_TRUE(broker.start());
    Warmex w;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, w.link, u"--trace"_s, u"--chunks"_s, u"1"_s, u"--baud-pace"_s,
                              u"--control-chars"_s, u"--push"_s, u"3"_s, u"--seed"_s, u"5"_s}));
    Abonnent a;
    ASSERT_TRUE(a.start(broker.port));
    ASSERT_TRUE(w.start({u"--port"_s, w.link, u"--mqtt"_s, url(), u"--mqtt-topic"_s, basis}));
    ASSERT_TRUE(warteBis([&] { return a.zu(thema("state")).size() >= 4; }, 20000)) << w.alles().toStdString();
    std::map<QString, QString> v016, v017;  // by stamp
    for (const QString& z : regler.protokoll(0)) {
        if (!z.startsWith(u"> "))
            continue;
        if (const auto satz = leseSatz(QStringView(z).sliced(2));
            satz && (satz->kennung == u"V016" || satz->kennung == u"V017"))
            (satz->kennung == u"V016" ? v016 : v017)[satz->datum + u';' + satz->zeit] = satz->wert;
    }
    int mitZeit = 0;
    for (const Empfangen& m : a.zu(thema("state"))) {
        const QJsonObject o = QJsonDocument::fromJson(m.inhalt).object();
        const QString stempel = o[u"datum"].toString() + u';' + o[u"zeit"].toString();
        ASSERT_TRUE(v017.count(stempel)) << stempel.toStdString();
        const QJsonObject heizen = o[u"schritt_heizen"].toObject();
        EXPECT_EQ(heizen[u"wert"].toDouble(), v016[stempel].toDouble()) << stempel.toStdString();
        // Step 0 ("Warmex aus") shows no time.
        if (v016[stempel] != u"0") {
            ++mitZeit;
            EXPECT_EQ(heizen[u"zeit"].toDouble(-1), v017[stempel].toDouble()) << m.inhalt.constData();
        }
    }
    EXPECT_GT(mitZeit, 0) << "no answer with a heating step that has a time";
}

// The broker killed, days written meanwhile, the broker back: every day reaches `archiv`, in
// the order written, at a subscriber that is there before Warmex is back; of more than
// `NachgeholteTage`, the newest.
TEST_F(Mqtt, TageOhneBrokerNachgereicht)
{
    ASSERT_TRUE(broker.start());
    Verbindung v(zugangOhneLogin(u"warmex-tage"_s), thema("status"));
    Bruecke bruecke(v, mqttGeraet(u"test"_s, basis), false);
    v.starte();
    ASSERT_TRUE(warteBis([&] { return v.istVerbunden(); }, 5000));
    broker.p.kill();
    ASSERT_TRUE(broker.p.waitForFinished(5000));
    ASSERT_TRUE(warteBis([&] { return !v.istVerbunden(); }, 5000));
    QElapsedTimer weg;
    weg.start();

    const QByteArray inhalt = leseBytes(QDir(qEnvironmentVariable("WARMEX_TESTDATA")).filePath(u"A110631.csv"_s));
    for (const int fall : {2, NachgeholteTage + 2}) {
        SCOPED_TRACE(fall);
        QList<QByteArray> erwartet;
        for (int i = 0; i < fall; ++i) {
            const QString datei = QDate(2026, 1, 1).addDays(i).toString(u"'A'yyMMdd"_s);
            const Tagesdatei d{datei, inhalt, dekodiereTag(datei, vonAnsi(inhalt)), {}};
            bruecke.nimmArchiv(d);
            erwartet << Nachricht::archiv(d.tag);
        }
        erwartet = erwartet.mid(erwartet.size() - std::min<qsizetype>(erwartet.size(), NachgeholteTage));

        // Back between the attempts 1 s and 3 s after the loss, so that the subscriber is in
        // place first; the probe tells when it is.
        while (weg.elapsed() < 1300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(broker.start());
        Abonnent abo;
        ASSERT_TRUE(abo.start(broker.port));
        ASSERT_TRUE(warteBis(
            [&] {
                (void)laeuft(u"mosquitto_pub"_s, {u"-h"_s, u"127.0.0.1"_s, u"-p"_s, QString::number(broker.port),
                                                  u"-t"_s, u"probe"_s, u"-m"_s, u"x"_s});
                return !abo.zu(u"probe"_s).isEmpty();
            },
            1000));
        ASSERT_FALSE(v.istVerbunden()) << "Warmex was back before the subscriber";
        ASSERT_TRUE(warteBis([&] { return abo.zu(thema("archiv")).size() >= erwartet.size(); }, 10000));
        QList<QByteArray> angekommen;
        for (const Empfangen& n : abo.zu(thema("archiv"))) {
            angekommen << n.inhalt;
            EXPECT_FALSE(n.retained) << "each as it was published, not only the one retained";
        }
        EXPECT_EQ(angekommen, erwartet);

        broker.p.kill();
        ASSERT_TRUE(broker.p.waitForFinished(5000));
        ASSERT_TRUE(warteBis([&] { return !v.istVerbunden(); }, 5000));
        weg.restart();
    }
}

// The controller pulled: "Regler verbunden" goes off and the live entities, which need it, become
// unavailable, while Warmex itself stays online; with the emulator back, connected again. Every
// pushed answer is on the broker once, in order.
TEST_F(Mqtt, ReglerGezogenUndZurueck)
{
    ASSERT_TRUE(broker.start());
    Warmex w;
    auto regler = std::make_unique<ReglerProzess>();
    ASSERT_TRUE(regler->start({u"--link"_s, w.link, u"--trace"_s, u"--push"_s, u"1"_s, u"--seed"_s, u"2"_s}));
    Abonnent a;
    ASSERT_TRUE(a.start(broker.port));
    ASSERT_TRUE(w.start({u"--port"_s, w.link, u"--mqtt"_s, url(), u"--mqtt-topic"_s, basis}));
    ASSERT_TRUE(a.warteAuf(thema("regler"), "online")) << w.alles().toStdString();
    ASSERT_TRUE(warteBis([&] { return a.zu(thema("state")).size() >= 8; }, 10000)) << w.alles().toStdString();

    // Each state message is its own answer, with the stamp it was pushed with.
    const QStringList gesendet = regler->protokoll(0).filter(u";V001;"_s);
    QStringList veroeffentlicht;
    for (const Empfangen& m : a.zu(thema("state"))) {
        const QJsonObject o = QJsonDocument::fromJson(m.inhalt).object();
        veroeffentlicht
            += o[u"datum"].toString() + u';' + o[u"zeit"].toString() + u';' + o[u"raumtemperatur"][u"id"].toString();
    }
    QStringList stempel;
    for (const QString& z : gesendet) {
        const qsizetype v = z.indexOf(u";V001;"_s);
        if (v >= 17)
            stempel += z.mid(v - 17, 22);
    }
    ASSERT_GE(stempel.size(), veroeffentlicht.size());
    // The first answers may have come before Warmex had the line; from the first one published on,
    // every answer is there, in order.
    const qsizetype ab = stempel.indexOf(veroeffentlicht.first());
    ASSERT_GE(ab, 0) << veroeffentlicht.first().toStdString();
    EXPECT_EQ(veroeffentlicht, stempel.mid(ab, veroeffentlicht.size()));

    regler.reset();  // killed
    QElapsedTimer seit;
    seit.start();
    ASSERT_TRUE(a.warteAuf(thema("regler"), "offline", 10000)) << w.alles().toStdString();
    EXPECT_LT(seit.elapsed(), 5000) << "a lost line counts at once";
    EXPECT_EQ(a.zu(thema("status")).last().inhalt, "online");

    // A subscriber coming now sees the controller as not connected, so the retained state with its
    // last values is shown unavailable, not as current.
    Abonnent spaet;
    ASSERT_TRUE(spaet.start(broker.port));
    ASSERT_TRUE(spaet.warteAuf(thema("regler"), "offline"));
    EXPECT_TRUE(spaet.zu(thema("regler")).last().retained);
    const auto konfig
        = spaet.zu(u"homeassistant/sensor/"_s + mqttGeraet(QString(), basis).kennung + u"_raumtemperatur/config"_s);
    ASSERT_EQ(konfig.size(), 1);
    const QJsonArray verfuegbar = QJsonDocument::fromJson(konfig[0].inhalt).object()[u"availability"].toArray();
    QStringList themen;
    for (const QJsonValue& v : verfuegbar)
        themen += v[u"topic"].toString();
    EXPECT_EQ(themen, (QStringList{thema("status"), thema("regler")}));

    ReglerProzess zurueck;
    ASSERT_TRUE(zurueck.start({u"--link"_s, w.link, u"--push"_s, u"1"_s}));
    EXPECT_TRUE(a.warteAuf(thema("regler"), "online", 15000)) << w.alles().toStdString();
    EXPECT_EQ(a.zu(thema("status")).last().inhalt, "online");
}

// Two Warmex on one broker with different bases: neither touches the other's configurations,
// each under its discovery prefix. With the simulation, nothing reaches the plant's topics.
TEST_F(Mqtt, ZweiBasenUndDieSimulation)
{
    ASSERT_TRUE(broker.start());
    Warmex eins, zwei, sim;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, eins.link, u"--push"_s, u"1"_s}));
    ASSERT_TRUE(eins.start({u"--port"_s, eins.link, u"--mqtt"_s, url(), u"--mqtt-topic"_s, u"haus/keller"_s}));
    ASSERT_TRUE(zwei.start({u"--simulation"_s, u"--mqtt"_s, url(), u"--mqtt-topic"_s, u"haus/dach"_s,
                            u"--mqtt-discovery-prefix"_s, u"ha/dach"_s}));
    Abonnent a;
    ASSERT_TRUE(a.start(broker.port));
    ASSERT_TRUE(a.warteAuf(u"haus/keller/state"_s)) << eins.alles().toStdString();
    ASSERT_TRUE(a.warteAuf(u"haus/dach/simulation/archiv"_s)) << zwei.alles().toStdString();
    // Both sets of configurations are there, each under its own device.
    for (const QString& basis : {u"haus/keller"_s, u"haus/dach/simulation"_s}) {
        MqttGeraet g = mqttGeraet(QSysInfo::machineHostName(), basis);
        if (basis.startsWith(u"haus/dach"_s))
            g.entdeckungsPraefix = u"ha/dach"_s;
        const std::vector<MqttNachricht> erwartet = Nachricht::entdeckung(g);
        for (const MqttNachricht& n : erwartet) {
            const auto da = a.zu(n.thema);
            ASSERT_EQ(da.size(), 1) << n.thema.toStdString();
            EXPECT_EQ(QJsonDocument::fromJson(da[0].inhalt).object()[u"device"][u"identifiers"][0].toString(),
                      g.kennung);
        }
    }

    // A simulated Warmex on the plant's base leaves the plant's retained messages as they were.
    QHash<QString, QByteArray> vorher;
    (void)warteBis([] { return false; }, 1500);
    for (const Empfangen& m : a.alle())
        if (m.thema.startsWith(u"haus/keller/"_s) || m.thema.contains(u"_haus_keller_"_s))
            vorher[m.thema] = m.inhalt;
    regler.p.kill();
    regler.p.waitForFinished(5000);
    ASSERT_TRUE(a.warteAuf(u"haus/keller/regler"_s, "offline")) << eins.alles().toStdString();
    vorher[u"haus/keller/regler"_s] = "offline";
    const qsizetype bisher = a.alle().size();
    ASSERT_TRUE(sim.start({u"--simulation"_s, u"--mqtt"_s, url(), u"--mqtt-topic"_s, u"haus/keller"_s}));
    ASSERT_TRUE(a.warteAuf(u"haus/keller/simulation/archiv"_s)) << sim.alles().toStdString();
    for (const Empfangen& m : a.alle().mid(bisher)) {
        EXPECT_FALSE(m.thema.startsWith(u"haus/keller/"_s) && !m.thema.startsWith(u"haus/keller/simulation/"_s))
            << m.thema.toStdString();
        EXPECT_FALSE(vorher.contains(m.thema)) << m.thema.toStdString();
    }
}

// Nobody listens at the broker's address: Warmex runs on, its cycle keeps its second and its
// daily files, and says so once however often it tries again.
TEST_F(Mqtt, BrokerUnerreichbarBeimStart)
{
    Warmex w;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, w.link, u"--trace"_s}));
    ASSERT_TRUE(w.start({u"--port"_s, w.link, u"--poll"_s, u"1"_s, u"--mqtt"_s, url()}));
    ASSERT_TRUE(w.warteAufZeile(u"daily file"_s)) << w.alles().toStdString();
    const qsizetype vorher = regler.protokoll(0).count(u"< V"_s);
    // Three polls in a second each; a cycle held up by the broker (a connect waited on for its
    // 10 s) would not get there in time, a slow machine still does.
    EXPECT_TRUE(warteBis([&] { return regler.protokoll(0).count(u"< V"_s) - vorher >= 3; }, 7000))
        << "the cycle polls every second";
    EXPECT_EQ(w.mqttZeilen(), QStringList{u"warmex: MQTT: cannot reach "_s + url()
                                          + u": Connection refused; trying again in the background"_s})
        << w.alles().toStdString();
}

// A closed port is refused at once, and said so at once, with TLS as without it.
TEST_F(Mqtt, GeschlossenerPortSofortAbgewiesen)
{
    ASSERT_TRUE(broker.macheCa(u"ca"_s));
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "mqtts" : "mqtt");
        MqttZugang zugang = zugangOhneLogin(u"warmex-zu"_s);
        zugang.adresse = MqttAdresse{tls, u"127.0.0.1"_s, freierPort()};
        zugang.caDatei = broker.datei(u"ca.pem"_s);
        Verbindung v(zugang, thema("status"));
        QStringList meldungen;
        QObject empfaenger;
        QObject::connect(&v, &Verbindung::meldung, &empfaenger, [&](const QString& m) { meldungen << m; });
        QElapsedTimer uhr;
        uhr.start();
        v.starte();
        ASSERT_TRUE(warteBis([&] { return !meldungen.isEmpty(); }, 12000));
        EXPECT_LT(uhr.elapsed(), 2000);
        EXPECT_EQ(meldungen, QStringList{u"MQTT: cannot reach "_s + zugang.adresse.text()
                                         + u": Connection refused; trying again in the background"_s});
    }
}

// TLS: the broker's certificate checked against the CA given; one of another CA is refused
// with a line, and nothing is published.
TEST_F(Mqtt, TlsMitRichtigerUndFalscherCa)
{
    ASSERT_TRUE(broker.macheCa(u"ca"_s) && broker.macheCa(u"fremd"_s) && broker.macheServer());
    broker.schreibeKonfig();
    ASSERT_TRUE(broker.start());
    struct Fall {
        const char* ca;
        bool verbunden;
    };
    for (const Fall f : {Fall{"ca", true}, Fall{"fremd", false}}) {
        SCOPED_TRACE(f.ca);
        const QString b = u"warmex/"_s + QLatin1String(f.ca);
        Abonnent a;
        ASSERT_TRUE(a.start(broker.port, {u"-t"_s, u"#"_s}));
        Warmex w;
        ASSERT_TRUE(w.start({u"--simulation"_s, u"--mqtt"_s, u"mqtts://127.0.0.1:"_s + QString::number(broker.tlsPort),
                             u"--mqtt-ca"_s, broker.datei(QLatin1String(f.ca) + u".pem"_s), u"--mqtt-topic"_s, b,
                             u"--mqtt-discovery"_s, u"off"_s}));
        if (f.verbunden) {
            EXPECT_TRUE(a.warteAuf(b + u"/simulation/status"_s, "online")) << w.alles().toStdString();
            EXPECT_TRUE(w.warteAufZeile(u"MQTT: connected to mqtts://127.0.0.1:"_s));
        } else {
            ASSERT_TRUE(w.warteAufZeile(u"MQTT: cannot reach"_s)) << w.alles().toStdString();
            (void)warteBis([] { return false; }, 2000);  // and tried again meanwhile
            for (const Empfangen& n : a.alle())
                EXPECT_FALSE(n.thema.startsWith(b)) << n.thema.toStdString();
            const QStringList z = w.mqttZeilen();
            ASSERT_EQ(z.size(), 1) << w.alles().toStdString();
            EXPECT_TRUE(z[0].contains(u"certificate verify failed"_s)) << z[0].toStdString();
        }
    }
}

// The password from the settings file or the environment (which wins); it shows in no line
// and not on the command line; a settings file holding it that anybody may read is named.
TEST_F(Mqtt, PasswortAusDateiOderUmgebung)
{
    ASSERT_TRUE(
        laeuft(u"mosquitto_passwd"_s, {u"-c"_s, u"-b"_s, broker.datei(u"passwd"_s), u"warmex"_s, u"Geheim-7x"_s}));
    broker.schreibeKonfig("allow_anonymous false\npassword_file " + QFile::encodeName(broker.datei(u"passwd"_s))
                          + "\n");
    ASSERT_TRUE(broker.start());
    struct Fall {
        const char* name;
        QByteArray datei;
        QString umgebung;
        bool verbunden;
        bool lesbarFuerAlle;
    };
    const Fall faelle[] = {
        {"aus der Datei", "Geheim-7x", {}, true, false},
        {"Umgebung vor Datei", "Falsch-7x", u"Geheim-7x"_s, true, false},
        {"falsch", "Falsch-7x", {}, false, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Warmex w;
        schreibeBytes(w.konfig(), "[General]\nmqtt-password=" + f.datei + "\n");
        QFile(w.konfig())
            .setPermissions(f.lesbarFuerAlle ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                             : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(w.start({u"--simulation"_s, u"--mqtt"_s, url(), u"--mqtt-user"_s, u"warmex"_s}, f.umgebung));
        ASSERT_TRUE(w.warteAufZeile(f.verbunden ? u"MQTT: connected"_s : u"refused the connection"_s))
            << w.alles().toStdString();
        EXPECT_EQ(w.zeilen().filter(u"every user may read it"_s).size(), f.lesbarFuerAlle ? 1 : 0);
        const QByteArray aufruf = leseBytes(u"/proc/"_s + QString::number(w.p.processId()) + u"/cmdline"_s);
        EXPECT_TRUE(aufruf.contains("--mqtt-user"));
        for (const char* geheim : {"Geheim-7x", "Falsch-7x"}) {
            EXPECT_FALSE(w.alles().contains(QLatin1String(geheim))) << w.alles().toStdString();
            EXPECT_FALSE(aufruf.contains(geheim));
        }
    }
}

// A broker that takes the connection and closes it again (here it refuses the login) is tried
// again after a pause that doubles, 1, 2, 4 s ..., not hammered every second, and the outage is
// one line however often it is tried.
TEST_F(Mqtt, PauseWaechstGegenEinenBrokerDerSchliesst)
{
    const QString protokoll = starteMitProtokoll("allow_anonymous false\n");
    ASSERT_FALSE(protokoll.isEmpty());
    MqttZugang zugang = zugangOhneLogin(u"warmex-pause"_s);
    zugang.benutzer = u"warmex"_s;
    zugang.passwort = u"Falsch-7x"_s;
    Verbindung v(zugang, thema("status"));
    QStringList meldungen;
    QObject empfaenger;
    QObject::connect(&v, &Verbindung::meldung, &empfaenger, [&](const QString& m) { meldungen << m; });

    // When the broker turned each attempt away, by its log line, seen within 20 ms.
    QElapsedTimer uhr;
    QList<qint64> versuche;
    const auto neueVersuche = [&] {
        const qsizetype n = leseBytes(protokoll).count("disconnected, not authorised");
        while (versuche.size() < n)
            versuche << uhr.elapsed();
    };
    uhr.start();
    v.starte();
    QElapsedTimer frist;
    frist.start();
    while (versuche.size() < 4 && frist.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        neueVersuche();
    }
    ASSERT_EQ(versuche.size(), 4);
    for (int i = 1; i < 4; ++i) {
        const qint64 pause = versuche[i] - versuche[i - 1];
        const qint64 erwartet = 1000LL << (i - 1);
        EXPECT_GT(pause, erwartet - 200) << "attempt " << i;
        EXPECT_LT(pause, erwartet + 800) << "attempt " << i;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(meldungen,
              QStringList{u"MQTT: "_s + url() + u" refused the connection: Connection Refused: not authorised."_s});
}

// Two programs with the same client id take the connection from each other at the broker.
// A connection that ends so soon does not start the pauses at 1 s again: each program waits
// 1, 2, 4 ... s, and the broker is not met every second (some 7 takeovers in 15 s, not 15).
TEST_F(Mqtt, KurzeVerbindungSetztDiePauseNichtZurueck)
{
    const QString protokoll = starteMitProtokoll("allow_anonymous true\n");
    ASSERT_FALSE(protokoll.isEmpty());
    const MqttZugang zugang = zugangOhneLogin(u"warmex-doppelt"_s);
    Verbindung a(zugang, thema("status")), b(zugang, thema("status"));
    a.starte();
    b.starte();
    QElapsedTimer frist;
    frist.start();
    while (frist.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);  // processEvents does not wait for events
    }
    const qsizetype uebernahmen = leseBytes(protokoll).count("already connected, closing old connection");
    EXPECT_GE(uebernahmen, 3) << "the two took the connection from each other";
    EXPECT_LE(uebernahmen, 10) << "a connection ended at once resets the pause to 1 s";
}

// A broker URL that does not parse ends the start with status 2 and names what was expected,
// in both modes and without a display; a password in it is not repeated.
TEST_F(Mqtt, FalscheAdresse)
{
    struct Fall {
        QStringList args;
        const char* url;
    };
    const Fall faelle[] = {
        {{u"--headless"_s}, "http://broker"},
        {{u"--headless"_s}, "mqtt://warmex:Geheim-7x@broker"},
        {{}, "mqtt://broker:99999"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.url);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("WARMEX_BIN"),
                f.args + QStringList{u"--simulation"_s, u"--mqtt"_s, QLatin1String(f.url)});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QByteArray fehler = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 2) << fehler.constData();
        EXPECT_TRUE(fehler.startsWith("warmex: --mqtt: malformed value \"")) << fehler.constData();
        EXPECT_TRUE(fehler.contains("(expected mqtt://HOST[:PORT] or mqtts://HOST[:PORT]")) << fehler.constData();
        EXPECT_FALSE(fehler.contains("Geheim")) << fehler.constData();
        EXPECT_EQ(fehler.count('\n'), 1) << fehler.constData();
    }
}

// A topic base that cannot work ends the start like a malformed URL; a message the library
// refuses is named once with its reason, not dropped without a word.
TEST_F(Mqtt, BasisDieNichtGehtUndAbgelehnteNachricht)
{
    for (const QString& basis : {u"haus/#"_s, u"$SYS/warmex"_s, QString(70000, u'a')}) {
        SCOPED_TRACE(basis.left(20).toStdString());
        QProcess p;
        p.start(qEnvironmentVariable("WARMEX_BIN"),
                {u"--headless"_s, u"--simulation"_s, u"--mqtt"_s, u"mqtt://127.0.0.1"_s, u"--mqtt-topic"_s, basis});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QByteArray fehler = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 2) << fehler.left(300).constData();
        EXPECT_TRUE(fehler.startsWith("warmex: --mqtt-topic: malformed value")) << fehler.left(300).constData();
        EXPECT_LT(fehler.size(), 400) << "one readable line";
    }

    ASSERT_TRUE(broker.start());
    MqttZugang zugang;
    zugang.adresse = *leseMqttAdresse(url());
    zugang.clientKennung = u"warmex-ablehnung"_s;
    Verbindung v(zugang, thema("status"));
    QStringList zeilen;
    QObject::connect(&v, &Verbindung::meldung, [&](const QString& z) { zeilen += z; });
    v.starte();
    ASSERT_TRUE(warteBis([&] { return v.istVerbunden(); }, 5000));
    for (int i = 0; i < 3; ++i)
        v.veroeffentliche(thema("a+b"), "x");
    v.veroeffentliche(thema("gut"), "x");
    (void)warteBis([] { return false; }, 300);
    EXPECT_EQ(zeilen.filter(u"refused"_s), QStringList{u"MQTT: publishing to "_s + thema("a+b")
                                                       + u" refused: Invalid function arguments provided."_s})
        << zeilen.join(u'\n').toStdString();
}

TEST(MqttAdresse, LesenUndAblehnen)
{
    struct Fall {
        const char* url;
        std::optional<MqttAdresse> erwartet;
    };
    const Fall faelle[] = {
        {"mqtt://broker", MqttAdresse{false, u"broker"_s, 1883}},
        {"MQTTS://broker.lan:8884/", MqttAdresse{true, u"broker.lan"_s, 8884}},
        {"mqtts://[fd00::1]", MqttAdresse{true, u"fd00::1"_s, 8883}},
        {"mqtt://10.0.0.2:1", MqttAdresse{false, u"10.0.0.2"_s, 1}},
        {"mqtt://", std::nullopt},
        {"mqtt://:1883", std::nullopt},
        {"mqtt://broker:", std::nullopt},
        {"mqtt://broker:0", std::nullopt},
        {"mqtt://broker:65536", std::nullopt},
        {"mqtt://broker:18x3", std::nullopt},
        {"mqtt://user@broker", std::nullopt},
        {"mqtt://broker/warmex", std::nullopt},
        {"mqtt://broker?x=1", std::nullopt},
        {"mqtt://bro ker", std::nullopt},
        {"mqtt://[fd00::1", std::nullopt},
        {"mqtt://fd00::1", std::nullopt},
        {"tcp://broker", std::nullopt},
        {"broker:1883", std::nullopt},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(leseMqttAdresse(QLatin1String(f.url)), f.erwartet) << f.url;
    EXPECT_EQ(zeigbareMqttAdresse(u"mqtt://warmex:geheim@broker:1883"_s), u"mqtt://***@broker:1883"_s);
}

// Whether home automation sees the controller as connected, on a real serial line: only after an
// answer; an open line that stays silent for the limit counts as gone, so that stale values are
// not shown as live; the next answer brings it back; a lost line counts at once, long before the
// limit.
TEST(Reglerwaechter, StilleUndVerloreneLeitung)
{
    using namespace std::chrono_literals;
    TestProgramm t;
    Schnittstelle& com = t.k().com;
    ASSERT_EQ(SchnittstelleInit(t.z(), com), 1);
    Reglerwaechter kurz(com, false, 1000ms);
    Reglerwaechter standard(com, false);
    QSignalSpy kurzGeaendert(&kurz, &Reglerwaechter::verbundenGeaendert);
    QSignalSpy standardGeaendert(&standard, &Reglerwaechter::verbundenGeaendert);
    EXPECT_FALSE(kurz.verbunden()) << "no answer yet";

    kurz.antwort();
    standard.antwort();
    EXPECT_TRUE(kurz.verbunden());
    // An answer within the limit starts it anew (checked only where this test was not held up
    // for longer than the limit's margin).
    QTest::qWait(600);
    kurz.antwort();
    QElapsedTimer seitAntwort;
    seitAntwort.start();
    QTest::qWait(600);
    if (seitAntwort.elapsed() < 900) {
        EXPECT_TRUE(kurz.verbunden()) << "1.2 s after the first answer, 0.6 s after the last";
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return !kurz.verbunden(); }, 5000)) << "silent on an open line";
    EXPECT_GE(seitAntwort.elapsed(), 900) << "not before the limit";
    EXPECT_TRUE(com.istOffen());
    EXPECT_TRUE(standard.verbunden());

    kurz.antwort();
    EXPECT_TRUE(kurz.verbunden()) << "answers again";

    t.leitung->schliesse();
    QElapsedTimer seitVerloren;
    seitVerloren.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !standard.verbunden(); }, 3000)) << "line lost";
    EXPECT_LT(seitVerloren.elapsed(), 2000) << "at once, not after the limit";
    EXPECT_TRUE(com.istVerloren());
    EXPECT_FALSE(kurz.verbunden());
    // Each change told once.
    const auto werte = [](const QSignalSpy& spy) {
        QList<bool> w;
        for (const QList<QVariant>& s : spy)
            w += s.at(0).toBool();
        return w;
    };
    EXPECT_EQ(werte(kurzGeaendert), (QList<bool>{true, false, true, false}));
    EXPECT_EQ(werte(standardGeaendert), (QList<bool>{true, false}));
}
