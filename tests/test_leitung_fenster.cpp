// The line as the main window shows it: the box of a line that cannot be opened, "Kopplung"
// while the line is lost (a serial device, a network bridge), the receive buffer window on an
// open line, the controller's answers in the window, and "Ende" on a held-back day.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "app/widgets/form1.h"
#include "common/ansi.h"
#include "common/widgets/vbcontrols.h"
#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "link/alleinzugriff.h"
#include "link/geteilteleitung.h"
#include "link/leitungsteilung.h"
#include "link/msscom.h"
#include "link/netzleitung.h"
#include "link/widgets/form4.h"
#include "link/widgets/pufferansicht.h"
#include "tests/prozesse.h"
#include "tests/pseudoterminal.h"
#include "tests/ser2net.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

const QString Zeile = QStringLiteral("01.07.11;08:04:41;V001;44;AI00 Temperatur Wohnen\r\n");

}  // namespace

// A missing device ends the program after the box, which names the device, the serial devices
// the machine has (none, or the fake ones of a device folder: adapters by their stable name and
// where it points, a link whose adapter is gone left out) and where to choose one.
TEST(Schnittstelle, FehlendesGeraetMeldetUndBeendet)
{
    struct Fall {
        const char* name;
        std::vector<std::pair<const char*, const char*>> geraete;  // name below dev/, link target or none
        QStringList hinweis;  // %1: dev/
        QStringList protokoll;  // the same in the log
    };
    const Fall faelle[] = {
        {"keine",
         {},
         {QStringLiteral("Kein serielles Gerät gefunden (%1/serial/by-id, %1/ttyUSB*, %1/ttyACM*).")},
         {QStringLiteral("no serial device found (%1/serial/by-id, %1/ttyUSB*, %1/ttyACM*)")}},
        {"einige",
         {{"ttyS0", nullptr},
          {"ttyUSB10", nullptr},
          {"ttyUSB0", nullptr},
          {"ttyUSB2", nullptr},
          {"ttyACM0", nullptr},
          {"serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB0"},
          {"serial/by-id/usb-Arduino_Mega_2560-if00", "../../ttyACM0"},
          {"serial/by-id/usb-Prolific_weg-if00-port0", "../../ttyUSB7"}},
         {QStringLiteral("Serielle Geräte auf diesem Rechner:"),
          QStringLiteral("  %1/serial/by-id/usb-Arduino_Mega_2560-if00 -> %1/ttyACM0"),
          QStringLiteral("  %1/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 -> %1/ttyUSB0"),
          QStringLiteral("  %1/ttyUSB0"), QStringLiteral("  %1/ttyUSB2"), QStringLiteral("  %1/ttyUSB10"),
          QStringLiteral("  %1/ttyACM0")},
         {QStringLiteral("serial devices on this machine:"),
          QStringLiteral("  %1/serial/by-id/usb-Arduino_Mega_2560-if00 -> %1/ttyACM0"),
          QStringLiteral("  %1/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 -> %1/ttyUSB0"),
          QStringLiteral("  %1/ttyUSB0"), QStringLiteral("  %1/ttyUSB2"), QStringLiteral("  %1/ttyUSB10"),
          QStringLiteral("  %1/ttyACM0")}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        TestProgramm t;
        const QString dev = QFileInfo(t.wurzel.filePath(QStringLiteral("dev"))).absoluteFilePath();
        for (const auto& [name, ziel] : f.geraete) {
            const QString pfad = dev + u'/' + QString::fromLatin1(name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(pfad).path()));
            if (ziel)
                ASSERT_TRUE(QFile::link(QString::fromLatin1(ziel), pfad));
            else
                schreibeBytes(pfad, {});
        }
        const QString fehlt = t.wurzel.filePath(QStringLiteral("ttyUSB9"));
        const QString konf = t.wurzel.filePath(QStringLiteral("warmex.conf"));
        t.programm->umgebung().portGeraete[1] = fehlt;
        t.programm->umgebung().einstellungsDatei = konf;
        Fehlerausgabe stderrText;
        Form1 form(t.betrieb());
        QStringList zeilen{QStringLiteral("Fehler (1): No such file or directory"), QStringLiteral("Gerät: ") + fehlt};
        for (const QString& h : f.hinweis)
            zeilen << QString(h).replace(QStringLiteral("%1"), dev);
        zeilen << QStringLiteral("Gerät wählen mit --port GERÄT oder mit port=GERÄT in %1.").arg(konf);
        EXPECT_EQ(t.letzterFehler, zeilen.join(u'\n'));
        QStringList log{QStringLiteral("cannot open serial line %1: Fehler (1): No such file or directory").arg(fehlt)};
        for (const QString& h : f.protokoll)
            log << QString(h).replace(QStringLiteral("%1"), dev);
        log << QStringLiteral("choose one with --port DEVICE or port=DEVICE in %1").arg(konf);
        EXPECT_EQ(QString::fromLocal8Bit(stderrText.text()),
                  QStringLiteral("warmex: ") + log.join(u"\nwarmex: ") + u'\n');
        EXPECT_EQ(t.exitStatus, 1);
        EXPECT_FALSE(t.k().com.istOffen());
        // For a look: the text in a box like the program's.
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Warmex"), t.letzterFehler, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.show();
        speichereBild(&box, QStringLiteral("fehler_geraet_") + QString::fromLatin1(f.name));
    }
}

// A program that holds the device for itself and shares nothing: the window's box says so,
// naming the device (by itself or through a link to it), and the program ends. Once that
// program lets go, the device is free.
TEST(Schnittstelle, AlleinGehaltenesGeraetImHauptfenster)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    QTemporaryDir ordner;
    const QString link = ordner.filePath(QStringLiteral("regler.tty"));
    ASSERT_TRUE(QFile::link(pty.slave(), link));
    {
        const int fremd = ::open(QFile::encodeName(pty.slave()).constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fremd, 0);
        ASSERT_TRUE(nimmAlleinzugriff(fremd));
        for (const QString& geraet : {pty.slave(), link}) {
            TestProgramm zweites(true, geraet);
            Form1 form(zweites.betrieb());
            EXPECT_EQ(zweites.letzterFehler,
                      QStringLiteral("Fehler (2): Device or resource busy: another program has %1 open\nGerät: %1")
                          .arg(geraet));
            EXPECT_EQ(zweites.exitStatus, 1);
            EXPECT_FALSE(zweites.k().com.istOffen());
        }
        ::close(fremd);
    }
    TestProgramm danach(true, link);
    EXPECT_EQ(SchnittstelleInit(danach.z(), danach.k().com), 1) << danach.letzterFehler.toStdString();
    EXPECT_EQ(danach.k().com.herkunft(), link);
}

TEST(Schnittstelle, FormLadenOeffnetEntladenSchliesst)
{
    {
        TestProgramm t;
        PseudoTerminal& pty = *t.leitung;
        Form1 form(t.betrieb());
        EXPECT_TRUE(t.k().com.istOffen()) << t.letzterFehler.toStdString();
        EXPECT_EQ(t.z().PortTab[1].Baud, 19200);
        EXPECT_EQ(t.z().PortTab[2].Baud, 9600);
        // What arrives while the receive buffer window is hidden is there when it is shown: in
        // front of the blank TextRecv starts with, where its caret stands.
        ASSERT_TRUE(pty.schreibe(Zeile.toLatin1()));
        ASSERT_TRUE(wartePuffer(t, Zeile + u' '));
        form.form4().show();
        auto* recv = form.form4().findChild<PufferAnsicht*>(QStringLiteral("TextRecv"));
        ASSERT_NE(recv, nullptr);
        EXPECT_EQ(recv->anzeigeText(), Zeile.chopped(2) + QStringLiteral("\n "));
        speichereBild(&form.form4(), QStringLiteral("form4_empfangen"));
        form.form4().hide();
        form.show();
        form.close();
        EXPECT_FALSE(t.k().com.istOffen());
        EXPECT_TRUE(t.letzterFehler.isEmpty());
    }
    {
        // With the simulation the line stays closed, and nothing is reported.
        TestProgramm t;
        t.programm->umgebung().simulation = true;
        Form1 form(t.betrieb());
        EXPECT_FALSE(t.k().com.istOffen());
        EXPECT_TRUE(t.letzterFehler.isEmpty());
        EXPECT_EQ(t.exitStatus, -1);
    }
}

// While the line is lost, the main window's "Kopplung" button says so, naming the device and
// since when, and looks as before once the line is back; with the simulation chosen it stays as
// it is.
TEST(Schnittstelle, VerloreneLeitungImHauptfenster)
{
    struct Fall {
        const char* name;
        std::int16_t simModus;
        bool warnt;
    };
    const Fall faelle[] = {{"line", 0, true}, {"simulation", 1, false}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        TestProgramm t;
        const QString link = t.wurzel.filePath(QStringLiteral("com1"));
        auto erstes = steckeAnCom1(t, link);
        ASSERT_TRUE(erstes);
        t.z().SimModus = f.simModus;
        auto& com = dynamic_cast<GeteilteLeitung&>(t.programm->com());
        com.setzeWiederholIntervall(50);
        Form1 form(t.betrieb());
        form.show();
        ASSERT_TRUE(com.istOffen()) << t.letzterFehler.toStdString();
        auto* knopf = steuerelement<VbKnopf>(&form, QStringLiteral("Command15"));
        const QString text = knopf->text();
        const QColor normal = knopf->palette().color(QPalette::Button);
        EXPECT_TRUE(knopf->toolTip().isEmpty());

        t.uhr.stellen(QDateTime(QDate(2026, 12, 23), QTime(21, 5, 9)));
        erstes.reset();  // hung up and unplugged
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QTest::qWaitFor([&] { return com.istVerloren(); }, 3000));
        QTest::qWait(100);
        EXPECT_EQ(knopf->text(), text);
        if (f.warnt) {
            EXPECT_EQ(knopf->palette().color(QPalette::Button), vbFarbe(Orange));
            EXPECT_EQ(knopf->toolTip(),
                      QStringLiteral("Verbindung zu %1 unterbrochen seit 23.12.26 21:05:09").arg(link));
            speichereBild(&form, QStringLiteral("form1_leitung_verloren"));
        } else {
            EXPECT_EQ(knopf->palette().color(QPalette::Button), normal);
            EXPECT_TRUE(knopf->toolTip().isEmpty());
        }

        PseudoTerminal zweites;
        ASSERT_TRUE(zweites.ok());
        ASSERT_TRUE(QFile::link(zweites.slave(), link));
        ASSERT_TRUE(QTest::qWaitFor([&] { return com.istOffen(); }, 3000));
        EXPECT_EQ(knopf->text(), text);
        EXPECT_EQ(knopf->palette().color(QPalette::Button), normal);
        EXPECT_TRUE(knopf->toolTip().isEmpty());
        form.hide();
    }
}

TEST(Schnittstelle, ReglerAntwortImHauptfenster)
{
    // The program against a controller on the line: the first cycle asks for the parameters,
    // the answers show at the next cycle.
    TestProgramm t;
    PseudoTerminal& pty = *t.leitung;
    ASSERT_TRUE(pty.ok());
    Form1 form(t.betrieb());
    ASSERT_TRUE(t.k().com.istOffen()) << t.letzterFehler.toStdString();
    form.Timer1_Timer();
    ASSERT_EQ(pty.lies(300), "P");
    const QString antwort = simAntwortText(u"P") + simAntwortText(u"V");
    ASSERT_TRUE(pty.schreibe(zuAnsi(antwort)));
    ASSERT_TRUE(wartePuffer(t, antwort));
    form.Timer1_Timer();
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Text9"))->text(), "07:00:00");
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Text7"))->text(), "-264");
    EXPECT_EQ(form.findChild<VbKnopf*>(QStringLiteral("Command16"))->backColor(), Gruen) << "receive indicator";
    // The sample V answer stops at V016: it has ended with the first quiet cycle.
    form.Timer1_Timer();
    EXPECT_EQ(t.puffer().text(), "") << "a complete answer goes with the cycle that found it";
    form.show();
    speichereBild(&form, QStringLiteral("form1_leitung"));
}

TEST(Schnittstelle, EndeSchreibtDenZurueckgehaltenenTag)
{
    // "Ende" in the cycle that holds back the file of an archive answer (it came in this second,
    // so more of it might follow): the day is written before the program ends.
    TestProgramm t;
    PseudoTerminal& pty = *t.leitung;
    ASSERT_TRUE(pty.ok());
    Form1 form(t.betrieb());
    ASSERT_TRUE(t.k().com.istOffen()) << t.letzterFehler.toStdString();
    form.Timer1_Timer();
    const QString antwort = simAntwortText(u"A");
    ASSERT_TRUE(pty.schreibe(zuAnsi(antwort)));
    ASSERT_TRUE(wartePuffer(t, antwort));
    form.Timer1_Timer();
    const QString datei = QDir(t.archiv()).filePath(QStringLiteral("A110631.csv"));
    ASSERT_FALSE(QFileInfo::exists(datei)) << "held back while its answer may still be arriving";
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(leseBytes(datei),
              leseBytes(QDir(qEnvironmentVariable("WARMEX_TESTDATA")).filePath(QStringLiteral("A110631.csv"))));
    EXPECT_FALSE(t.k().com.istOffen());
}

// The main window on a network line: orange "Kopplung" with the address and since when while
// the bridge is gone, as before once it is back; a request after that reaches the controller.
TEST_F(Netzleitung, KopplungZeigtDieVerloreneLeitung)
{
    starteBeide(u"2026-01-10T08:00:00"_s);
    TestProgramm tp(true, bruecke.url());
    auto& com = dynamic_cast<NetzLeitung&>(tp.k().com);
    com.setzeZeiten(50, 400, 2000);
    Form1 form1(tp.betrieb());
    form1.show();
    auto* text2 = steuerelement<QLineEdit>(&form1, u"Text2"_s);
    auto* kopplung = steuerelement<VbKnopf>(&form1, u"Command15"_s);
    ASSERT_TRUE(warteBis([&] {
        form1.Timer1_Timer();
        return text2->text() == u"10.01.26";
    })) << tp.letzterFehler.toStdString();
    EXPECT_TRUE(kopplung->toolTip().isEmpty());
    EXPECT_TRUE(tp.letzterFehler.isEmpty());

    const QColor normal = kopplung->palette().color(QPalette::Button);
    tp.uhr.stellen(QDateTime(QDate(2026, 1, 10), QTime(8, 5, 7)));
    bruecke.stop();
    ASSERT_TRUE(warteBis([&] { return com.istVerloren(); }));
    EXPECT_EQ(kopplung->toolTip(), u"Verbindung zu %1 unterbrochen seit 10.01.26 08:05:07"_s.arg(bruecke.url()));
    EXPECT_NE(kopplung->palette().color(QPalette::Button), normal);
    EXPECT_EQ(kopplung->text(), u"Kopplung 19200,N,8,1");
    speichereBild(&form1, u"netzleitung_verloren"_s);
    com.ComSende(u"V");  // dropped, as on a lost serial line

    ASSERT_TRUE(bruecke.start());
    // Back once the bridge passes the controller's records.
    ASSERT_TRUE(warteBis([&] { return com.istOffen() && !com.istVerloren(); }, 5000));
    EXPECT_TRUE(kopplung->toolTip().isEmpty());
    EXPECT_EQ(kopplung->palette().color(QPalette::Button), normal);
    const qsizetype vorher = regler.protokoll(50).count(u"< V"_s);
    com.ComSende(u"V");
    EXPECT_TRUE(warteBis([&] { return regler.protokoll(50).count(u"< V"_s) == vorher + 1; }, 5000));
    EXPECT_EQ(vorher, 0) << "the request made while the line was lost went nowhere";
    EXPECT_TRUE(tp.letzterFehler.isEmpty()) << tp.letzterFehler.toStdString();
}

// A program that an owner refuses is told why: the window's box says what the line reports, the
// device below it, and the program ends.
TEST(Teilung, AbgewiesenerLeserImHauptfenster)
{
    TestProgramm besitzer;
    ASSERT_EQ(SchnittstelleInit(besitzer.z(), besitzer.k().com), 1);
    LeitungsVerteiler* verteiler = dynamic_cast<GeteilteLeitung&>(besitzer.k().com).verteiler();
    ASSERT_NE(verteiler, nullptr);
    verteiler->setzeGrenzen(LeitungsVerteiler::StandardWarteschlange, 1, 1);
    const QString geraet = besitzer.k().com.geraet();
    TestProgramm voll(true, geraet);
    ASSERT_EQ(SchnittstelleInit(voll.z(), voll.k().com), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return verteiler->leserZahl() == 1; }, 3000));
    TestProgramm t(true, geraet);
    QString fehler;
    QObject::connect(&t.k().com, &Schnittstelle::fehler, [&](const QString& m) { fehler = m; });
    EXPECT_EQ(SchnittstelleInit(t.z(), t.k().com), 0);
    EXPECT_EQ(fehler, u"Fehler (2): Device or resource busy: another program has %1 open (Warmex (PID %2) refused: 1 "
                      u"readers attached)"_s.arg(geraet)
                          .arg(QCoreApplication::applicationPid()));
    TestProgramm fenster(true, geraet);
    Form1 form1(fenster.betrieb());
    EXPECT_EQ(fenster.letzterFehler, fehler + u"\nGerät: "_s + geraet);
    EXPECT_EQ(fenster.exitStatus, 1);
}
