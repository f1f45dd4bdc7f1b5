// The line over the network: a real ser2net in raw mode, started by the test on a free port,
// its serial side the controller emulator's pseudo terminal.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "common/ansi.h"
#include "common/satz.h"
#include "kern/empfangspuffer.h"
#include "link/msscom.h"
#include "link/netzleitung.h"
#include "tests/freierport.h"
#include "tests/prozesse.h"
#include "tests/ser2net.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

/// The 17 archive lines the emulator sent after its last "A", as the daily file holds them.
QByteArray archivZeilen(const QStringList& prot)
{
    QByteArray zeilen;
    for (qsizetype i = prot.lastIndexOf(u"< A"_s) + 1; i < prot.size(); ++i) {
        const auto satz = leseSatz(QStringView(prot[i]).sliced(2));
        if (satz && satz->kennung.startsWith(u'A') && satz->kennung != u"A000")
            zeilen += zuAnsi(prot[i].sliced(2)) + "\r\n";
    }
    return zeilen;
}

}  // namespace

// The window on a ser2net found by its host name: the start-up "P" is answered, the pushed
// values move the main window, and an "A" leaves the emulator's lines in the day's file.
TEST_F(Netzleitung, FensterMitWertenAnfrageUndTagesdatei)
{
    starteBeide(u"2026-01-10T08:00:00"_s);
    WarmexProzess warmex;
    ASSERT_TRUE(warmex.start(
        {u"--port"_s, u"tcp://localhost:"_s + QString::number(bruecke.port), u"--data-dir"_s, wurzel.wurzel.path()}));

    QJsonObject s;
    ASSERT_TRUE(warteBis([&] {
        s = warmex.status();
        return s.value(u"Text2"_s).toString() == u"10.01.26" && s.value(u"Text9"_s).toString() == u"07:00:00";
    })) << QJsonDocument(s).toJson().toStdString()
        << warmex.p.readAllStandardError().toStdString();
    QStringList prot = regler.protokoll(50);
    EXPECT_EQ(prot.filter(u"< "_s).value(0), u"< P");
    EXPECT_TRUE(werte(prot, u"V001", true).contains(s.value(u"Text3"_s).toString()));

    warmex.befehl("A");
    const QString datei = wurzel.archiv(u"A260109.csv"_s);
    ASSERT_TRUE(warteBis([&] { return QFileInfo(datei).size() > 0; })) << "no daily file";
    prot = regler.protokoll(50);
    const QByteArray erwartet = archivZeilen(prot);
    EXPECT_EQ(erwartet.count("\r\n"), 17);
    EXPECT_TRUE(warteBis([&] { return leseBytes(datei) == erwartet; }, 3000)) << leseBytes(datei).toStdString();
    const QString fehler = QString::fromLocal8Bit(warmex.p.readAllStandardError());
    EXPECT_TRUE(fehler.contains(u"network line tcp://localhost:%1 connected to "_s.arg(bruecke.port)))
        << fehler.toStdString();
}

// Without a window: the bridge is not up yet at start (its port refuses), so the service keeps
// trying instead of ending; once the bridge is there, the start-up "P" goes out, the archive at
// start follows and its day is written. ser2net stopped and started again is a lost line that
// comes back by itself, and values and requests flow again.
TEST_F(Netzleitung, OhneFensterBrueckeSpaeterUndNeustart)
{
    OhneFensterProzess dienst;
    ASSERT_TRUE(dienst.start(wurzel, {u"--port"_s, bruecke.url(), u"--data-dir"_s, wurzel.wurzel.path(),
                                      u"--archive-at"_s, u"00:15"_s, u"--poll"_s, u"2"_s}));
    const QString url = bruecke.url();
    ASSERT_TRUE(dienst.warteAufZeile(
        u"network line %1: cannot connect: Connection refused; trying again in 1 s"_s.arg(url), 5000))
        << dienst.alles().toStdString();
    EXPECT_FALSE(dienst.p.waitForFinished(1500))
        << "ended instead of waiting for the bridge: " << dienst.alles().toStdString();
    EXPECT_TRUE(dienst.zeilen().filter(u" sent ("_s).isEmpty()) << "nothing goes out while the line is not there";

    starteBeide(u"2026-01-10T08:00:00"_s);
    ASSERT_TRUE(dienst.warteAufZeile(u"line %1 is back"_s.arg(url))) << dienst.alles().toStdString();
    ASSERT_TRUE(dienst.warteAufZeile(u"request P sent (start-up)"_s)) << dienst.alles().toStdString();
    ASSERT_TRUE(dienst.warteAufZeile(u"request A sent (archive at start)"_s)) << dienst.alles().toStdString();
    const QString datei = wurzel.archiv(u"A260109.csv"_s);
    ASSERT_TRUE(dienst.warteAufZeile(u"daily file %1 written"_s.arg(QDir::toNativeSeparators(datei))))
        << dienst.alles().toStdString();
    EXPECT_EQ(leseBytes(datei), archivZeilen(regler.protokoll(50)));
    EXPECT_EQ(dienst.zeilen().filter(u"cannot connect"_s).size(), 1) << "one line for the outage";

    bruecke.stop();
    ASSERT_TRUE(dienst.warteAufZeile(u"line %1 lost: "_s.arg(url))) << dienst.alles().toStdString();
    const qsizetype vorher = regler.protokoll(50).count(u"< V"_s);
    ASSERT_TRUE(bruecke.start());
    ASSERT_TRUE(warteBis([&] { return dienst.zeilen().filter(u"line %1 is back"_s.arg(url)).size() == 2; }))
        << dienst.alles().toStdString();
    // The poll's "V" reaches the emulator again, and its answer comes back as a new history row.
    ASSERT_TRUE(warteBis([&] { return regler.protokoll(50).count(u"< V"_s) > vorher; }))
        << dienst.alles().toStdString();
    const QString verlauf = wurzel.wurzel.filePath(u"Verlauf"_s);
    auto zeilen = [&] {
        qsizetype n = 0;
        for (const QString& tag : QDir(verlauf).entryList({u"*.csv"_s}, QDir::Files))
            n += leseBytes(QDir(verlauf).filePath(tag)).count("\r\n");
        return n;
    };
    const qsizetype jetzt = zeilen();
    EXPECT_TRUE(warteBis([&] { return zeilen() > jetzt; })) << "no values after the reconnect";
    EXPECT_EQ(dienst.p.state(), QProcess::Running) << dienst.alles().toStdString();
}

namespace {

/// A port on the loopback address whose queue of connections is full: further attempts get no
/// answer at all, as from a host that is switched off.
struct StummerPort {
    int lauscher = -1;
    int fueller = -1;
    int port = 0;

    StummerPort()
    {
        lauscher = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t l = sizeof a;
        ::bind(lauscher, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(lauscher, 0);
        ::getsockname(lauscher, reinterpret_cast<sockaddr*>(&a), &l);
        port = ntohs(a.sin_port);
        fueller = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(fueller, F_SETFL, O_NONBLOCK);
        (void)::connect(fueller, reinterpret_cast<sockaddr*>(&a), sizeof a);
        QTest::qWait(100);
    }
    ~StummerPort()
    {
        ::close(fueller);
        ::close(lauscher);
    }
};

}  // namespace

// A bridge that already has its client turns a second one away: it connects, gets "Port already
// in use" and is closed at once. Those bytes do not make the line a working one, so the pauses
// between the attempts grow up to their limit instead of starting short every time, and the
// bridge's text stays out of the receive buffer.
TEST_F(Netzleitung, AbgewiesenerZweiterWartetImmerLaenger)
{
    starteBeide(u"2026-01-10T08:00:00"_s);
    QTcpSocket erster;
    erster.connectToHost(u"127.0.0.1"_s, quint16(bruecke.port));
    ASSERT_TRUE(erster.waitForConnected(3000));
    TestProgramm tp(true, bruecke.url());
    auto& com = dynamic_cast<NetzLeitung&>(tp.k().com);
    com.setzeZeiten(50, 400, 2000);
    ASSERT_EQ(com.ComPortAuf(), 1);
    EXPECT_TRUE(warteBis([&] { return com.naechstePause() >= 400; }, 15000)) << tp.logZeilen.join(u'\n').toStdString();
    EXPECT_EQ(tp.logZeilen.filter(u"refused by the bridge"_s).size(), 1) << "told once";
    EXPECT_FALSE(tp.puffer().text().contains(u"Port already in use"));
    com.ComPortZu();
}

// A port that refuses and a host that does not answer, at start: no error box and no end, the
// line shown as lost, one line on standard error with the reason, and the pause between the
// attempts doubling up to its limit.
TEST(NetzleitungOhneBruecke, AbgewiesenOderKeineAntwort)
{
    StummerPort stumm;
    struct {
        const char* name;
        int port;
        const char* grund;
    } const faelle[] = {
        {"refused", freierPort(), "Connection refused"},
        {"no answer", stumm.port, "no answer within 0.3 s"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const QString url = u"tcp://127.0.0.1:"_s + QString::number(f.port);
        TestProgramm tp(true, url);
        auto& com = dynamic_cast<NetzLeitung&>(tp.k().com);
        com.setzeZeiten(40, 160, 300);
        QSignalSpy verloren(&com, &Schnittstelle::verlorenGeaendert);
        Fehlerausgabe stderrText;
        EXPECT_EQ(SchnittstelleInit(tp.z(), com), 1);
        EXPECT_FALSE(com.istVerloren()) << "connecting is not lost yet";
        ASSERT_TRUE(warteBis([&] { return com.istVerloren(); }, 3000));
        // 40, 80, 160 ms: three more attempts reach the limit, which then holds.
        ASSERT_TRUE(warteBis([&] { return com.naechstePause() == 160; }, 5000));
        QTest::qWait(700);
        EXPECT_EQ(com.naechstePause(), 160);
        EXPECT_TRUE(com.istVerloren());
        EXPECT_FALSE(com.istOffen());
        const QString text = QString::fromLocal8Bit(stderrText.text());
        EXPECT_EQ(text.count(u"cannot connect"_s), 1) << text.toStdString();
        EXPECT_TRUE(
            text.contains(u"warmex: network line %1: cannot connect: %2; trying again in 0.04 s, then at longer "
                          "pauses up to 0.16 s\n"_s.arg(url, QLatin1String(f.grund))))
            << text.toStdString();
        EXPECT_EQ(verloren.size(), 1);
        EXPECT_TRUE(tp.letzterFehler.isEmpty()) << tp.letzterFehler.toStdString();
        EXPECT_EQ(tp.exitStatus, -1);

        SchnittstelleEnde(com);
        EXPECT_FALSE(com.istVerloren()) << "closed on purpose";
        QTest::qWait(300);
        EXPECT_FALSE(com.istVerloren()) << "no attempt after the line was closed";
    }
}

// The pause grows while the bridge refuses; a new connection over which the controller's bytes
// come sets it back to the first, so that the next outage is tried again after one short pause,
// not after the longest one of the outage before.
TEST(NetzleitungOhneBruecke, BytesSetzenDiePauseZurueck)
{
    const int port = freierPort();
    TestProgramm tp(true, u"tcp://127.0.0.1:"_s + QString::number(port));
    auto& com = dynamic_cast<NetzLeitung&>(tp.k().com);
    com.setzeZeiten(40, 5000, 1000);
    ASSERT_EQ(SchnittstelleInit(tp.z(), com), 1);
    // 40, 80, 160, 320, 640 ms refused.
    ASSERT_TRUE(warteBis([&] { return com.naechstePause() >= 1280; }, 5000));

    QTcpServer bruecke;
    ASSERT_TRUE(bruecke.listen(QHostAddress::LocalHost, quint16(port)));
    ASSERT_TRUE(warteBis([&] { return bruecke.hasPendingConnections(); }, 5000));
    QTcpSocket* verbindung = bruecke.nextPendingConnection();
    ASSERT_TRUE(warteBis([&] { return com.istOffen(); }, 3000));
    EXPECT_GE(com.naechstePause(), 1280) << "a connection alone sets nothing back";
    verbindung->write("01.07.11;08:04:41;V003;25;[\xB0"
                      "C] AI02 Temperatur Wasser\r\n");
    ASSERT_TRUE(warteBis([&] { return tp.puffer().text().contains(u"V003;25;"_s); }, 3000));
    EXPECT_EQ(com.naechstePause(), 40);

    // The bridge closes: the first attempt after the first pause gets through.
    QElapsedTimer seit;
    seit.start();
    verbindung->close();
    ASSERT_TRUE(warteBis([&] { return bruecke.hasPendingConnections(); }, 5000));
    EXPECT_LT(seit.elapsed(), 1000);
    EXPECT_TRUE(warteBis([&] { return com.istOffen(); }, 3000));
}

namespace {

/// Runs `befehl` to its end; true when it succeeded.
bool fuehreAus(const QString& befehl, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(befehl, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/// A network namespace of the test's own, joined to this one by a pair of virtual Ethernet
/// devices: `hier` on this side, `dort` inside, on a /30 of 10.213.x.0 that no device here uses.
struct Netzraum {
    QString name = u"warmex-test-%1"_s.arg(QCoreApplication::applicationPid());
    QString geraet = u"wxt%1"_s.arg(QCoreApplication::applicationPid());  // at most 15 characters
    QString hier, dort;
    bool ok = false;

    Netzraum()
    {
        QProcess adressen;
        adressen.start(u"ip"_s, {u"-o"_s, u"-4"_s, u"addr"_s});
        if (!adressen.waitForFinished(5000))
            return;
        const QString belegt = QString::fromUtf8(adressen.readAll());
        for (int netz = 1; netz < 255 && hier.isEmpty(); ++netz) {
            if (!belegt.contains(u"10.213.%1."_s.arg(netz))) {
                hier = u"10.213.%1.1"_s.arg(netz);
                dort = u"10.213.%1.2"_s.arg(netz);
            }
        }
        const QString innen = geraet + u'i';
        ok = !hier.isEmpty() && fuehreAus(u"ip"_s, {u"netns"_s, u"add"_s, name})
             && fuehreAus(u"ip"_s, {u"link"_s, u"add"_s, geraet, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, innen})
             && fuehreAus(u"ip"_s, {u"link"_s, u"set"_s, innen, u"netns"_s, name})
             && fuehreAus(u"ip"_s, {u"addr"_s, u"add"_s, hier + u"/30"_s, u"dev"_s, geraet})
             && fuehreAus(u"ip"_s, {u"link"_s, u"set"_s, geraet, u"up"_s})
             && drinnen(u"ip"_s, {u"addr"_s, u"add"_s, dort + u"/30"_s, u"dev"_s, innen})
             && drinnen(u"ip"_s, {u"link"_s, u"set"_s, innen, u"up"_s});
    }
    /// Runs `befehl` inside.
    bool drinnen(const QString& befehl, const QStringList& args)
    {
        return fuehreAus(u"ip"_s, QStringList{u"netns"_s, u"exec"_s, name, befehl} + args);
    }
    ~Netzraum()
    {
        (void)fuehreAus(u"ip"_s, {u"link"_s, u"del"_s, geraet});
        (void)fuehreAus(u"ip"_s, {u"netns"_s, u"del"_s, name});
    }
};

}  // namespace

// A bridge that loses its power closes nothing: from one moment on no packet of its comes back.
// ser2net in a namespace whose traffic is then dropped in both directions; the line, which sends
// nothing meanwhile, finds the connection dead by its keep-alive probes within a minute (the
// system's own wait is two hours).
TEST(NetzleitungImNetzraum, StummeBrueckeWirdErkannt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a network namespace";
    if (ser2netProgramm().isEmpty() || QStandardPaths::findExecutable(u"ip"_s, {u"/usr/sbin"_s, u"/sbin"_s}).isEmpty()
        || QStandardPaths::findExecutable(u"nft"_s, {u"/usr/sbin"_s, u"/sbin"_s}).isEmpty())
        GTEST_SKIP() << "ser2net, ip (iproute2) and nft (nftables) are needed (scripts/deps.sh installs them)";
    Netzraum raum;
    if (!raum.ok)
        GTEST_SKIP() << "no network namespace can be made here";
    PseudoTerminal regler;
    ASSERT_TRUE(regler.ok());
    Ser2net bruecke;
    bruecke.geraet = regler.slave();
    bruecke.adresse = raum.dort;
    bruecke.netzraum = raum.name;
    ASSERT_TRUE(bruecke.start()) << bruecke.p.readAll().toStdString();

    TestProgramm tp(true, u"tcp://%1:%2"_s.arg(raum.dort).arg(bruecke.port));
    Schnittstelle& com = tp.k().com;
    ASSERT_EQ(SchnittstelleInit(tp.z(), com), 1);
    ASSERT_TRUE(warteBis([&] { return com.istOffen(); }, 5000));
    ASSERT_TRUE(regler.schreibe("01.07.11;08:04:41;V003;25;[\xB0"
                                "C] AI02 Temperatur Wasser\r\n"));
    ASSERT_TRUE(warteBis([&] { return tp.puffer().text().contains(u"V003;25;"_s); }, 5000));

    ASSERT_TRUE(
        raum.drinnen(u"nft"_s, {u"add table inet aus; "
                                "add chain inet aus ein { type filter hook input priority 0; policy drop; }; "
                                "add chain inet aus raus { type filter hook output priority 0; policy drop; }"_s}));
    QElapsedTimer seit;
    seit.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return com.istVerloren(); }, 60000)) << "still open after a minute";
    std::cout << "waited " << seit.elapsed() << " ms for the line to count as lost\n";
    EXPECT_FALSE(com.istOffen());
}

// An IPv6 address in brackets, against a bridge of the test's own: bytes in both directions
// pass unchanged, one byte per character in Windows-1252.
TEST(NetzleitungOhneBruecke, Ipv6)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHostIPv6))
        GTEST_SKIP() << "no IPv6 loopback address";
    TestProgramm tp(true, u"tcp://[::1]:"_s + QString::number(server.serverPort()));
    Schnittstelle& com = tp.k().com;
    ASSERT_EQ(SchnittstelleInit(tp.z(), com), 1);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* bruecke = server.nextPendingConnection();
    ASSERT_TRUE(warteBis([&] { return com.istOffen(); }, 3000));
    bruecke->write("01.07.11;08:04:41;V003;25;[\xB0"
                   "C] AI02 Temperatur Wasser\r\n");
    ASSERT_TRUE(warteBis([&] { return tp.puffer().text().contains(u"[°C] AI02"_s); }, 3000))
        << tp.puffer().text().toStdString();
    com.ComSende(u"°V");
    ASSERT_TRUE(warteBis([&] { return bruecke->bytesAvailable() >= 2; }, 3000));
    EXPECT_EQ(bruecke->readAll(), "\xB0V");
}

// A port written as a URL that is not a network line's address ends the start with status 2 and
// says what was expected, with a window or without.
TEST(NetzleitungOhneBruecke, FehlerhafteAdresseBeendetDenStart)
{
    Datenwurzel wurzel;
    for (const char* url : {"tcp://127.0.0.1", "tcp://127.0.0.1:0", "tcp://127.0.0.1:70000", "tcp://heiz raum:2000",
                            "tcp://127.0.0.1:2000/pfad", "telnet://127.0.0.1:2000"}) {
        SCOPED_TRACE(url);
        const QString erwartet
            = u"warmex: --port: malformed value \"%1\" (expected tcp://HOST:PORT with a port from 1 to "
              "65535, IPv6 as tcp://[ADDRESS]:PORT)"_s.arg(QString::fromUtf8(url));
        OhneFensterProzess dienst;
        ASSERT_TRUE(dienst.start(wurzel, {u"--port"_s, QString::fromUtf8(url)}));
        ASSERT_TRUE(dienst.p.waitForFinished(10000));
        EXPECT_EQ(dienst.p.exitCode(), 2);
        EXPECT_EQ(dienst.zeilen(), QStringList{erwartet});

        WarmexProzess fenster;
        ASSERT_TRUE(fenster.start({u"--port"_s, QString::fromUtf8(url), u"--data-dir"_s, wurzel.wurzel.path()}));
        ASSERT_TRUE(fenster.p.waitForFinished(10000));
        EXPECT_EQ(fenster.p.exitCode(), 2);
        EXPECT_TRUE(QString::fromLocal8Bit(fenster.p.readAllStandardError()).contains(erwartet));
    }
}

// A bridge that already serves another client answers with its text and closes (ser2net: "Port
// already in use"): a refused attempt, tried again at growing pauses, its text logged once and
// never in the receive buffer, the line lost since its first try. Once the bridge passes the
// controller's records, the line is back.
TEST(NetzleitungBelegt, AbgewiesenerVersuchWirdLaengerWiederholt)
{
    QTcpServer bruecke;
    ASSERT_TRUE(bruecke.listen(QHostAddress::LocalHost));
    bool frei = false;
    QList<qint64> zeiten;
    QElapsedTimer uhr;
    uhr.start();
    QObject::connect(&bruecke, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = bruecke.nextPendingConnection()) {
            zeiten << uhr.elapsed();
            s->write(frei ? "V001;12;\r\n" : "Port already in use\r\n");
            s->flush();
            if (!frei)
                s->disconnectFromHost();
        }
    });
    TestProgramm t(true, u"tcp://127.0.0.1:%1"_s.arg(bruecke.serverPort()));
    auto* netz = dynamic_cast<NetzLeitung*>(&t.k().com);
    ASSERT_NE(netz, nullptr);
    netz->setzeZeiten(100, 800, 2000);
    ASSERT_EQ(SchnittstelleInit(t.z(), t.k().com), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return zeiten.size() >= 6; }, 10000)) << zeiten.size();
    const QDateTime seit = netz->verlorenSeit();
    EXPECT_TRUE(netz->istVerloren());
    // Pauses of 0.1, 0.2, 0.4, 0.8 and 0.8 s.
    for (qsizetype i = 2; i < zeiten.size(); ++i)
        EXPECT_GE(zeiten[i] - zeiten[i - 1], std::min<qint64>(100 << (i - 1), 800) - 50) << i;
    EXPECT_GE(zeiten.back() - zeiten.front(), 1400);
    EXPECT_FALSE(t.puffer().text().contains(u"Port"_s)) << t.puffer().text().toStdString();
    EXPECT_EQ(t.logZeilen.filter(u"Port already in use"_s).size(), 1) << t.logZeilen.join(u'\n').toStdString();
    EXPECT_TRUE(t.logZeilen.contains(
        u"network line tcp://127.0.0.1:%1: cannot connect: refused by the bridge: Port "
        u"already in use; trying again in 0.1 s, then at longer pauses up to 0.8 s"_s.arg(bruecke.serverPort())))
        << t.logZeilen.join(u'\n').toStdString();
    EXPECT_EQ(netz->verlorenSeit(), seit);
    frei = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !netz->istVerloren(); }, 3000));
    EXPECT_TRUE(t.puffer().text().contains(u"V001;12;"_s));
    EXPECT_EQ(netz->naechstePause(), 100);
}
