// The serial line on a real pseudo terminal: the test is the controller on the master side, the
// program's own port code opens the slave.
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "kern/empfangspuffer.h"
#include "link/fsscom.h"
#include "link/geteilteleitung.h"
#include "link/leitungsteilung.h"
#include "link/msscom.h"
#include "tests/pseudoterminal.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

const QString Zeile = QStringLiteral("01.07.11;08:04:41;V001;44;AI00 Temperatur Wohnen\r\n");

int ptsNummer(const QString& pfad) { return pfad.startsWith(u"/dev/pts/") ? pfad.mid(9).toInt() : -1; }

/// A new pseudo terminal under the number of `pfad`, once that is free: the kernel hands out the
/// lowest free number, so those below it are held until it comes round. Null when it does not
/// come round within 3 s (another program has it). The event loop runs meanwhile.
std::unique_ptr<PseudoTerminal> gleicheNummer(const QString& pfad)
{
    std::vector<std::unique_ptr<PseudoTerminal>> darunter;
    std::unique_ptr<PseudoTerminal> treffer;
    (void)QTest::qWaitFor(
        [&] {
            for (int n = 0; n < 64 && !treffer; ++n) {
                auto p = std::make_unique<PseudoTerminal>();
                if (!p->ok() || ptsNummer(p->slave()) > ptsNummer(pfad))
                    break;
                if (p->slave() == pfad)
                    treffer = std::move(p);
                else
                    darunter.push_back(std::move(p));
            }
            return treffer != nullptr;
        },
        3000);
    return treffer;
}

/// Points `link` at `ziel` as the emulator does: a new link renamed over the old one.
bool zeigeNeu(const QString& link, const QString& ziel)
{
    const QString neu = link + QStringLiteral(".neu");
    return QFile::link(ziel, neu)
           && std::rename(QFile::encodeName(neu).constData(), QFile::encodeName(link).constData()) == 0;
}

/// Nothing passes between the program and `fremd` (a terminal it must not have opened): the
/// port stays closed, what `fremd` sends never reaches the buffer, a request never reaches
/// `fremd`.
void pruefeNichtGeoeffnet(TestProgramm& t, PseudoTerminal& fremd, const QString& pufferVorher)
{
    auto& com = dynamic_cast<GeteilteLeitung&>(t.programm->com());
    EXPECT_FALSE(QTest::qWaitFor([&] { return com.istOffen(); }, 500)) << "another program's terminal opened";
    ASSERT_TRUE(fremd.schreibe("fremd\r\n"));
    EXPECT_FALSE(QTest::qWaitFor([&] { return t.puffer().text() != pufferVorher; }, 300))
        << t.puffer().text().toStdString();
    (void)fremd.lies(50);  // its own echo: nobody has set the unopened terminal to raw
    com.ComSende(u"V");
    EXPECT_EQ(fremd.lies(100), "");
}

}  // namespace

TEST(Schnittstelle, OeffnenSendenEmpfangenSchliessen)
{
    TestProgramm t;
    PseudoTerminal& pty = *t.leitung;
    ASSERT_TRUE(pty.ok());
    auto& com = dynamic_cast<GeteilteLeitung&>(t.programm->com());
    QSignalSpy fehler(&com, &fSSCom::fehler);

    ASSERT_EQ(SchnittstelleInit(t.z(), com), 1);
    EXPECT_TRUE(com.istOffen());
    EXPECT_EQ(t.z().AktPort, 1);
    EXPECT_EQ(t.z().PortEinstellung, "19200,N,8,1");
    EXPECT_EQ(t.z().ZeilenNr, 1);
    EXPECT_EQ(t.z().PortTab[0], PortEintrag{});
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(t.z().PortTab[n], (PortEintrag{9600, "N", 8, 1.0f, QStringLiteral("COM %1").arg(n), 0})) << n;
    EXPECT_EQ(com.ComPortAuf(), 0) << "already open";
    EXPECT_TRUE(com.istOffen());

    // Requests: exactly the bytes given, no line end; "°" is one byte B0.
    com.ComSende(u"V");
    EXPECT_EQ(pty.lies(300), "V");
    com.ComSende(u"°");
    EXPECT_EQ(pty.lies(300), "\xB0");

    // A record line cut into two chunks stands once and unchanged; "°C" arrives as B0 43.
    ASSERT_TRUE(pty.schreibe("01.07.11;08:0"));
    ASSERT_TRUE(wartePuffer(t, QStringLiteral("01.07.11;08:0")));
    ASSERT_TRUE(pty.schreibe("4:41;V001;44;AI00 Temperatur Wohnen\r\n"));
    ASSERT_TRUE(wartePuffer(t, Zeile));
    EXPECT_EQ(t.z().ZeilenNr, 1);
    EXPECT_EQ(t.z().EmpfangsZaehler, 1);
    ASSERT_TRUE(pty.schreibe("\xB0"
                             "C"));
    ASSERT_TRUE(wartePuffer(t, Zeile + QStringLiteral("°C")));
    // A lone CR is widened.
    ASSERT_TRUE(pty.schreibe("\r"));
    ASSERT_TRUE(wartePuffer(t, Zeile + QStringLiteral("°C\r\n")));
    // A lone STX is noted with the program's clock.
    t.uhr.stellen(QDateTime(QDate(2011, 7, 1), QTime(14, 3, 7)), 5123);
    ASSERT_TRUE(pty.schreibe("\x02"));
    ASSERT_TRUE(wartePuffer(t, Zeile + QStringLiteral("°C\r\n001 14:03:07 123 >02(STX)<\r\n")));
    EXPECT_EQ(t.z().ZeilenNr, 2);

    SchnittstelleEnde(com);
    EXPECT_FALSE(com.istOffen());
    com.ComSende(u"P");  // dropped without a word
    EXPECT_EQ(fehler.count(), 0);
}

TEST(Schnittstelle, SimulationsEintragLiestUndVerwirft)
{
    TestProgramm t;
    PseudoTerminal& pty = *t.leitung;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(SchnittstelleInit(t.z(), t.k().com), 1);
    t.z().PortTab[1].ProtokollTyp = 1;
    ASSERT_TRUE(pty.schreibe(Zeile.toLatin1()));
    QTest::qWait(300);
    EXPECT_TRUE(t.puffer().text().isEmpty());
    // The dropped line was taken off the line: only what follows arrives.
    t.z().PortTab[1].ProtokollTyp = 0;
    ASSERT_TRUE(pty.schreibe("X"));
    EXPECT_TRUE(wartePuffer(t, QStringLiteral("X"))) << t.puffer().text().toStdString();
}

// A second Warmex on the same line, by its device or through a link to it, attaches to the
// first one's line: it receives what the line delivers and its requests go out there. Once the
// first has closed its line, the attached ones have lost theirs, and the device is free. (A
// program that holds the device without sharing it: test_leitung_fenster.)
TEST(Schnittstelle, ZweitesProgrammAufDerselbenLeitung)
{
    TestProgramm erstes;
    PseudoTerminal& pty = *erstes.leitung;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(SchnittstelleInit(erstes.z(), erstes.k().com), 1);
    const QString link = erstes.wurzel.filePath(QStringLiteral("regler.tty"));
    ASSERT_TRUE(QFile::link(pty.slave(), link));
    std::vector<std::unique_ptr<TestProgramm>> weitere;
    for (const QString& geraet : {pty.slave(), link}) {
        auto& zweites = *weitere.emplace_back(std::make_unique<TestProgramm>(true, geraet));
        EXPECT_EQ(SchnittstelleInit(zweites.z(), zweites.k().com), 1) << zweites.letzterFehler.toStdString();
        EXPECT_TRUE(zweites.k().com.istOffen());
        EXPECT_EQ(zweites.k().com.herkunft(),
                  QStringLiteral("über Warmex (PID %1) an %2").arg(QCoreApplication::applicationPid()).arg(geraet));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* v = dynamic_cast<GeteilteLeitung&>(erstes.k().com).verteiler();
        return v && v->leserZahl() == 2;
    }));
    weitere[1]->k().com.ComSende(u"V");
    QByteArray gesendet;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(gesendet += pty.lies(10)).isEmpty(); }));
    EXPECT_EQ(gesendet, "V") << "the attached program's request";
    erstes.k().com.ComSende(u"P");
    EXPECT_EQ(pty.lies(300), "P") << "the first program still has its line";
    ASSERT_TRUE(pty.schreibe(Zeile.toLatin1()));
    EXPECT_TRUE(wartePuffer(erstes, Zeile));
    for (auto& t : weitere)
        EXPECT_TRUE(wartePuffer(*t, Zeile));

    SchnittstelleEnde(erstes.k().com);
    for (auto& t : weitere)
        ASSERT_TRUE(QTest::qWaitFor([&] { return t->k().com.istVerloren(); }));
    weitere.clear();
    TestProgramm danach(true, link);
    EXPECT_EQ(SchnittstelleInit(danach.z(), danach.k().com), 1) << danach.letzterFehler.toStdString();
    EXPECT_EQ(danach.k().com.herkunft(), link);
}

TEST(Schnittstelle, VerlorenesGeraetKommtWieder)
{
    TestProgramm t;
    const QString link = t.wurzel.filePath(QStringLiteral("com1"));
    auto erstes = steckeAnCom1(t, link);
    ASSERT_TRUE(erstes);
    auto& com = dynamic_cast<GeteilteLeitung&>(t.programm->com());
    QSignalSpy fehler(&com, &fSSCom::fehler);
    com.setzeWiederholIntervall(50);
    ASSERT_EQ(SchnittstelleInit(t.z(), com), 1);

    ASSERT_TRUE(erstes->schreibe("vorher\r\n"));
    ASSERT_TRUE(wartePuffer(t, QStringLiteral("vorher\r\n")));

    // Unplugged: the line hangs up and the device name goes away.
    erstes.reset();
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QTest::qWaitFor([&] { return com.istVerloren(); }, 3000));
    EXPECT_FALSE(com.istOffen());
    com.ComSende(u"V");  // dropped as on a closed port
    QTest::qWait(200);  // several failed attempts to reopen
    EXPECT_TRUE(com.istVerloren());

    // Plugged in again under the same name.
    PseudoTerminal zweites;
    ASSERT_TRUE(zweites.ok());
    ASSERT_TRUE(QFile::link(zweites.slave(), link));
    ASSERT_TRUE(QTest::qWaitFor([&] { return com.istOffen(); }, 3000));
    EXPECT_FALSE(com.istVerloren());
    com.ComSende(u"V");
    EXPECT_EQ(zweites.lies(300), "V");
    ASSERT_TRUE(zweites.schreibe("nachher\r\n"));
    EXPECT_TRUE(wartePuffer(t, QStringLiteral("vorher\r\nnachher\r\n")));
    EXPECT_EQ(fehler.count(), 0) << "a lost line does not end the program";
}

TEST(Schnittstelle, AufgelegteLeitungWirdWiederGeoeffnet)
{
    // A USB adapter that is pulled hangs its line up: reads then return nothing, forever. The
    // port is closed instead of being polled in a loop, and opened again once it can be.
    TestProgramm t;
    PseudoTerminal& pty = *t.leitung;
    ASSERT_TRUE(pty.ok());
    auto& com = dynamic_cast<GeteilteLeitung&>(t.programm->com());
    QSignalSpy fehler(&com, &fSSCom::fehler);
    com.setzeWiederholIntervall(200);
    ASSERT_EQ(SchnittstelleInit(t.z(), com), 1);
    ASSERT_TRUE(pty.schreibe("vorher\r\n"));
    ASSERT_TRUE(wartePuffer(t, QStringLiteral("vorher\r\n")));

    const int fd = ::open(pty.slave().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const int aufgelegt = ::ioctl(fd, TIOCVHANGUP);
    ::close(fd);
    if (aufgelegt != 0)
        GTEST_SKIP() << "hanging up a terminal needs CAP_SYS_ADMIN";
    ASSERT_TRUE(QTest::qWaitFor([&] { return com.istVerloren(); }, 3000));
    EXPECT_FALSE(com.istOffen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return com.istOffen(); }, 3000));
    ASSERT_TRUE(pty.schreibe("nachher\r\n"));
    EXPECT_TRUE(wartePuffer(t, QStringLiteral("vorher\r\nnachher\r\n")));
    EXPECT_EQ(fehler.count(), 0);
}

TEST(Schnittstelle, VerlorenesPseudoTerminalNurUeberNeuenLink)
{
    // A pseudo terminal's number goes to the next program that asks for a terminal. After the
    // controller's side has closed, a new terminal gets the same number: the program opens it
    // only through a link that has been pointed anew, never by the number or a link left behind.
    struct Fall {
        const char* name;
        bool ueberLink;
        bool linkNeu;
        bool oeffnet;
    };
    const Fall faelle[] = {
        {"by its number", false, false, false},
        {"through a link left behind", true, false, false},
        {"through the link made anew, same number", true, true, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        TestProgramm t;
        auto erstes = std::make_unique<PseudoTerminal>();
        ASSERT_TRUE(erstes->ok());
        const QString nummer = erstes->slave();
        const QString link = t.wurzel.filePath(QStringLiteral("com1"));
        ASSERT_TRUE(QFile::link(nummer, link));
        t.programm->umgebung().portGeraete[1] = f.ueberLink ? link : nummer;
        auto& com = dynamic_cast<GeteilteLeitung&>(t.programm->com());
        QSignalSpy fehler(&com, &fSSCom::fehler);
        com.setzeWiederholIntervall(50);
        ASSERT_EQ(SchnittstelleInit(t.z(), com), 1);
        ASSERT_TRUE(erstes->schreibe("vorher\r\n"));
        ASSERT_TRUE(wartePuffer(t, QStringLiteral("vorher\r\n")));

        testing::internal::CaptureStderr();
        erstes->schliesse();
        ASSERT_TRUE(QTest::qWaitFor([&] { return com.istVerloren(); }, 3000));
        const std::unique_ptr<PseudoTerminal> neues = gleicheNummer(nummer);
        if (!neues) {
            (void)testing::internal::GetCapturedStderr();
            GTEST_SKIP() << nummer.toStdString() << " was taken by another program";
        }
        if (f.linkNeu) {
            ASSERT_TRUE(zeigeNeu(link, neues->slave()));
        }

        if (f.oeffnet) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return com.istOffen(); }, 3000));
            com.ComSende(u"V");
            EXPECT_EQ(neues->lies(300, 1), "V");
            ASSERT_TRUE(neues->schreibe("nachher\r\n"));
            EXPECT_TRUE(wartePuffer(t, QStringLiteral("vorher\r\nnachher\r\n")));
        } else {
            pruefeNichtGeoeffnet(t, *neues, QStringLiteral("vorher\r\n"));
        }
        const QString meldungen = QString::fromStdString(testing::internal::GetCapturedStderr());
        // Only a terminal opened by its number can never come back, and that is said once, in
        // the line that tells of the loss.
        EXPECT_EQ(meldungen.count(QStringLiteral("not reopened")), f.ueberLink ? 0 : 1) << meldungen.toStdString();
        if (!f.ueberLink) {
            EXPECT_TRUE(
                meldungen.contains(QStringLiteral("line %1 lost: reading from it failed; not reopened: ").arg(nummer)))
                << meldungen.toStdString();
        }
        EXPECT_EQ(fehler.count(), 0);
    }
}

TEST(Schnittstelle, AufgelegteLeitungOhneReglerBleibtZu)
{
    // Hung up while its controller side stays: the same terminal may come back. When that side
    // closes before the next attempt, the number must not pass to a new terminal meanwhile.
    TestProgramm t;
    PseudoTerminal& pty = *t.leitung;
    ASSERT_TRUE(pty.ok());
    const QString nummer = pty.slave();
    auto& com = dynamic_cast<GeteilteLeitung&>(t.programm->com());
    com.setzeWiederholIntervall(60000);
    ASSERT_EQ(SchnittstelleInit(t.z(), com), 1);
    ASSERT_TRUE(pty.schreibe("vorher\r\n"));
    ASSERT_TRUE(wartePuffer(t, QStringLiteral("vorher\r\n")));

    const int fd = ::open(nummer.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const int aufgelegt = ::ioctl(fd, TIOCVHANGUP);
    ::close(fd);
    if (aufgelegt != 0)
        GTEST_SKIP() << "hanging up a terminal needs CAP_SYS_ADMIN";
    ASSERT_TRUE(QTest::qWaitFor([&] { return com.istVerloren(); }, 3000));
    pty.schliesse();
    com.setzeWiederholIntervall(50);
    const std::unique_ptr<PseudoTerminal> neues = gleicheNummer(nummer);
    if (!neues)
        GTEST_SKIP() << nummer.toStdString() << " was taken by another program";
    pruefeNichtGeoeffnet(t, *neues, QStringLiteral("vorher\r\n"));
}
