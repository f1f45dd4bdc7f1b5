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
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/befehlszeile.h"
#include "common/dateien.h"
#include "link/geteilteleitung.h"
#include "link/leitungsteilung.h"
#include "link/msscom.h"
#include "link/netzadresse.h"
#include "tests/freierport.h"
#include "tests/prozesse.h"
#include "tests/pseudoterminal.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

/// One line from `fd`, without its end, read a byte at a time (nothing after it is taken) while
/// this program's events run, as the owner is in this process; what has come when `ms` are up or
/// the other side has closed.
QByteArray zeileVon(int fd, int ms)
{
    QByteArray aus;
    QElapsedTimer z;
    z.start();
    while (z.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0)
            continue;
        char c = 0;
        if (::read(fd, &c, 1) <= 0 || c == '\n')
            break;
        aus.append(c);
    }
    return aus;
}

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
    /// The owner's first line (its proof, or why it refuses).
    QByteArray zeile(int ms = 3000) const { return zeileVon(fd, ms); }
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
    /// Reads on, adding to `da`, until the owner has closed the connection; false when it has not
    /// within `ms`.
    bool liesBisZumEnde(QByteArray& da, int ms) const
    {
        bool ende = false;
        return QTest::qWaitFor([&] { return (da += lies(ende)), ende; }, ms);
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

/// A reader in a child process of its own, running as `uid` with exactly the groups given:
/// it connects to the socket `pfad` (or, with `tcpPort`, to 127.0.0.1 at that port), reports
/// the first line the owner sends ("" when none comes within 0.7 s while the connection stays
/// open), and holds the connection until it is destroyed.
struct KindLeser {
    pid_t pid = -1;
    int ergebnis = -1;
    int halten = -1;

    KindLeser(unsigned uid, unsigned gid, const std::vector<gid_t>& gruppen, const QString& pfad, int tcpPort = 0)
    {
        int e[2], h[2];
        if (::pipe2(e, O_CLOEXEC) != 0 || ::pipe2(h, O_CLOEXEC) != 0)
            return;
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(pfad);
        std::memcpy(a.sun_path, p.constData(), size_t(std::min<qsizetype>(p.size(), sizeof a.sun_path - 1)));
        sockaddr_in t{};
        t.sin_family = AF_INET;
        t.sin_port = htons(quint16(tcpPort));
        t.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        pid = ::fork();
        if (pid == 0) {
            // Only plain system calls from here on: the child of a program with threads. None of
            // the parent's descriptors stays open here (another child's pipe, a reader's socket).
            for (int fd = 3; fd < 4096; ++fd)
                if (fd != e[1] && fd != h[0])
                    ::close(fd);
            if (::setgroups(gruppen.size(), gruppen.data()) != 0 || ::setresgid(gid, gid, gid) != 0
                || ::setresuid(uid, uid, uid) != 0)
                ::_exit(3);
            const int fd = ::socket(tcpPort ? AF_INET : AF_UNIX, SOCK_STREAM, 0);
            const int verbunden = tcpPort ? ::connect(fd, reinterpret_cast<sockaddr*>(&t), sizeof t)
                                          : ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            char zeile[256];
            size_t n = 0;
            if (verbunden != 0) {
                std::memcpy(zeile, "no connection", 13);
                n = 13;
            }
            while (verbunden == 0 && n < sizeof zeile - 1) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 700) <= 0)
                    break;
                char c = 0;
                if (::recv(fd, &c, 1, 0) <= 0 || c == '\n')
                    break;
                zeile[n++] = c;
            }
            zeile[n++] = '\n';
            (void)!::write(e[1], zeile, n);
            char x;
            (void)!::read(h[0], &x, 1);
            ::_exit(0);
        }
        ::close(e[1]);
        ::close(h[0]);
        ergebnis = e[0];
        halten = h[1];
    }
    ~KindLeser()
    {
        if (halten >= 0)
            ::close(halten);
        if (ergebnis >= 0)
            ::close(ergebnis);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
    /// The child's report.
    QByteArray antwort(int ms = 5000) const { return zeileVon(ergebnis, ms).trimmed(); }
};

/// The test users and their group: wxh38a, wxh38b (in wxh38g), wxh38c; false when they cannot
/// be made.
struct Testnutzer {
    unsigned a = 0, b = 0, c = 0, gruppe = 0, nogroup = 65534;
    bool ok = false;
    Testnutzer()
    {
        if (std::system("getent group wxh38g >/dev/null || groupadd wxh38g") != 0)
            return;
        for (const char* n : {"wxh38a", "wxh38b", "wxh38c"}) {
            const std::string befehl
                = std::string("id -u ") + n + " >/dev/null 2>&1 || useradd -M -N -g nogroup -s /usr/sbin/nologin " + n;
            if (std::system(befehl.c_str()) != 0)
                return;
        }
        if (std::system("usermod -aG wxh38g wxh38b") != 0)
            return;
        const auto uid = [](const char* n) {
            const passwd* pw = ::getpwnam(n);
            return pw ? unsigned(pw->pw_uid) : 0u;
        };
        a = uid("wxh38a");
        b = uid("wxh38b");
        c = uid("wxh38c");
        const group* g = ::getgrnam("wxh38g");
        gruppe = g ? unsigned(g->gr_gid) : 0;
        if (const group* ng = ::getgrnam("nogroup"))
            nogroup = ng->gr_gid;
        ok = a && b && c && gruppe;
    }
};

/// Opens a folder of the test to other users, so that a reader of theirs reaches its socket.
bool oeffneOrdner(const QString& ordner) { return ::chmod(QFile::encodeName(ordner).constData(), 0711) == 0; }

/// Has `fenster` send `befehl`, again every 1.5 s, until `angekommen` (8 s at most): an attached
/// window's request may wait behind its start-up requests, or find the line not there yet.
bool fragtBis(WarmexProzess& fenster, const QByteArray& befehl, const std::function<bool()>& angekommen)
{
    QElapsedTimer seit;
    return warteBis(
        [&] {
            if (!seit.isValid() || seit.elapsed() > 1500) {
                fenster.befehl(befehl);
                seit.start();
            }
            return angekommen();
        },
        8000);
}

}  // namespace

// Requests from a reader: only a line that is "P", "V" or "A" goes out, at most one a second;
// one within the second waits for its turn (each letter once), so a window's start-up P and A
// both go out, in order; the bare letter, as a bridge gets it, is ended by a pause. Garbage,
// longer lines and a huge line (one of 5,000 bytes ending in V too) put nothing on the line.
TEST(Teilung, NurEinzelneAnfragenEinmalJeSekunde)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    RoherLeser leser(b.verteiler->pfad());
    ASSERT_GE(leser.fd, 0);
    ASSERT_TRUE(leser.zeile().startsWith("line "));
    ASSERT_TRUE(b.warteLeser(1));
    struct Fall {
        const char* name;
        QByteArray bytes;
        QByteArray aufDerLeitung;
        int msSpaeter;  // the clock, after the case
    };
    const Fall faelle[] = {
        {"garbage", "hallo\nPV\nAA\n p\nX\n\n\r\n", "", 1000},
        {"huge line", QByteArray(300000, 'A') + "\n", "", 1000},
        {"huge line of requests", QByteArray(20000, '\n').replace('\n', "A"), "", 1000},
        {"end of the huge line", "\n", "", 1000},
        {"5,000 bytes ending in V", QByteArray(4998, 'x') + "V", "", 0},
        {"its line end", "\n", "", 1000},
        {"a request", "A\n", "A", 300},
        {"0.3 s later", "V\r\n", "", 600},
        {"0.9 s later", "P\n", "", 200},
        {"1.1 s later: the first that waited", "", "V", 900},
        {"another second: the next", "", "", 100},
        {"", "", "P", 1000},
        {"one of each letter waits", "A\nV\nV\nV\n", "A", 1000},
        {"", "", "V", 1000},
        {"", "", "", 1000},
        {"the bare letter: a pause ends its line", "V", "V", 1000},
        {"a line end after it", "\n", "", 1000},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (!f.bytes.isEmpty()) {
            ASSERT_TRUE(leser.sende(f.bytes));
        }
        EXPECT_EQ(b.gesendet(), f.aufDerLeitung);
        b.t.uhr.stellen(b.t.uhr.jetzt().addMSecs(f.msSpaeter));
    }
    EXPECT_EQ(b.verteiler->leserZahl(), 1) << "garbage does not end the reader";
}

// Across reconnects: a reader that connects anew for every request gets one a second onto the
// line; one user takes at most 4 of the 8 places; a reader that sends more than requests, second
// after second, is dropped and told.
TEST(Teilung, GrenzenJeNutzer)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    QByteArray gesendet;
    for (int n = 0; n < 20; ++n) {
        RoherLeser leser(b.verteiler->pfad());
        ASSERT_TRUE(leser.zeile().startsWith("line "));
        ASSERT_TRUE(leser.sende("V\n"));
        gesendet += b.gesendet(20);
        b.t.uhr.stellen(b.t.uhr.jetzt().addMSecs(100));
    }
    gesendet += b.gesendet();
    EXPECT_EQ(gesendet, "VV") << "20 connections in 2 s";

    std::vector<std::unique_ptr<RoherLeser>> leser;
    for (int n = 0; n < 4; ++n) {
        leser.push_back(std::make_unique<RoherLeser>(b.verteiler->pfad()));
        EXPECT_TRUE(leser.back()->zeile().startsWith("line ")) << n;
    }
    Fehlerausgabe stderrText;
    for (int n = 0; n < 30; ++n) {
        RoherLeser fuenfter(b.verteiler->pfad());
        ASSERT_EQ(fuenfter.zeile(),
                  "refused: 4 readers of uid %1 attached"_ba.replace("%1", QByteArray::number(::getuid())));
    }
    EXPECT_EQ(b.verteiler->leserZahl(), 4);
    EXPECT_EQ(QString::fromLocal8Bit(stderrText.bisher()).count(u"refused"_s), 1) << "once a minute";

    // Six seconds of more than a request line a second.
    bool ende = false;
    QByteArray da;
    for (int n = 0; n < 6 && !ende; ++n) {
        ASSERT_TRUE(leser[0]->sende("PPPPPPPP"));
        b.gesendet(50);
        da += leser[0]->lies(ende);
        b.t.uhr.stellen(b.t.uhr.jetzt().addSecs(1));
    }
    EXPECT_TRUE(leser[0]->liesBisZumEnde(da, 2000));
    EXPECT_TRUE(da.endsWith("dropped: sending too much\n")) << da.toStdString();
    EXPECT_EQ(b.verteiler->leserZahl(), 3);
    EXPECT_TRUE(b.gesendet().isEmpty());
}

// The limit of readers holds on the local socket and over TCP alike: the next one is refused and
// told so.
TEST(Teilung, LeserGrenzeAufBeidenWegen)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    const int port = freierPort();
    ASSERT_TRUE(b.verteiler->starteNetz(NetzAdresse{u"127.0.0.1"_s, port}));
    b.verteiler->setzeGrenzen(LeitungsVerteiler::StandardWarteschlange, 2, 2);
    RoherLeser erster(b.verteiler->pfad());
    ASSERT_TRUE(erster.zeile().startsWith("line "));
    QTcpSocket zweiter;
    zweiter.connectToHost(u"127.0.0.1"_s, quint16(port));
    ASSERT_TRUE(zweiter.waitForConnected(3000));
    ASSERT_TRUE(b.warteLeser(2));
    RoherLeser lokal(b.verteiler->pfad());
    EXPECT_EQ(lokal.zeile(), "refused: 2 readers attached");
    QTcpSocket netz;
    netz.connectToHost(u"127.0.0.1"_s, quint16(port));
    ASSERT_TRUE(netz.waitForConnected(3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return netz.state() != QAbstractSocket::ConnectedState; }, 3000));
    EXPECT_EQ(netz.readAll(), "refused: 2 readers attached\n");
    EXPECT_EQ(b.verteiler->leserZahl(), 2);
}

// Shared at an address that is not loopback: one warning that every host that reaches it is
// admitted.
TEST(Teilung, NichtLoopbackWirdGewarnt)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    for (const char* host : {"127.0.0.1", "0.0.0.0"}) {
        SCOPED_TRACE(host);
        b.t.logZeilen.clear();
        const NetzAdresse adresse{QString::fromLatin1(host), freierPort()};
        ASSERT_TRUE(b.verteiler->starteNetz(adresse));
        const QStringList warnungen = b.t.logZeilen.filter(u"warning: "_s);
        if (adresse.host == u"127.0.0.1")
            EXPECT_TRUE(warnungen.isEmpty());
        else
            EXPECT_EQ(warnungen, QStringList{u"warning: %1 is not a loopback address: every host that reaches it is "
                                             u"admitted to the line %2, without credentials"_s.arg(adresse.text(),
                                                                                                   b.com->geraet())});
    }
}

// A name another program holds is named with that program's uid when the owner cannot listen
// there; the line is still offered in the folder.
TEST(Teilung, BesetzterNameWirdGenannt)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    QLocalServer besetzt;
    besetzt.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    ASSERT_TRUE(besetzt.listen(teilName(pty.slave())));
    TestProgramm t(true, pty.slave());
    ASSERT_EQ(SchnittstelleInit(t.z(), t.k().com), 1);
    auto* com = dynamic_cast<GeteilteLeitung*>(&t.k().com);
    ASSERT_TRUE(com && com->verteiler());
    EXPECT_EQ(com->verteiler()->pfad(), QDir(t.teil.path()).filePath(teilName(pty.slave())));
    const QStringList zeilen = t.logZeilen.filter(u"cannot share line"_s);
    ASSERT_EQ(zeilen.size(), 1) << t.logZeilen.join(u'\n').toStdString();
    EXPECT_TRUE(zeilen[0].endsWith(u": the name is taken by a program of uid %1 (PID %2)"_s.arg(::getuid())
                                       .arg(QCoreApplication::applicationPid())))
        << zeilen[0].toStdString();
}

// A line that is lost is offered no more: its readers are told and let go at once.
TEST(Teilung, VerloreneLeitungLaesstDieLeserGehen)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    RoherLeser leser(b.verteiler->pfad());
    ASSERT_TRUE(leser.zeile().startsWith("line "));
    ASSERT_TRUE(b.warteLeser(1));
    b.t.leitung->schliesse();
    QByteArray da;
    QElapsedTimer z;
    z.start();
    EXPECT_TRUE(leser.liesBisZumEnde(da, 1000));
    EXPECT_LT(z.elapsed(), 1000);
    EXPECT_EQ(da, "dropped: the line is lost\n");
}

// A reader that takes nothing is dropped, with a line on standard error, once its queue is
// full; the owner and a reader that reads get every byte, in order.
TEST(Teilung, SteckenderLeserWirdGetrennt)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    RoherLeser steckt(b.verteiler->pfad());
    RoherLeser liest(b.verteiler->pfad());
    ASSERT_TRUE(steckt.zeile().startsWith("line "));
    ASSERT_TRUE(liest.zeile().startsWith("line "));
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
        QByteArray da;
        EXPECT_TRUE(leser.liesBisZumEnde(da, 3000));
        EXPECT_EQ(da, "refused: not allowed to open " + qgetenv("WARMEX_TEIL_GERAET") + "\n")
            << "told why, nothing else";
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
    env.insert(u"WARMEX_TEIL_GERAET"_s, b.com->geraet());
    ASSERT_TRUE(oeffneOrdner(b.t.teil.path()));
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
    EXPECT_TRUE(QString::fromLocal8Bit(stderrText.text())
                    .contains(u", uid 65534 refused: not allowed to open %1"_s.arg(b.com->geraet())));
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
    // The owner passes on one request a second from each user; the window's "A" waits its turn
    // after the start-up requests, and is asked again should it not get one.
    EXPECT_TRUE(fragtBis(fenster[1], "A", [&] { return regler.protokoll(50).contains(u"< A"_s); }))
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
    EXPECT_TRUE(fragtBis(fenster[0], "V", [&] { return regler.protokoll(50).count(u"< V"_s) > vorher; }))
        << woher[0].toStdString() << "\n"
        << neuer->alles().toStdString();
}

// A socket of the line's name from another user (anybody may put one into the temporary folder
// or take the name in the abstract namespace) is never asked while the device is free, and
// passed over, with its uid, while another program holds the device. The test's folder is its
// own and goes with it.
TEST(Teilung, FremderSocketWirdNichtGenommen)
{
    const QString lausche = qEnvironmentVariable("WARMEX_TEIL_LAUSCHE");
    if (!lausche.isEmpty()) {
        // The part run as the other user: a server that would hand out a line of its own.
        QLocalServer server;
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        ASSERT_TRUE(server.listen(lausche)) << server.errorString().toStdString();
        int verbindungen = 0;
        QObject::connect(&server, &QLocalServer::newConnection, [&] {
            while (QLocalSocket* s = server.nextPendingConnection()) {
                ++verbindungen;
                s->write("V001;99;\r\n");
                s->flush();
            }
        });
        std::printf("bereit\n");
        std::fflush(stdout);
        QTest::qWait(4000);
        std::printf("verbindungen %d\n", verbindungen);
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a part as nobody";
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    QTemporaryDir ordner;
    ASSERT_EQ(::chmod(QFile::encodeName(ordner.path()).constData(), 01777), 0);
    const QString pfad = QDir(ordner.path()).filePath(teilName(pty.slave()));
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
    QByteArray ausgabe;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ausgabe += fremd.readAllStandardOutput()).contains("bereit"); }, 5000));
    {
        // Held by another program: the socket cannot show that its program holds the device.
        const int gehalten = ::open(QFile::encodeName(pty.slave()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(gehalten, 0);
        ASSERT_EQ(::flock(gehalten, LOCK_EX | LOCK_NB), 0);
        Fehlerausgabe stderrText;
        TestProgramm t(true, pty.slave());
        t.k().umgebung.teilOrdner = {ordner.path()};
        QString fehler;
        QObject::connect(&t.k().com, &Schnittstelle::fehler, [&](const QString& m) { fehler = m; });
        EXPECT_EQ(SchnittstelleInit(t.z(), t.k().com), 0);
        EXPECT_TRUE(fehler.contains(u"Device or resource busy"_s)) << fehler.toStdString();
        const QString text = QString::fromLocal8Bit(stderrText.text());
        EXPECT_TRUE(text.contains(
            u"not attaching to %1: its program (uid 65534) does not show that it holds %2"_s.arg(pfad, pty.slave())))
            << text.toStdString();
        EXPECT_FALSE(t.puffer().text().contains(u"V001"_s));
        ::close(gehalten);
    }
    {
        // Then free: opened, the socket not looked at (and, as this program holds the device now,
        // the name taken over).
        Fehlerausgabe stderrText;
        TestProgramm t(true, pty.slave());
        t.k().umgebung.teilOrdner = {ordner.path()};
        EXPECT_EQ(SchnittstelleInit(t.z(), t.k().com), 1) << t.letzterFehler.toStdString();
        EXPECT_EQ(t.k().com.herkunft(), pty.slave());
        EXPECT_FALSE(stderrText.text().contains("attach"));
    }
    ASSERT_TRUE(fremd.waitForFinished(8000));
    ausgabe += fremd.readAllStandardOutput();
    EXPECT_TRUE(ausgabe.contains("verbindungen 1\n")) << ausgabe.toStdString();
}

namespace {

/// Sends `zeile` with `handle` passed along (none when negative).
bool sendeMitHandle(int fd, int handle, const QByteArray& zeile)
{
    iovec iov{const_cast<char*>(zeile.constData()), size_t(zeile.size())};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char steuerung[CMSG_SPACE(sizeof(int))] = {};
    if (handle >= 0) {
        msg.msg_control = steuerung;
        msg.msg_controllen = sizeof steuerung;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &handle, sizeof(int));
    }
    return ::sendmsg(fd, &msg, MSG_NOSIGNAL) == ssize_t(zeile.size());
}

}  // namespace

// An owner proves that it holds the very device: a listener that sends no descriptor, or one of
// another device, is passed over and none of its records reach the program; one that passes the
// device itself is attached to, whoever it is.
TEST(Teilung, BesitzerBeweistDasGeraet)
{
    PseudoTerminal pty, anderes;
    ASSERT_TRUE(pty.ok() && anderes.ok());
    const QByteArray geraet = QFile::encodeName(pty.slave());
    const int gehalten = ::open(geraet.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int fremdesGeraet = ::open(QFile::encodeName(anderes.slave()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(gehalten >= 0 && fremdesGeraet >= 0 && null >= 0);
    ASSERT_EQ(::flock(gehalten, LOCK_EX | LOCK_NB), 0) << "another program holds the device";
    struct Fall {
        const char* name;
        QByteArray zeilen;
        int handle;
        bool angeschlossen;
    };
    const Fall faelle[] = {
        {"nothing", "", -1, false},
        {"the line without a descriptor", "line " + geraet + "\nV001;99;\r\n", -1, false},
        {"another device", "line " + geraet + "\nV001;99;\r\n", fremdesGeraet, false},
        {"/dev/null", "line " + geraet + "\nV001;99;\r\n", null, false},
        {"records first", "V001;99;\r\n", gehalten, false},
        {"the device itself", "line " + geraet + "\nV001;12;\r\n", gehalten, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        TestProgramm t(true, pty.slave());
        QLocalServer lauscher;
        ASSERT_TRUE(lauscher.listen(QDir(t.teil.path()).filePath(teilName(pty.slave()))));
        QObject::connect(&lauscher, &QLocalServer::newConnection, [&] {
            while (QLocalSocket* s = lauscher.nextPendingConnection())
                if (!f.zeilen.isEmpty())
                    (void)sendeMitHandle(int(s->socketDescriptor()), f.handle, f.zeilen);
        });
        Fehlerausgabe stderrText;
        QString fehler;
        QObject::connect(&t.k().com, &Schnittstelle::fehler, [&](const QString& m) { fehler = m; });
        EXPECT_EQ(SchnittstelleInit(t.z(), t.k().com), f.angeschlossen ? 1 : 0);
        QTest::qWait(100);
        const QString text = QString::fromLocal8Bit(stderrText.text());
        if (f.angeschlossen) {
            EXPECT_TRUE(fehler.isEmpty()) << fehler.toStdString();
            EXPECT_TRUE(QTest::qWaitFor([&] { return t.puffer().text().contains(u"V001;12;"_s); }, 2000));
        } else {
            EXPECT_EQ(fehler, u"Fehler (2): Device or resource busy: another program has %1 open"_s.arg(pty.slave()));
            EXPECT_TRUE(text.contains(u"(uid %1) does not show that it holds %2"_s.arg(::getuid()).arg(pty.slave())))
                << text.toStdString();
            EXPECT_FALSE(t.puffer().text().contains(u"V001"_s)) << "nothing of a listener reaches the program";
        }
    }
    for (const int fd : {gehalten, fremdesGeraet, null})
        ::close(fd);
}

// A program that an owner refuses or drops is told why: at start in its error, once the line is
// lost in the log line and in where its line comes from (the "Kopplung" tip); that reason never
// reaches the receive buffer. One refused as not allowed to open the device is not tried again.
TEST(Teilung, AbgewiesenerLeserErfaehrtWarum)
{
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    const QString geraet = b.com->geraet();
    const QString besitzer = u"Warmex (PID %1)"_s.arg(QCoreApplication::applicationPid());
    {
        b.verteiler->setzeGrenzen(LeitungsVerteiler::StandardWarteschlange, 1, 1);
        RoherLeser voll(b.verteiler->pfad());
        ASSERT_TRUE(voll.zeile().startsWith("line "));
        TestProgramm t(true, geraet);
        QString fehler;
        QObject::connect(&t.k().com, &Schnittstelle::fehler, [&](const QString& m) { fehler = m; });
        EXPECT_EQ(SchnittstelleInit(t.z(), t.k().com), 0);
        EXPECT_EQ(fehler, u"Fehler (2): Device or resource busy: another program has %1 open (%2 refused: 1 readers "
                          u"attached)"_s.arg(geraet, besitzer));
        // (The window's box says the same: test_leitung_fenster.)
        b.verteiler->setzeGrenzen(LeitungsVerteiler::StandardWarteschlange, LeitungsVerteiler::StandardLeser);
    }
    {
        // Attached, then the owner's line is lost.
        TestProgramm t(true, geraet);
        t.k().umgebung.teilOrdner = {b.t.teil.path()};
        auto* com = dynamic_cast<GeteilteLeitung*>(&t.k().com);
        ASSERT_NE(com, nullptr);
        com->setzeWiederholIntervall(60000);
        ASSERT_EQ(SchnittstelleInit(t.z(), t.k().com), 1);
        ASSERT_TRUE(b.warteLeser(1));
        ASSERT_TRUE(b.t.leitung->schreibe("V001;12;\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.puffer().text().contains(u"V001;12;"_s); }, 2000));
        b.t.leitung->schliesse();
        ASSERT_TRUE(QTest::qWaitFor([&] { return com->istVerloren(); }, 2000));
        EXPECT_EQ(com->herkunft(), u"über %1 an %2 (%1 dropped: the line is lost)"_s.arg(besitzer, geraet));
        EXPECT_TRUE(
            t.logZeilen.contains(u"line %1 lost: %2 dropped this program: the line is lost; attaching again, "
                                 u"or opening the device once it is free, every 60000 ms"_s.arg(geraet, besitzer)))
            << t.logZeilen.join(u'\n').toStdString();
        EXPECT_FALSE(t.puffer().text().contains(u"dropped"_s));
    }
}

// Refused as not allowed by a socket of the name: the window says so with the device's error and
// does not try again; the service waits for the line all the same, with one line, since any
// listener may send that.
TEST(Teilung, NichtErlaubtOhneWiederholung)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    const int gehalten = ::open(QFile::encodeName(pty.slave()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(gehalten, 0);
    ASSERT_EQ(::flock(gehalten, LOCK_EX | LOCK_NB), 0);
    for (const bool dienst : {false, true}) {
        SCOPED_TRACE(dienst ? "service" : "window");
        TestProgramm t(true, pty.slave());
        QLocalServer lauscher;
        ASSERT_TRUE(lauscher.listen(QDir(t.teil.path()).filePath(teilName(pty.slave()))));
        int verbindungen = 0;
        QObject::connect(&lauscher, &QLocalServer::newConnection, [&] {
            while (QLocalSocket* s = lauscher.nextPendingConnection()) {
                ++verbindungen;
                s->write("refused: not allowed to open " + QFile::encodeName(pty.slave()) + "\n");
                s->flush();
            }
        });
        auto* com = dynamic_cast<GeteilteLeitung*>(&t.k().com);
        ASSERT_NE(com, nullptr);
        com->setzeWiederholIntervall(100);
        com->setzeWartenWennBelegt(dienst);
        QString fehler;
        QObject::connect(com, &Schnittstelle::fehler, [&](const QString& m) { fehler = m; });
        EXPECT_EQ(SchnittstelleInit(t.z(), *com), 0);
        QTest::qWait(600);
        if (dienst) {
            EXPECT_TRUE(fehler.isEmpty()) << fehler.toStdString();
            EXPECT_TRUE(com->istVerloren());
            EXPECT_GT(verbindungen, 2) << "tried again";
            EXPECT_EQ(t.logZeilen.filter(u"trying again"_s).size(), 1) << t.logZeilen.join(u'\n').toStdString();
            EXPECT_EQ(t.logZeilen.filter(u"not attached to the line"_s).size(), 1)
                << t.logZeilen.join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(fehler.startsWith(u"Fehler (2): Permission denied (Warmex (PID "_s)) << fehler.toStdString();
            EXPECT_TRUE(fehler.endsWith(u" refused: not allowed to open %1)"_s.arg(pty.slave())))
                << fehler.toStdString();
            EXPECT_EQ(verbindungen, 1);
        }
    }
    ::close(gehalten);
}

// The service started while another program holds the device and a listener squats its name:
// it keeps running, says so once, and takes the line once the device is free.
TEST(TeilungProzesse, DienstWartetAufBelegteLeitung)
{
    Datenwurzel a;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, a.link, u"--push"_s, u"1"_s, u"--seed"_s, u"7"_s}));
    const QString echt = QFileInfo(a.link).canonicalFilePath();
    const int gehalten = ::open(QFile::encodeName(echt).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(gehalten, 0);
    ASSERT_EQ(::flock(gehalten, LOCK_EX | LOCK_NB), 0);
    QLocalServer lauscher;
    lauscher.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    ASSERT_TRUE(lauscher.listen(teilName(a.link)));
    QObject::connect(&lauscher, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = lauscher.nextPendingConnection()) {
            s->write("V001;99;\r\n");
            s->flush();
        }
    });
    OhneFensterProzess dienst;
    ASSERT_TRUE(dienst.start(a, {u"--port"_s, a.link, u"--data-dir"_s, a.wurzel.path(), u"--archive-at"_s, u"off"_s}));
    ASSERT_TRUE(dienst.warteAufZeile(u"trying again every"_s)) << dienst.alles().toStdString();
    EXPECT_TRUE(dienst.warteAufZeile(u"does not show that it holds"_s)) << dienst.alles().toStdString();
    warteBis([] { return false; }, 4000);
    EXPECT_EQ(dienst.p.state(), QProcess::Running) << dienst.alles().toStdString();
    EXPECT_EQ(dienst.zeilen().filter(u"trying again every"_s).size(), 1) << dienst.alles().toStdString();
    EXPECT_EQ(dienst.zeilen().filter(u"does not show"_s).size(), 1) << dienst.alles().toStdString();
    ::close(gehalten);
    EXPECT_TRUE(dienst.warteAufZeile(u"is free now, opened by this program"_s, 10000)) << dienst.alles().toStdString();
}

// The standard limit with two users: 8 readers on the local socket, and 8 over TCP, each the
// 9th refused and told.
TEST(Teilung, AchtLeserNeunterAbgewiesen)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run readers as a second user";
    const Testnutzer n;
    if (!n.ok)
        GTEST_SKIP() << "cannot make the test users wxh38a, wxh38b, wxh38c (useradd)";
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    ASSERT_TRUE(oeffneOrdner(b.t.teil.path()));
    const QByteArray geraet = QFile::encodeName(b.com->geraet());
    ASSERT_EQ(::chown(geraet.constData(), 0, n.gruppe), 0);
    ASSERT_EQ(::chmod(geraet.constData(), 0660), 0);
    const int port = freierPort();
    ASSERT_TRUE(b.verteiler->starteNetz(NetzAdresse{u"127.0.0.1"_s, port}));
    for (const bool netz : {false, true}) {
        SCOPED_TRACE(netz ? "TCP" : "local");
        std::vector<std::unique_ptr<RoherLeser>> eigene;
        std::vector<std::unique_ptr<QTcpSocket>> eigeneNetz;
        std::vector<std::unique_ptr<KindLeser>> andere;
        for (int i = 0; i < 4; ++i) {
            if (netz) {
                eigeneNetz.push_back(std::make_unique<QTcpSocket>());
                eigeneNetz.back()->connectToHost(u"127.0.0.1"_s, quint16(port));
                ASSERT_TRUE(eigeneNetz.back()->waitForConnected(3000));
            } else {
                eigene.push_back(std::make_unique<RoherLeser>(b.verteiler->pfad()));
                ASSERT_TRUE(eigene.back()->zeile().startsWith("line "));
            }
            andere.push_back(std::make_unique<KindLeser>(n.b, n.nogroup, std::vector<gid_t>{gid_t(n.gruppe)},
                                                         b.verteiler->pfad(), netz ? port : 0));
            EXPECT_EQ(andere.back()->antwort(), netz ? QByteArray() : "line " + geraet) << i;
        }
        ASSERT_TRUE(b.warteLeser(8));
        if (netz) {
            QTcpSocket neunter;
            neunter.connectToHost(u"127.0.0.1"_s, quint16(port));
            ASSERT_TRUE(neunter.waitForConnected(3000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return neunter.state() != QAbstractSocket::ConnectedState; }, 3000));
            EXPECT_EQ(neunter.readAll(), "refused: 8 readers attached\n");
        } else {
            RoherLeser neunter(b.verteiler->pfad());
            EXPECT_EQ(neunter.zeile(), "refused: 8 readers attached");
        }
        EXPECT_EQ(b.verteiler->leserZahl(), 8);
        eigene.clear();
        eigeneNetz.clear();
        andere.clear();
        ASSERT_TRUE(b.warteLeser(0));
    }
}

// A program whose line is lost while another Warmex opens the device that came back attaches to
// that program's line, as a program that starts does.
TEST(Teilung, VerlorenerBesitzerSchliesstSichAn)
{
    QTemporaryDir ordner;
    const QString link = ordner.filePath(u"regler.tty"_s);
    const auto zeigeAuf = [&](const QString& ziel) {
        const QString neu = link + u".neu"_s;
        return ::symlink(QFile::encodeName(ziel).constData(), QFile::encodeName(neu).constData()) == 0
               && ::rename(QFile::encodeName(neu).constData(), QFile::encodeName(link).constData()) == 0;
    };
    auto erstes = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(zeigeAuf(erstes->slave()));
    TestProgramm a(true, link);
    auto* com = dynamic_cast<GeteilteLeitung*>(&a.k().com);
    ASSERT_NE(com, nullptr);
    com->setzeWiederholIntervall(100);
    ASSERT_EQ(SchnittstelleInit(a.z(), *com), 1);
    bool verloren = false;
    QObject::connect(com, &Schnittstelle::verlorenGeaendert, [&](bool v) { verloren = v; });
    erstes->schliesse();
    ASSERT_TRUE(QTest::qWaitFor([&] { return com->istVerloren(); }, 3000));
    // The controller is back on another terminal, and another Warmex takes it first.
    PseudoTerminal zweites;
    ASSERT_TRUE(zeigeAuf(zweites.slave()));
    TestProgramm b(true, link);
    ASSERT_EQ(SchnittstelleInit(b.z(), b.k().com), 1);
    ASSERT_EQ(b.k().com.herkunft(), link);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !com->istVerloren(); }, 3000)) << a.logZeilen.join(u'\n').toStdString();
    EXPECT_FALSE(verloren) << "told that the line is back";
    EXPECT_EQ(a.logZeilen.filter(u" is back"_s), QStringList{u"line %1 is back"_s.arg(link)})
        << a.logZeilen.join(u'\n').toStdString();
    EXPECT_EQ(com->herkunft(), u"über Warmex (PID %1) an %2"_s.arg(QCoreApplication::applicationPid()).arg(link));
    ASSERT_TRUE(zweites.schreibe("V001;12;\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.puffer().text().contains(u"V001;12;"_s); }, 2000));
    com->ComSende(u"V");
    EXPECT_TRUE(QTest::qWaitFor([&] { return zweites.lies(50).contains('V'); }, 3000)) << "its requests reach the line";
}

// Who is admitted, by the device's rights and the reader's own process: a table over the
// device's mode and owner and the reader (root, the device's owner, a member of its group, a
// non-member, a member whose process dropped the group), run with test users against the real
// socket; a loopback TCP reader by the user that owns its connection.
TEST(Teilung, ZulassungNachGeraeterechten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make test users and run readers as them";
    const Testnutzer n;
    if (!n.ok)
        GTEST_SKIP() << "cannot make the test users wxh38a, wxh38b, wxh38c (useradd)";
    Besitzer b;
    ASSERT_NE(b.verteiler, nullptr);
    ASSERT_TRUE(oeffneOrdner(b.t.teil.path()));
    const int port = freierPort();
    ASSERT_TRUE(b.verteiler->starteNetz(NetzAdresse{u"127.0.0.1"_s, port}));
    const QByteArray geraet = QFile::encodeName(b.com->geraet());
    const QByteArray abgewiesen = "refused: not allowed to open " + geraet;
    struct Leser {
        const char* name;
        unsigned uid, gid;
        std::vector<gid_t> gruppen;
    };
    const Leser leser[] = {
        {"root", 0, 0, {}},
        {"owner", n.a, n.nogroup, {}},
        {"member", n.b, n.nogroup, {gid_t(n.gruppe)}},
        {"non-member", n.c, n.nogroup, {}},
        {"dropped the group", n.b, n.nogroup, {}},
    };
    struct Modus {
        const char* name;
        mode_t modus;
        bool zugelassen[5];  // in the order of the readers
    };
    const Modus modi[] = {
        {"owner rw", 0600, {true, true, false, false, false}},
        {"group rw", 0660, {true, true, true, false, false}},
        {"group r only", 0640, {true, true, false, false, false}},
        {"others r only", 0604, {true, true, false, false, false}},
        {"everybody rw", 0666, {true, true, true, true, true}},
    };
    for (const Modus& m : modi) {
        ASSERT_EQ(::chown(geraet.constData(), n.a, n.gruppe), 0);
        ASSERT_EQ(::chmod(geraet.constData(), m.modus), 0);
        for (size_t i = 0; i < std::size(leser); ++i) {
            const Leser& l = leser[i];
            SCOPED_TRACE(std::string(m.name) + ", " + l.name);
            KindLeser lokal(l.uid, l.gid, l.gruppen, b.verteiler->pfad());
            const QByteArray antwort = lokal.antwort();
            if (m.zugelassen[i])
                EXPECT_EQ(antwort, "line " + geraet);
            else
                EXPECT_EQ(antwort, abgewiesen);
        }
    }
    // Over loopback TCP the user behind the connection counts; its groups are the database's.
    ASSERT_EQ(::chown(geraet.constData(), 0, n.gruppe), 0);
    ASSERT_EQ(::chmod(geraet.constData(), 0660), 0);
    const std::pair<unsigned, bool> netzLeser[] = {{0, true}, {n.b, true}, {n.c, false}, {n.a, false}};
    for (const auto& [uid, zugelassen] : netzLeser) {
        SCOPED_TRACE(uid);
        KindLeser netz(uid, n.nogroup, {}, {}, port);
        EXPECT_EQ(netz.antwort(), zugelassen ? QByteArray() : abgewiesen);
    }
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
    EXPECT_TRUE(fragtBis(fenster, "A", [&] { return regler.protokoll(50).contains(u"< A"_s); }))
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
    ASSERT_FALSE(QFileInfo::exists(QDir(leer.path()).filePath(teilName(b.com->geraet()))));
    TestProgramm dienst(true, b.com->geraet());
    // The folders it sees: an empty one only, whatever this machine has (/run/warmex).
    dienst.k().umgebung.teilOrdner = {leer.path()};
    Fehlerausgabe stderrText;
    EXPECT_EQ(SchnittstelleInit(dienst.z(), dienst.k().com), 1) << dienst.letzterFehler.toStdString();
    EXPECT_EQ(dienst.k().com.herkunft(),
              u"über Warmex (PID %1) an %2"_s.arg(QCoreApplication::applicationPid()).arg(b.com->geraet()));
    EXPECT_TRUE(b.warteLeser(1));
    EXPECT_TRUE(QString::fromLocal8Bit(stderrText.text())
                    .contains(u" attached through @%1 of "_s.arg(teilName(b.com->geraet()))));
}
