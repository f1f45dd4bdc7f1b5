// One line for several Warmex programs: the owner on a pseudo terminal offers it through its
// local socket; readers attach as plain sockets (one that reads, one stuck, one sending
// garbage) and as a user who may not open the device.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "app/befehlszeile.h"
#include "common/dateien.h"
#include "link/geteilteleitung.h"
#include "link/leitungsteilung.h"
#include "link/msscom.h"
#include "tests/freierport.h"
#include "tests/prozesse.h"
#include "tests/pseudoterminal.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

/// A reader on a plain socket: it reads only when told to.
struct RoherLeser {
    int fd = -1;
    explicit RoherLeser(const QString& pfad)
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(pfad);
        std::memcpy(a.sun_path, p.constData(), size_t(std::min<qsizetype>(p.size(), sizeof a.sun_path - 1)));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RoherLeser()
    {
        if (fd >= 0)
            ::close(fd);
    }
    /// Sends while the owner, in this process, goes on taking it.
    bool sende(const QByteArray& b) const
    {
        qsizetype fertig = 0;
        while (fertig < b.size()) {
            const ssize_t n
                = ::send(fd, b.constData() + fertig, size_t(b.size() - fertig), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                fertig += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    /// What has arrived; `ende` is set once the owner has closed the connection.
    QByteArray lies(bool& ende) const
    {
        QByteArray aus;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return aus;
            char puffer[65536];
            const ssize_t n = ::recv(fd, puffer, sizeof puffer, 0);
            if (n <= 0) {
                ende = true;
                return aus;
            }
            aus.append(puffer, n);
        }
    }
};

struct Besitzer {
    TestProgramm t;
    GeteilteLeitung* com = nullptr;
    LeitungsVerteiler* verteiler = nullptr;

    Besitzer()
    {
        t.uhr.stellen(QDateTime(QDate(2026, 12, 25), QTime(10, 0)));
        if (SchnittstelleInit(t.z(), t.k().com) != 1)
            return;
        com = dynamic_cast<GeteilteLeitung*>(&t.k().com);
        verteiler = com ? com->verteiler() : nullptr;
    }
    bool warteLeser(int n) const
    {
        return QTest::qWaitFor([&] { return verteiler->leserZahl() == n; }, 3000);
    }
    /// What the program put on the line within `ms`, while its events run.
    QByteArray gesendet(int ms = 300) const
    {
        QByteArray aus;
        QElapsedTimer z;
        z.start();
        while (z.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            aus += t.leitung->lies(5);
        }
        return aus;
    }
};

/// This test program as another user may start it: the build folder may be closed to other
/// users (a checkout in a private temporary folder), so it runs from a copy in an open folder.
QString offeneKopie(const QTemporaryDir& ordner)
{
    const QString kopie = ordner.filePath(u"test_teilung"_s);
    if (!QFile::exists(kopie) && !QFile::copy(QCoreApplication::applicationFilePath(), kopie))
        return {};
    if (::chmod(QFile::encodeName(ordner.path()).constData(), 0755) != 0
        || ::chmod(QFile::encodeName(kopie).constData(), 0755) != 0)
        return {};
    return kopie;
}

}  // namespace

// Requests from a reader: only a line that is "P", "V" or "A" goes out, at most one a second;
// garbage, a request without its line end, longer lines and a huge line put nothing on the line.
TEST(Teilung, NurEinzelneAnfragenEinmalJeSekunde)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    RoherLeser leser(b.verteiler->pfad());
    ASSERT_GE(leser.fd, 0);
    ASSERT_TRUE(b.warteLeser(1));
    struct Fall {
        const char* name;
        QByteArray bytes;
        QByteArray aufDerLeitung;
        int sekundenSpaeter;
    };
    const Fall faelle[] = {
        {"garbage", "hallo\nPV\nAA\n p\nX\n\n\r\n", "", 1},
        {"huge line", QByteArray(300000, 'A') + "\n", "", 1},
        {"huge line of requests", QByteArray(20000, '\n').replace('\n', "A"), "", 1},
        {"end of the huge line", "\n", "", 1},
        {"a request", "A\n", "A", 1},
        {"with CR", "V\r\n", "V", 0},
        {"again within the second", "P\n", "", 1},
        {"two in one second", "P\nV\n", "P", 1},
        {"without its line end", "V", "", 1},
        {"its line end", "\n", "V", 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(leser.sende(f.bytes));
        EXPECT_EQ(b.gesendet(), f.aufDerLeitung);
        b.t.uhr.stellen(b.t.uhr.jetzt().addSecs(f.sekundenSpaeter));
    }
    EXPECT_EQ(b.verteiler->leserZahl(), 1) << "garbage does not end the reader";
}

// A reader that takes nothing is dropped, with a line on standard error, once its queue is
// full; the owner and a reader that reads get every byte, in order.
TEST(Teilung, SteckenderLeserWirdGetrennt)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    RoherLeser steckt(b.verteiler->pfad());
    RoherLeser liest(b.verteiler->pfad());
    ASSERT_TRUE(b.warteLeser(2));
    Fehlerausgabe stderrText;
    QByteArray erwartet, bekommen;
    bool ende = false;
    // About 50 s of a fully used line, in the records the controller sends.
    for (int n = 0; n < 2000 && !ende; ++n) {
        const QByteArray zeile = "V" + QByteArray::number(n).rightJustified(3, '0') + ";12,5;\r\n";
        for (int i = 0; i < 4; ++i) {
            erwartet += zeile;
            ASSERT_TRUE(b.t.leitung->schreibe(zeile));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bekommen += liest.lies(ende);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bekommen += liest.lies(ende);
        return bekommen.size() >= erwartet.size();
    }));
    EXPECT_FALSE(ende);
    EXPECT_EQ(bekommen, erwartet);
    EXPECT_EQ(b.verteiler->leserZahl(), 1);
    const QString fehler = QString::fromLocal8Bit(stderrText.text());
    EXPECT_TRUE(
        fehler.contains(u"shared line %1: reader PID %2, uid %3 dropped: it has not taken"_s.arg(b.com->geraet())
                            .arg(QCoreApplication::applicationPid())
                            .arg(::getuid())))
        << fehler.toStdString();
    EXPECT_EQ(fehler.count(u"dropped"_s), 1);
    EXPECT_TRUE(b.t.puffer().text().contains(QString::fromLatin1(erwartet.right(48).trimmed())))
        << "the owner took every byte itself";
}

// Only a user who may open the device attaches: the test runs itself as nobody.
TEST(Teilung, NutzerOhneGeraeterechtWirdAbgewiesen)
{
    const QString pfad = qEnvironmentVariable("WARMEX_TEIL_SOCKET");
    if (!pfad.isEmpty()) {
        // The part run as the other user: attached and sending, it only sees the end.
        RoherLeser leser(pfad);
        ASSERT_GE(leser.fd, 0);
        (void)leser.sende("A\n");
        bool ende = false;
        QByteArray da;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (da += leser.lies(ende)), ende; }, 3000));
        EXPECT_TRUE(da.isEmpty());
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a part as nobody";
    const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    ASSERT_FALSE(darfGeraetOeffnen(65534, 65534, b.com->geraet())) << "the terminal is for root and its group";
    QTemporaryDir offen;
    const QString programm = offeneKopie(offen);
    ASSERT_FALSE(programm.isEmpty());
    Fehlerausgabe stderrText;
    QProcess fremd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"WARMEX_TEIL_SOCKET"_s, b.verteiler->pfad());
    fremd.setProcessEnvironment(env);
    fremd.start(setpriv, {u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s, programm,
                          u"--gtest_filter=Teilung.NutzerOhneGeraeterechtWirdAbgewiesen"_s});
    ASSERT_TRUE(fremd.waitForStarted(5000));
    QByteArray gesendet;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            gesendet += b.t.leitung->lies(5);
            return fremd.state() == QProcess::NotRunning;
        },
        10000));
    gesendet += b.gesendet(200);
    EXPECT_EQ(fremd.exitCode(), 0) << fremd.readAll().toStdString();
    EXPECT_TRUE(gesendet.isEmpty());
    EXPECT_EQ(b.verteiler->leserZahl(), 0);
    EXPECT_TRUE(
        QString::fromLocal8Bit(stderrText.text()).contains(u", uid 65534 refused: not allowed to open the device"_s));
}

// The headless program owns the emulator's line, two windows attach to it: both show the
// emulator's values and say where their line comes from, an "A" from one of them makes the
// service write the day's file, and when the service ends both lose their line and come back
// with the next one.
TEST(TeilungProzesse, DienstUndZweiFenster)
{
    Datenwurzel a, f1, f2;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, a.link, u"--trace"_s, u"--push"_s, u"1"_s, u"--seed"_s, u"7"_s, u"--start"_s,
                              u"2026-01-10T08:00:00"_s}));
    auto dienst = std::make_unique<OhneFensterProzess>();
    const QStringList dienstArgs{u"--port"_s, a.link, u"--data-dir"_s, a.wurzel.path(), u"--archive-at"_s, u"off"_s};
    ASSERT_TRUE(dienst->start(a, dienstArgs));
    ASSERT_TRUE(dienst->warteAufZeile(u"opened"_s));
    {
        // A second one without a window attaches, and says only that.
        Datenwurzel d2;
        OhneFensterProzess zweiter;
        ASSERT_TRUE(
            zweiter.start(d2, {u"--port"_s, a.link, u"--data-dir"_s, d2.wurzel.path(), u"--archive-at"_s, u"off"_s}));
        EXPECT_TRUE(zweiter.warteAufZeile(u"daily archive request"_s)) << zweiter.alles().toStdString();
        EXPECT_EQ(zweiter.zeilen().filter(u" attached through "_s).size(), 1) << zweiter.alles().toStdString();
        EXPECT_TRUE(zweiter.zeilen().filter(u"opened"_s).isEmpty()) << zweiter.alles().toStdString();
    }
    const auto herkunft
        = [&](const OhneFensterProzess& d) { return u"über Warmex (PID %1) an %2"_s.arg(d.p.processId()).arg(a.link); };
    WarmexProzess fenster[2];
    Datenwurzel* ordner[2] = {&f1, &f2};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(fenster[i].start({u"--port"_s, a.link, u"--data-dir"_s, ordner[i]->wurzel.path()}));
        ASSERT_TRUE(warteBis([&] {
            const QJsonObject s = fenster[i].status();
            return s.value(u"Leitung"_s).toString() == herkunft(*dienst)
                   && s.value(u"Text2"_s).toString() == u"10.01.26";
        })) << i
            << ": " << QJsonDocument(fenster[i].status()).toJson().toStdString();
    }

    // The archive of the day before the controller's date.
    const QString tag = u"A260109.csv"_s;
    EXPECT_FALSE(QFile::exists(a.archiv(tag)));
    // The owner passes on one request a second from each window; one that came too soon after
    // the window's start-up "P" is dropped, so it is asked again.
    QElapsedTimer seit;
    EXPECT_TRUE(warteBis(
        [&] {
            if (!seit.isValid() || seit.elapsed() > 1500) {
                fenster[1].befehl("A");
                seit.start();
            }
            return regler.protokoll(50).contains(u"< A"_s);
        },
        8000))
        << dienst->alles().toStdString();
    EXPECT_TRUE(dienst->warteAufZeile(u"daily file "_s + a.archiv(tag) + u" written"_s))
        << dienst->alles().toStdString();
    EXPECT_TRUE(warteBis([&] { return QFile::exists(f2.archiv(tag)); })) << "the window writes its own too";

    ::kill(pid_t(dienst->p.processId()), SIGTERM);
    ASSERT_TRUE(dienst->p.waitForFinished(5000));
    dienst.reset();
    for (WarmexProzess& f : fenster)
        EXPECT_TRUE(warteBis([&] { return f.p.readAllStandardError().contains(" lost: Warmex (PID "); }, 5000));
    auto neuer = std::make_unique<OhneFensterProzess>();
    ASSERT_TRUE(neuer->start(a, dienstArgs));
    // An attached window may be quicker and open the device itself; the other then attaches to
    // it. Either way both have their line again.
    QString woher[2];
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(warteBis(
            [&] {
                woher[i] = fenster[i].status().value(u"Leitung"_s).toString();
                return woher[i] == herkunft(*neuer) || woher[i] == a.link || woher[i].startsWith(u"über Warmex (PID ");
            },
            15000))
            << woher[i].toStdString();
    const qsizetype vorher = regler.protokoll(50).count(u"< V"_s);
    seit.invalidate();
    EXPECT_TRUE(warteBis(
        [&] {
            if (!seit.isValid() || seit.elapsed() > 1500) {
                fenster[0].befehl("V");
                seit.start();
            }
            return regler.protokoll(50).count(u"< V"_s) > vorher;
        },
        8000))
        << woher[0].toStdString() << "\n"
        << neuer->alles().toStdString();
}

// A socket of the line's name from a user who may not open the device (anybody may put one into
// the temporary folder) is not taken for the line: the program opens the device itself.
TEST(Teilung, FremderSocketWirdNichtGenommen)
{
    const QString lausche = qEnvironmentVariable("WARMEX_TEIL_LAUSCHE");
    if (!lausche.isEmpty()) {
        // The part run as the other user: a server that would hand out a line of its own.
        QLocalServer server;
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        ASSERT_TRUE(server.listen(lausche)) << server.errorString().toStdString();
        std::printf("bereit\n");
        std::fflush(stdout);
        QTest::qWait(4000);
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a part as nobody";
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    const QString pfad = QDir(QDir::tempPath()).filePath(teilName(pty.slave()));
    QProcess fremd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"WARMEX_TEIL_LAUSCHE"_s, pfad);
    fremd.setProcessEnvironment(env);
    QTemporaryDir offen;
    const QString programm = offeneKopie(offen);
    ASSERT_FALSE(programm.isEmpty());
    fremd.start(QStandardPaths::findExecutable(u"setpriv"_s),
                {u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s, programm,
                 u"--gtest_filter=Teilung.FremderSocketWirdNichtGenommen"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fremd.readAllStandardOutput().contains("bereit"); }, 5000));
    Fehlerausgabe stderrText;
    TestProgramm t(true, pty.slave());
    EXPECT_EQ(SchnittstelleInit(t.z(), t.k().com), 1) << t.letzterFehler.toStdString();
    EXPECT_EQ(t.k().com.herkunft(), pty.slave());
    EXPECT_TRUE(QString::fromLocal8Bit(stderrText.text())
                    .contains(u"not attaching to %1: its program (uid 65534) may not open %2"_s.arg(pfad, pty.slave())))
        << stderrText.text().toStdString();
    fremd.kill();
    fremd.waitForFinished(3000);
}

// A program with no port of its own takes the device of the system's settings (the service's
// file) and attaches to the line its owner shares there; a port of the user's, or an explicit
// settings file, wins; a network line there is not taken.
TEST(Teilung, OhneEigenenPortDerDesDienstes)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    const QString geraet = b.com->geraet();
    QTemporaryDir ordner;
    const QString benutzer = ordner.filePath(u"benutzer.conf"_s);
    const QString system = ordner.filePath(u"system.conf"_s);
    const QString explizit = ordner.filePath(u"explizit.conf"_s);
    schreibeBytes(explizit, "[General]\npoll=5\n");
    struct Fall {
        const char* name;
        QByteArray benutzerDatei;  // empty: none
        QByteArray systemDatei;
        QStringList args;
        QString port;  // empty: none taken
        int abfrage;  // never the service's 10
        bool meldung;
    };
    const QByteArray dienst = "[General]\nport=" + QFile::encodeName(geraet) + "\nmqtt=kaputt\npoll=10\n";
    const Fall faelle[] = {
        {"keine Einstellungen", {}, dienst, {}, geraet, 0, false},
        {"keine Port-Einstellung", "[General]\npoll=3\n", dienst, {}, geraet, 3, false},
        {"eigener Port", "[General]\nport=/dev/ttyUSB7\n", dienst, {}, u"/dev/ttyUSB7"_s, 0, false},
        {"Port der Befehlszeile", {}, dienst, {u"--port"_s, u"/dev/ttyACM3"_s}, u"/dev/ttyACM3"_s, 0, false},
        {"Einstellungsdatei genannt", {}, dienst, {u"--config"_s, explizit}, {}, 5, false},
        {"Netzleitung", {}, "[General]\nport=tcp://heizraum:2000\n", {}, {}, 0, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        QFile::remove(benutzer);
        if (!f.benutzerDatei.isEmpty())
            schreibeBytes(benutzer, f.benutzerDatei);
        schreibeBytes(system, f.systemDatei);
        Befehlszeile bz;
        ASSERT_TRUE(bz.parser.parse(QStringList{u"warmex"_s} + f.args));
        const Startwerte s = werteAus(bz, benutzer, ordner.path(), system);
        EXPECT_EQ(s.einstellungen.port.value_or(QString()), f.port);
        EXPECT_FALSE(s.einstellungen.mqtt) << "only the port is taken";
        EXPECT_EQ(s.einstellungen.abfrage.value_or(0), f.abfrage);
        EXPECT_EQ(s.meldungen.size(), f.meldung ? 1 : 0) << s.meldungen.join(u'\n').toStdString();
    }

    // The line of the one without settings: the owner's.
    schreibeBytes(system, dienst);
    QFile::remove(benutzer);
    Befehlszeile bz;
    ASSERT_TRUE(bz.parser.parse({u"warmex"_s}));
    const Startwerte s = werteAus(bz, benutzer, ordner.path(), system);
    TestProgramm fenster(true, s.einstellungen.port.value_or(QString()));
    EXPECT_EQ(SchnittstelleInit(fenster.z(), fenster.k().com), 1) << fenster.letzterFehler.toStdString();
    EXPECT_EQ(fenster.k().com.herkunft(),
              u"über Warmex (PID %1) an %2"_s.arg(QCoreApplication::applicationPid()).arg(geraet));
    EXPECT_TRUE(b.warteLeser(1));
}

// The line shared over TCP: garbage from a reader there puts nothing on the line, a window on
// another "machine" attaches with --port tcp:// as to a bridge, shows the controller's values,
// and its "A" (the bare letter, as a bridge gets it) makes the owner write the day too.
TEST(TeilungProzesse, UeberTcp)
{
    Datenwurzel a, f;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, a.link, u"--trace"_s, u"--push"_s, u"1"_s, u"--seed"_s, u"7"_s, u"--start"_s,
                              u"2026-01-10T08:00:00"_s}));
    const QString adresse = u"tcp://127.0.0.1:%1"_s.arg(freierPort());
    OhneFensterProzess dienst;
    ASSERT_TRUE(dienst.start(a, {u"--port"_s, a.link, u"--data-dir"_s, a.wurzel.path(), u"--archive-at"_s, u"off"_s,
                                 u"--share"_s, adresse}));
    ASSERT_TRUE(dienst.warteAufZeile(u" shared at "_s + adresse)) << dienst.alles().toStdString();
    ASSERT_TRUE(dienst.warteAufZeile(u"request P sent (start-up)"_s));
    const auto anfragen = [&] { return regler.protokoll(50).filter(QRegularExpression(u"^< "_s)).size(); };
    ASSERT_TRUE(warteBis([&] { return anfragen() == 1; }, 3000));

    {
        QTcpSocket roh;
        roh.connectToHost(u"127.0.0.1"_s, quint16(adresse.section(u':', -1).toInt()));
        ASSERT_TRUE(roh.waitForConnected(3000));
        const QByteArray muell[] = {"hallo\nPV\nAA\n p\nX\n\n\r\n", QByteArray(300000, 'A') + "\n", "PVA", "\x01V\x02"};
        QByteArray gelesen;
        for (const QByteArray& m : muell) {
            roh.write(m);
            ASSERT_TRUE(roh.waitForBytesWritten(3000));
            // Longer than the pause that ends a line.
            warteBis([&] { return (gelesen += roh.readAll()), false; }, 600);
        }
        EXPECT_EQ(anfragen(), 1) << regler.protokoll(50).join(u'\n').toStdString();
        EXPECT_TRUE(gelesen.contains("V001;")) << "the line's bytes reach the reader";
        EXPECT_EQ(roh.state(), QAbstractSocket::ConnectedState) << "garbage does not end the reader";
    }

    WarmexProzess fenster;
    ASSERT_TRUE(fenster.start({u"--port"_s, adresse, u"--data-dir"_s, f.wurzel.path()}));
    ASSERT_TRUE(warteBis([&] {
        const QJsonObject s = fenster.status();
        return s.value(u"Leitung"_s).toString() == adresse && s.value(u"Text2"_s).toString() == u"10.01.26";
    })) << QJsonDocument(fenster.status()).toJson().toStdString();
    const QString tag = u"A260109.csv"_s;
    QElapsedTimer seit;
    EXPECT_TRUE(warteBis(
        [&] {
            if (!seit.isValid() || seit.elapsed() > 1500) {
                fenster.befehl("A");
                seit.start();
            }
            return regler.protokoll(50).contains(u"< A"_s);
        },
        8000))
        << dienst.alles().toStdString();
    EXPECT_TRUE(dienst.warteAufZeile(u"daily file "_s + a.archiv(tag) + u" written"_s)) << dienst.alles().toStdString();
    EXPECT_TRUE(warteBis([&] { return QFile::exists(f.archiv(tag)); })) << "the window writes its own too";
}

// An owner whose socket folder the other program cannot see (a window's runtime folder, seen
// from the service with its own /tmp) is found under the same name in the abstract namespace.
TEST(Teilung, BesitzerAuchOhneGemeinsamenOrdner)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    QTemporaryDir leer;
    const char* variablen[] = {"RUNTIME_DIRECTORY", "XDG_RUNTIME_DIR", "TMPDIR"};
    std::vector<std::pair<const char*, QByteArray>> vorher;
    for (const char* v : variablen) {
        vorher.emplace_back(v, qgetenv(v));
        qputenv(v, QFile::encodeName(leer.path()));
    }
    ASSERT_FALSE(QFileInfo::exists(QDir(leer.path()).filePath(teilName(b.com->geraet()))));
    TestProgramm dienst(true, b.com->geraet());
    EXPECT_EQ(SchnittstelleInit(dienst.z(), dienst.k().com), 1) << dienst.letzterFehler.toStdString();
    EXPECT_EQ(dienst.k().com.herkunft(),
              u"über Warmex (PID %1) an %2"_s.arg(QCoreApplication::applicationPid()).arg(b.com->geraet()));
    EXPECT_TRUE(b.warteLeser(1));
    for (const auto& [v, wert] : vorher)
        wert.isNull() ? qunsetenv(v) : qputenv(v, wert);
}
