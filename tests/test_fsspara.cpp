// The port settings dialog: the Kommandostring, the working copy PortTab(0), the protocol
// switching the simulation at once, and the checks that end the program.
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "app/widgets/form1.h"
#include "common/widgets/vbcontrols.h"
#include "kern/anfrage.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/simulation.h"
#include "kern/zustand.h"
#include "link/fsscom.h"
#include "link/geteilteleitung.h"
#include "link/porteinstellung.h"
#include "link/widgets/form4.h"
#include "link/widgets/fsspara.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// A whole program with its main window. t is declared before form, so the window is destroyed
// before the program it works on. The error handler captures this, so the object must stay where
// it was built.
struct Programm1 {
    explicit Programm1(bool zeitgeber = false, bool simulation = false)
    {
        if (simulation) {
            // As started with --simulation: the program takes it from its environment when made.
            Umgebung u = t.programm->umgebung();
            u.simulation = true;
            // The assignment destroys the old program, which is why its environment was copied out
            // first and why the lines below ask for umgebung() again.
            t.programm = std::make_unique<Programm>(std::move(u));
        }
        t.programm->umgebung().zeitgeberLaufen = zeitgeber;
        // Errors are recorded instead of shown, as a message box would block the test. Only the
        // last one is kept, and an empty fehler means that none came.
        t.programm->umgebung().fehlerAnzeige = [this](const QString& text, const QString& titel) {
            fehler = text;
            fehlerTitel = titel;
        };
        form = std::make_unique<Form1>(t.betrieb());
    }
    TestProgramm t;
    std::unique_ptr<Form1> form;
    QString fehler;
    QString fehlerTitel;

    QString kopplung() { return steuerelement<VbKnopf>(form.get(), QStringLiteral("Command15"))->text(); }

    /// Opens the dialog with "Kopplung" and runs `imDialog` inside its modal loop.
    void imDialog(const std::function<void(fSSpara&)>& schritte)
    {
        // Shows whether the steps were reached. A failed ASSERT in the lambda leaves only the
        // lambda, and if the dialog never came up the flag stays false and the check at the end
        // reports it.
        bool gelaufen = false;
        // Queued before the click, because the click does not return until the dialog closes; the
        // timer fires once the modal loop turns. The captured locals stay alive during that time.
        QTimer::singleShot(0, form.get(), [&] {
            auto* d = qobject_cast<fSSpara*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            schritte(*d);
            gelaufen = true;
            // Steps may leave the dialog open, as those that only look at it do. It is then
            // rejected here, since otherwise the modal loop would never end.
            if (d->isVisible())
                d->done(QDialog::Rejected);
        });
        form->Command15_Click();
        EXPECT_TRUE(gelaufen);
    }
};

// Names are read as UTF-8 because some carry umlauts, such as ParitätKeineBox; read as Latin-1
// they would match no object.
QRadioButton* option(QWidget& d, const char* name) { return steuerelement<QRadioButton>(&d, QString::fromUtf8(name)); }

QString kommando(QWidget& d) { return d.findChild<QLabel*>(QStringLiteral("KommandoStringBox"))->text(); }

// Clicks near the left edge at half height, where a radio button has its indicator. The middle of
// a wide button can lie beyond its text and miss. An unknown name fails the test but returns only
// from here, so the caller goes on.
void klick(QWidget& d, const char* name)
{
    QWidget* w = d.findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(w, nullptr) << name;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

}  // namespace

TEST(fSSpara, BedienungUeberMehrereOeffnungen)
{
    // One program, the dialog opened again and again; each row builds on the one before.
    struct Fall {
        const char* name;
        std::vector<const char*> klicks;
        Qt::Key schluss;  // Enter: "Übernahme", Escape: "Zurück"
        // Read after the clicks while the dialog is still open; the fields below it are compared
        // once it has closed.
        const char* kommando;
        std::int16_t simModus, aktPort, protokollTyp;  // protokollTyp of PortTab(AktPort)
        // The blanks matter: "19200,N,8,1" is the value from the start, " 19200,N, 8, 1" the one
        // written by "Übernahme". Put after "Kopplung ", the latter gives the two blanks seen in
        // the button's caption.
        const char* portEinstellung;
        const char* kopplung;
    };
    // clang-format off
    const Fall faelle[] = {
        {"start-up, Zurück", {}, Qt::Key_Escape, "AT Mega 2561  19200,N, 8, 1", 0, 1, 0, "19200,N,8,1",
         "Kopplung 19200,N,8,1"},
        {"Simulation, Zurück", {"Protokoll1"}, Qt::Key_Escape, "Simulation 19200,N, 8, 1", 1, 1, 0, "19200,N,8,1",
         "Simulation"},
        {"reopened: the entry's protocol shows again", {}, Qt::Key_Escape, "AT Mega 2561  19200,N, 8, 1", 0, 1, 0,
         "19200,N,8,1", "Kopplung 19200,N,8,1"},
        {"Simulation, Übernahme", {"Protokoll1"}, Qt::Key_Enter, "Simulation 19200,N, 8, 1", 1, 1, 1,
         " 19200,N, 8, 1", "Simulation"},
        {"AT MEGA, Zurück", {"Protokoll0"}, Qt::Key_Escape, "AT Mega 2561  19200,N, 8, 1", 0, 1, 1, " 19200,N, 8, 1",
         "Kopplung  19200,N, 8, 1"},
        {"COM3 at 4800, Übernahme", {"CommBox3", "Baud4800Box"}, Qt::Key_Enter, "AT Mega 2561  4800,N, 8, 1", 0, 3, 0,
         " 4800,N, 8, 1", "Kopplung  4800,N, 8, 1"},
        {"1.5 stop bits and odd parity, Zurück", {"Stop15Box", "ParitätUngeradeBox", "Daten7Box"}, Qt::Key_Escape,
         "AT Mega 2561  4800,O, 7, 1.5", 0, 3, 0, " 4800,N, 8, 1", "Kopplung  4800,N, 8, 1"},
        {"edits lost by choosing another port", {"Baud300Box", "CommBox2", "CommBox3"}, Qt::Key_Escape,
         "AT Mega 2561  4800,N, 8, 1", 0, 3, 0, " 4800,N, 8, 1", "Kopplung  4800,N, 8, 1"},
        {"COM1 again, its Simulation entry switching SimModus, with the buttons",
         {"CommBox1", "Baud1920Box", "EinstellenButton"}, Qt::Key_unknown, "Simulation 19200,N, 8, 1", 1, 1, 1,
         " 19200,N, 8, 1", "Simulation"},
    };
    // clang-format on
    Programm1 p;
    Zustand& z = p.t.z();
    // A copy, not a reference, so that the check at the end compares with the entry as it was
    // before the first dialog.
    const PortEintrag com1 = z.PortTab[1];
    const bool offen = p.t.k().com.istOffen();
    // The order of the rows carries the state. Row 4 stores protocol 1 in entry 1; row 5 sets
    // SimModus to 0, but "Zurück" leaves the entry at 1; so choosing COM1 again in the last row
    // brings SimModus back to 1.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        p.imDialog([&](fSSpara& d) {
            EXPECT_TRUE(d.isModal());
            EXPECT_EQ(d.wahlPort(), z.AktPort);
            EXPECT_EQ(z.PortTab[0], z.PortTab[z.AktPort]) << "the working copy starts as the current entry";
            for (const char* k : f.klicks)
                klick(d, k);
            EXPECT_EQ(kommando(d), QString::fromUtf8(f.kommando));
            // Key_unknown marks a row whose clicks have already closed the dialog, as the last one
            // does with EinstellenButton. Either way it must be gone afterwards.
            if (f.schluss != Qt::Key_unknown)
                QTest::keyClick(&d, f.schluss);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(z.SimModus, f.simModus);
        EXPECT_EQ(z.AktPort, f.aktPort);
        EXPECT_EQ(z.PortTab[z.AktPort].ProtokollTyp, f.protokollTyp);
        EXPECT_EQ(z.PortEinstellung, QString::fromUtf8(f.portEinstellung));
        EXPECT_EQ(p.kopplung(), QString::fromUtf8(f.kopplung));
        EXPECT_TRUE(p.fehler.isEmpty());
        EXPECT_EQ(p.t.k().com.istOffen(), offen) << "the dialog never touches the open line";
    }
    // Entry 3 took 4800 from the accepted row 6, and the discarded edits of rows 7 and 8 left it
    // alone. Entry 2 was only passed through in row 8 and must be unchanged in every field.
    EXPECT_EQ(z.PortTab[3].Baud, 4800);
    EXPECT_EQ(z.PortTab[3].Name, "COM 3");
    EXPECT_EQ(z.PortTab[2], (PortEintrag{9600, QStringLiteral("N"), 8, 1.0f, QStringLiteral("COM 2"), 0}));
    // Only the rate is compared for entry 1, since the accepted rows changed its protocol to 1.
    EXPECT_EQ(z.PortTab[1].Baud, com1.Baud);
}

// Started in the simulation, the dialog shows it, and leaving it by either button keeps it running.
TEST(fSSpara, MitDerSimulationGestartet)
{
    Programm1 p(false, true);
    Zustand& z = p.t.z();
    ASSERT_EQ(z.SimModus, 1);
    ASSERT_FALSE(p.t.k().com.istOffen());
    // Both keys act on the same program, so the second dialog also shows that the first left the
    // simulation and its entry intact.
    for (const Qt::Key schluss : {Qt::Key_Escape, Qt::Key_Enter}) {
        SCOPED_TRACE(schluss == Qt::Key_Escape ? "Zurück" : "Übernahme");
        p.imDialog([&](fSSpara& d) {
            EXPECT_TRUE(option(d, "Protokoll1")->isChecked());
            EXPECT_EQ(kommando(d), "Simulation 19200,N, 8, 1");
            speichereBild(&d, QStringLiteral("fsspara_simulation"));
            QTest::keyClick(&d, schluss);
        });
        EXPECT_EQ(z.SimModus, 1);
        EXPECT_EQ(z.PortTab[z.AktPort].ProtokollTyp, 1);
        EXPECT_EQ(p.kopplung(), "Simulation");
        // Emptied first, so that what is read below can only come from this request.
        p.t.puffer().setText(QString());
        // The simulated answer is expected as soon as the call returns; no event loop turns in
        // between.
        SendeAnfrage(p.t.k(), u"V");
        EXPECT_TRUE(p.t.puffer().text() == simAntwortText(u"V")) << "the simulated controller still answers";
    }
}

// Each click on a protocol option, by mouse, checks that option alone and switches the simulation
// with it at once; the other groups keep their choice. From either start, in every order.
TEST(fSSpara, ProtokollOptionenSchliessenEinanderAus)
{
    // The repeated names click an option that is already chosen, which must stay checked. Together
    // the steps cover 1 to 0, 0 to 0, 0 to 1 and 1 to 1.
    const std::vector<const char*> folge
        = {"Protokoll1", "Protokoll0", "Protokoll0", "Protokoll1", "Protokoll1", "Protokoll0"};
    for (const bool simulation : {false, true}) {
        SCOPED_TRACE(simulation ? "started with --simulation" : "started on the line");
        Programm1 p(false, simulation);
        Zustand& z = p.t.z();
        p.imDialog([&](fSSpara& d) {
            for (const char* name : folge) {
                SCOPED_TRACE(name);
                klick(d, name);
                // "Protokoll" has nine letters, so index 9 is the digit: "Protokoll1" gives 1,
                // which is both the option's number and the expected SimModus.
                const int i = name[9] - '0';
                EXPECT_TRUE(option(d, name)->isChecked());
                EXPECT_FALSE(option(d, i == 0 ? "Protokoll1" : "Protokoll0")->isChecked());
                EXPECT_EQ(z.SimModus, i);
                EXPECT_EQ(kommando(d), i == 0 ? "AT Mega 2561  19200,N, 8, 1" : "Simulation 19200,N, 8, 1");
                int gewaehlt = 0;
                for (QRadioButton* o : d.findChildren<QRadioButton*>())
                    gewaehlt += o->isChecked();
                // Counts the radio buttons of the whole dialog, hidden ones included. Six are the
                // five choices listed below plus the protocol, so a second checked option in any
                // group would show.
                EXPECT_EQ(gewaehlt, 6) << "one option per group";
                for (const char* andere : {"CommBox1", "Baud1920Box", "Daten8Box", "Stop1Box", "ParitätKeineBox"})
                    EXPECT_TRUE(option(d, andere)->isChecked()) << andere;
            }
        });
    }
}

// Started in the simulation, the program has not opened the line; choosing the controller opens
// it, so that a request reaches it. A device that is not there yet does not end the program: the
// line shows as lost, with why, and opens once the device comes.
TEST(fSSpara, SimulationVerlassenOeffnetDieLeitung)
{
    for (const bool da : {true, false}) {
        SCOPED_TRACE(da ? "device there" : "device missing at first");
        Programm1 p(false, true);
        Schnittstelle& com = p.t.k().com;
        PseudoTerminal& regler = *p.t.leitung;
        // Only a path so far: nothing exists there until the link is made further down, which is
        // what makes the device missing.
        const QString link = p.t.wurzel.filePath(QStringLiteral("com1"));
        if (!da) {
            // Must be set before the dialog makes the program open the line, as the path is needed
            // then.
            p.t.programm->umgebung().portGeraete[1] = link;
            // The cast to a reference throws if the line is of another type, so the test cannot go
            // on with the usual interval. At 50 ms, the wait of 3000 ms below leaves room for many
            // attempts.
            dynamic_cast<GeteilteLeitung&>(com).setzeWiederholIntervall(50);
        }
        ASSERT_FALSE(com.istOffen());
        p.imDialog([&](fSSpara& d) {
            klick(d, "Protokoll0");
            QTest::keyClick(&d, Qt::Key_Enter);  // with "Zurück" the entry's simulation drops what arrives
        });
        EXPECT_EQ(p.t.z().SimModus, 0);
        EXPECT_TRUE(p.fehler.isEmpty()) << p.fehler.toStdString();
        // -1 means that nothing has ended the program; an error that ends it leaves 1.
        EXPECT_EQ(p.t.exitStatus, -1);
        auto* kopplung = steuerelement<VbKnopf>(p.form.get(), QStringLiteral("Command15"));
        if (!da) {
            EXPECT_TRUE(com.istVerloren());
            EXPECT_FALSE(com.istOffen());
            EXPECT_EQ(kopplung->palette().color(QPalette::Button), vbFarbe(Orange));
            // Only the end of the tooltip is fixed: the reason, on a line of its own. The text
            // before it is left open.
            EXPECT_TRUE(kopplung->toolTip().endsWith(QStringLiteral("\nFehler (1): No such file or directory")))
                << kopplung->toolTip().toStdString();
            // Searched for among all log lines, so other messages do not disturb the check.
            EXPECT_TRUE(p.t.logZeilen.contains(
                QStringLiteral("cannot open serial line %1: Fehler (1): No such file or directory; trying again "
                               "every 50 ms")
                    .arg(link)))
                << p.t.logZeilen.join(u'\n').toStdString();
            p.form->show();
            speichereBild(p.form.get(), QStringLiteral("form1_simulation_verlassen_ohne_geraet"));
            // Gives the missing path a device, the slave side of the pseudo terminal. The test
            // itself does not open anything: the repeated attempts must find the link while the
            // event loop runs.
            ASSERT_TRUE(QFile::link(regler.slave(), link));
            ASSERT_TRUE(QTest::qWaitFor([&] { return com.istOffen(); }, 3000));
            EXPECT_FALSE(com.istVerloren());
            EXPECT_TRUE(kopplung->toolTip().isEmpty());
        }
        // Both cases meet here and must behave alike from now on, whether the line opened at once
        // or after waiting.
        EXPECT_TRUE(com.istOffen());
        EXPECT_EQ(p.kopplung(), "Kopplung  19200,N, 8, 1");
        Form4& f4 = p.form->form4();
        f4.show();
        // Cleared before the click, so that an empty buffer after it shows that no simulated
        // answer was put in.
        p.t.puffer().setText(QString());
        QTest::mouseClick(steuerelement<QPushButton>(&f4, QStringLiteral("Command4")), Qt::LeftButton);
        // The request must come out at the far end of the line. Reading it first also gives a
        // wrong simulated answer time to appear before the buffer is checked.
        EXPECT_EQ(regler.lies(1000, 1), "V");
        EXPECT_TRUE(p.t.puffer().text().isEmpty()) << "the simulated controller answers no more";
        // Plays the controller by hand. The bytes come in through the event loop, hence the wait,
        // and it is enough that the buffer contains the middle part of the line.
        ASSERT_TRUE(regler.schreibe("01.07.11;08:04:41;V001;44;AI00 Temperatur Wohnen\r\n"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.t.puffer().text().contains(u"V001;44"); }, 3000));
        f4.hide();
        p.form->hide();
    }
}

TEST(fSSpara, StartauswahlUndHauptfensterLaeuftWeiter)
{
    // The timers must run for this test, as the check on the main window's clock below depends on
    // it.
    Programm1 p(true);
    p.imDialog([&](fSSpara& d) {
        for (const char* name : {"CommBox1", "Baud1920Box", "Daten8Box", "Stop1Box", "ParitätKeineBox", "Protokoll0"})
            EXPECT_TRUE(option(d, name)->isChecked()) << name;
        int gewaehlt = 0;
        for (QRadioButton* o : d.findChildren<QRadioButton*>())
            gewaehlt += o->isChecked();
        EXPECT_EQ(gewaehlt, 6) << "one option per group";
        EXPECT_EQ(option(d, "CommBox1")->toolTip(), p.t.k().umgebung.portGeraete[1]);
        // Without this, two empty strings would satisfy the comparison above.
        EXPECT_FALSE(option(d, "CommBox1")->toolTip().isEmpty());
        EXPECT_EQ(option(d, "CommBox3")->toolTip(), p.t.k().umgebung.portGeraete[3]);
        // The main window's one-second cycle goes on behind the modal dialog.
        auto* timer1 = p.form->findChild<VbTimer*>(QStringLiteral("Timer1"));
        ASSERT_NE(timer1, nullptr);
        EXPECT_TRUE(timer1->isEnabled());
        // The enabled flag alone does not prove that the timer runs, so the QTimer beneath it is
        // checked as well.
        auto* uhr = timer1->findChild<QTimer*>();
        ASSERT_NE(uhr, nullptr);
        EXPECT_TRUE(uhr->isActive());
        EXPECT_EQ(QApplication::activeModalWidget(), &d);
        speichereBild(&d, QStringLiteral("fsspara"));
    });
}

TEST(fSSpara, Geometrie)
{
    Programm1 p;
    // Made directly and never shown, so no modal loop is needed. It is declared after p and
    // therefore destroyed first; the other way round, its parent window would delete an object on
    // the stack.
    fSSpara d(p.t.k(), p.form.get());
    EXPECT_EQ(d.windowTitle(), "Einstellen der Schnittstellenparameter");
    EXPECT_EQ(d.size(), QSize(tw(5580), tw(5370)));
    EXPECT_EQ(d.pos(), QPoint(tw(1800), tw(1500)));
    EXPECT_FALSE(d.windowFlags()
                 & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_TRUE(d.font().bold());
    struct G {
        const char* name;
        const char* text;
        int x, y, b, h;  // b, h 0: only the place is given
    };
    // Places count from the parent widget. Stop15Box at 120, 570 lies inside Frame2, while
    // Protokoll0 at y = 3480 would fall outside Frame4, which is 1335 high, so it counts from the
    // dialog. The blanks after "AT MEGA 2561" belong to the caption, and trimming them would fail
    // the comparison.
    const G g[] = {{"Frame1", "&Übertragungsgeschwindigkeit (Baud)", 180, 120, 3930, 1065},
                   {"Frame2", "&Stopbits", 180, 1470, 1050, 1215},
                   {"Rahmen2", "&Datenbits", 1455, 1485, 1035, 1215},
                   {"Frame3", "&Parität", 2640, 1500, 1455, 1215},
                   {"Comm3Box", "&COM", 4230, 120, 1185, 2610},
                   {"Frame4", "Protokoll", 240, 3240, 5175, 1335},
                   {"Baud1920Box", "19200", 2400, 660, 0, 0},
                   {"Stop15Box", "1.5", 120, 570, 0, 0},
                   {"ParitätKeineBox", "Keine", 120, 840, 0, 0},
                   {"ParitätGeradeBox", "Gerade", 120, 300, 0, 0},
                   {"CommBox4", "COM4", 120, 2190, 0, 0},
                   {"Protokoll0", "AT MEGA 2561        ", 360, 3480, 0, 0},
                   {"Protokoll1", "Simulation", 360, 3720, 0, 0},
                   {"Label2", "Kommandostring:", 240, 2880, 0, 0},
                   {"EinstellenButton", "Ü&bernahme", 240, 4800, 1815, 495},
                   {"ZurückButton", "&Zurück", 3600, 4800, 1815, 495}};
    for (const G& e : g) {
        QWidget* w = d.findChild<QWidget*>(QString::fromUtf8(e.name));
        ASSERT_NE(w, nullptr) << e.name;
        EXPECT_EQ(w->pos(), QPoint(tw(e.x), tw(e.y))) << e.name;
        if (e.b) {
            EXPECT_EQ(w->size(), QSize(tw(e.b), tw(e.h))) << e.name;
        }
        // Each kind of widget keeps its caption elsewhere: a group box in its title, buttons and
        // labels in their text. Another kind leaves this empty and fails, since each row expects a
        // text.
        QString text;
        if (auto* gb = qobject_cast<QGroupBox*>(w))
            text = gb->title();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        EXPECT_EQ(text, QString::fromUtf8(e.text)) << e.name;
    }
    auto* box = d.findChild<QLabel*>(QStringLiteral("KommandoStringBox"));
    EXPECT_EQ(box->geometry(), QRect(tw(1920), tw(2880), tw(3420), tw(255)));
    EXPECT_EQ(box->frameShape(), QFrame::Box);
    // By default a QLabel guesses whether its text is rich text; plain text shows the string as it
    // is.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // Being the default button is what lets Enter stand for "Übernahme" in the other tests.
    EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("EinstellenButton"))->isDefault());
    // The options 2 to 6 exist but are hidden. isHidden() is asked because the dialog is not
    // shown, so isVisible() would be false for every control and prove nothing.
    for (int i = 2; i <= 6; ++i) {
        QRadioButton* o = option(d, QStringLiteral("Protokoll%1").arg(i).toUtf8().constData());
        EXPECT_TRUE(o->isHidden());
        EXPECT_TRUE(o->text().isEmpty());
    }
}

TEST(fSSpara, UnmoeglicheEinstellungBeendetDasProgramm)
{
    // Each row changes one field of an otherwise valid entry, so only the check for that field can
    // speak up. Without a log text, no log line is expected.
    struct Fall {
        std::function<void(PortEintrag&)> setze;
        const char* meldung;
        std::int16_t simModus;
        const char* log = "";
    };
    // Protocols 0 to 6 have an option in the dialog, even if it is hidden, so 4 is accepted and 7
    // is not.
    const Fall faelle[] = {
        {[](PortEintrag& e) { e.Baud = 14400; }, "Unbekannte Baudrate!", 0, "port settings: unknown baud rate 14400"},
        {[](PortEintrag& e) { e.DatenBits = 5; }, "Unbekannte Datenbit-Anzahl!", 0,
         "port settings: unknown number of data bits 5"},
        {[](PortEintrag& e) { e.StopBits = 0.0f; }, "Unbekannte Stopbit-Anzahl!", 0,
         "port settings: unknown number of stop bits 0"},
        {[](PortEintrag& e) { e.Paritaet = QStringLiteral("M"); }, "Unbekannte Parität!", 0,
         "port settings: unknown parity \"M\""},
        {[](PortEintrag& e) { e.ProtokollTyp = 7; }, "Unbekanntes Protokoll!", 0, "port settings: unknown protocol 7"},
        // A hidden protocol is no error: it is chosen, and so is its SimModus.
        {[](PortEintrag& e) { e.ProtokollTyp = 4; }, "", 4},
    };
    for (const Fall& f : faelle) {
        // A new program for each row, since the error text, log lines and exit status of one row
        // would otherwise carry over into the next.
        Programm1 p;
        Zustand& z = p.t.z();
        // Changed before the dialog is made, because the constructor already checks the current
        // entry, which is port 1 at the start. The results are read right after it, without
        // showing the dialog.
        f.setze(z.PortTab[1]);
        fSSpara d(p.t.k(), p.form.get());
        EXPECT_EQ(p.fehler, QString::fromUtf8(f.meldung));
        // The whole log is compared, so a rejected value must give exactly one line and an
        // accepted one none. *f.log looks at the first character, which is zero for an empty text.
        EXPECT_EQ(p.t.logZeilen, *f.log ? QStringList{QString::fromLatin1(f.log)} : QStringList());
        if (*f.meldung) {
            EXPECT_EQ(p.fehlerTitel, "Laufzeitfehler");
            EXPECT_EQ(p.t.exitStatus, 1) << "closing the box ends the program";
        } else {
            EXPECT_EQ(p.t.exitStatus, -1);
            EXPECT_TRUE(option(d, "Protokoll4")->isChecked());
            EXPECT_EQ(kommando(d), "3964R/AS512 mit BCC  19200,N, 8, 1");
        }
        // A rejected entry leaves SimModus at 0, even for the unknown protocol 7, which must not
        // be taken over as a mode.
        EXPECT_EQ(z.SimModus, f.simModus);
    }
}
