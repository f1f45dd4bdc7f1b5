/*
 * Drives the main window through its own cycle and checks what its controls show. Most tests put
 * an answer text in the receive buffer or a value in the shared state, call Timer1_Timer() by hand
 * to run one cycle, and read the controls back by object name. No test here relies on a running
 * timer, so the number of cycles is exact. The later tests need more: a real display for centring
 * and title-bar hints, a missing data folder for the notice box, and a controller process for live
 * values. The window borrows the program object, so the program is built first and outlives it.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>

#include "app/datenordner.h"
#include "app/widgets/form1.h"
#include "app/widgets/ordnerhinweis.h"
#include "common/widgets/vbcontrols.h"
#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "link/widgets/form4.h"
#include "tests/echteanzeige.h"
#include "tests/prozesse.h"
#include "tests/testkit.h"
#include "views/widgets/frmabout.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

// The member order matters: form is built from t.betrieb(), so t must be declared first. It is
// then also destroyed last, after the window that uses it.
struct Fenster {
    TestProgramm t;
    Form1 form{t.betrieb()};

    template <typename W>
    W* c(const char* name)
    {
        return steuerelement<W>(&form, QString::fromLatin1(name));
    }
    // Reads line edits only; captions of labels and buttons go through c<W>() with the matching
    // type. farbe() reads a button's back colour and fuellung() a shape's fill, the two ways the
    // window shows a state as a lamp.
    QString text(const char* name) { return c<QLineEdit>(name)->text(); }
    std::uint32_t farbe(const char* name) { return c<VbKnopf>(name)->backColor(); }
    std::uint32_t fuellung(const char* name) { return c<VbForm>(name)->fillColor(); }
};

}  // namespace

TEST(Form1, LadenUndErsterZyklusInDerSimulation)
{
    Fenster f;
    f.t.z().SimModus = 1;
    EXPECT_EQ(f.form.windowTitle(), "Warmex V250611");
    EXPECT_TRUE(f.t.z().PWert[0].isEmpty());
    EXPECT_EQ(f.t.puffer().text(), " ") << "Load issues no request; TextRecv starts with one blank";
    // The first cycle puts the start-up text into PWert[0] and requests P. In simulation the
    // answer is already in the buffer when the call returns, still whole; the second cycle is the
    // one that reads it.
    f.form.Timer1_Timer();
    EXPECT_EQ(f.t.z().PWert[0], "Anlauf IO");
    EXPECT_EQ(f.t.puffer().text(), simAntwortText(u"P"));
    f.form.Timer1_Timer();
    // The state keeps the value as it was received, 7:0:00, while the box shows it padded to
    // 07:00:00. A test that waits for the box must therefore compare with the padded form.
    EXPECT_EQ(f.t.z().PWert[1], "7:0:00");
    EXPECT_EQ(f.text("Text9"), "07:00:00");
    EXPECT_TRUE(f.t.puffer().text().isEmpty()) << "a hidden buffer is emptied by the cycle";
    f.form.Timer1_Timer();
    EXPECT_TRUE(f.t.puffer().text().isEmpty()) << "only the first cycle requests P";
    // Puts a V answer into the buffer directly, because the cycle just before showed that later
    // cycles do not ask for P again and leave the buffer empty.
    SimAntwort(f.t.puffer(), u"V");
    f.form.Timer1_Timer();
    EXPECT_EQ(f.text("Text7"), "-264");
    f.form.show();
    speichereBild(&f.form, QStringLiteral("form1"));
}

namespace {

// Builds one record in the form the window parses: the number is padded to three digits, so
// vZeile(5, "1") gives 01.07.11;08:04:41;V005;1;x and a line end. The date and time are fixed, and
// the tests on Text2 and Text3 expect exactly these.
QString vZeile(int nr, const QString& wert)
{
    return QStringLiteral("01.07.11;08:04:41;V%1;%2;x\r\n").arg(nr, 3, 10, QChar(u'0')).arg(wert);
}

/// A V answer with V001 and the given values.
QString vAntwort(std::initializer_list<std::pair<int, const char*>> werte)
{
    // V001 always comes first, with 21. Its record also carries the 18 characters of date and time
    // in front of the V, from which the window takes the controller's stamp.
    QString text = vZeile(1, QStringLiteral("21"));
    for (const auto& [nr, wert] : werte)
        text += vZeile(nr, QString::fromUtf8(wert));
    return text;
}

}  // namespace

TEST(Form1, AnzeigeZustaende)
{
    // One answer and the check that follows it. The name serves only as the trace text, so that a
    // failing expectation tells which row it belongs to.
    struct Fall {
        const char* name;
        QString puffer;
        std::function<void(Fenster&)> pruefe;
    };
    const Fall faelle[] = {
        {"Brenner ein", vAntwort({{5, "1"}}),
         [](Fenster& f) {
             EXPECT_EQ(f.fuellung("Shape4"), Gruen);
             EXPECT_EQ(f.farbe("Command7"), Gruen);
             // isHidden() is used because the window is never shown here: isVisible() would be
             // false for every child of an unshown window, whatever the cycle did. The six lines,
             // 26 to 31, appear together with the burner.
             for (int i = 26; i <= 31; ++i)
                 EXPECT_FALSE(f.form.findChild<QWidget*>(QStringLiteral("Line%1").arg(i))->isHidden());
         }},
        {"Brenner aus", vAntwort({{5, "0"}}),
         [](Fenster& f) {
             EXPECT_EQ(f.fuellung("Shape4"), Weiss);
             EXPECT_EQ(f.farbe("Command7"), Knopfflaeche);
             EXPECT_TRUE(f.form.findChild<QWidget*>(QStringLiteral("Line26"))->isHidden());
         }},
        {"Brenner leer", vAntwort({{5, ""}}),
         [](Fenster& f) {
             // An empty V005 counts as off, the same as 0. Line31 is the last of the six lines and
             // the row before looks at the first, so both ends of the range are covered.
             EXPECT_EQ(f.fuellung("Shape4"), Weiss);
             EXPECT_TRUE(f.form.findChild<QWidget*>(QStringLiteral("Line31"))->isHidden());
         }},
        {"Pumpen", vAntwort({{6, "1"}, {7, "1"}}),
         [](Fenster& f) {
             EXPECT_EQ(f.fuellung("Shape2"), Gruen);
             EXPECT_EQ(f.farbe("Command6"), Gruen);
             EXPECT_EQ(f.fuellung("Shape3"), Gruen);
             EXPECT_EQ(f.farbe("Command9"), Gruen);
         }},
        {"Notbetrieb Stufe 3 bleibt dunkel", vAntwort({{11, "3"}}),
         [](Fenster& f) { EXPECT_EQ(f.farbe("Command3"), Knopfflaeche); }},
        {"Notbetrieb 1", vAntwort({{11, "1"}}), [](Fenster& f) { EXPECT_EQ(f.farbe("Command3"), Gruen); }},
        {"Sommer bei leerem V008", vAntwort({{8, ""}}),
         [](Fenster& f) {
             // Here empty and 0 differ, unlike for V005: an empty V008 lights the summer button,
             // and 0 lights the winter button in the next row. Treating an empty value as 0 would
             // swap the two lamps.
             EXPECT_EQ(f.farbe("Command4"), Gruen);
             EXPECT_EQ(f.farbe("Command2"), Knopfflaeche);
         }},
        {"Winter bei 0", vAntwort({{8, "0"}}),
         [](Fenster& f) {
             EXPECT_EQ(f.farbe("Command2"), Gruen);
             EXPECT_EQ(f.farbe("Command4"), Knopfflaeche);
         }},
        {"Tagbetrieb", vAntwort({{9, "1"}, {10, "1"}}),
         [](Fenster& f) {
             // V009 and V010 at 1 switch water and heating to day: the day button turns green, the
             // night button goes back to the plain button colour, and the heading changes from the
             // night text it has after Load.
             EXPECT_EQ(f.fuellung("Shape5"), Gruen);
             EXPECT_EQ(f.farbe("Command13"), Gruen);
             EXPECT_EQ(f.farbe("Command14"), Knopfflaeche);
             EXPECT_EQ(f.c<QLabel>("Label12")->text(), "Wasser Tagesbetrieb");
             EXPECT_EQ(f.fuellung("Shape9"), Gruen);
             EXPECT_EQ(f.farbe("Command18"), Gruen);
             EXPECT_EQ(f.farbe("Command17"), Knopfflaeche);
             EXPECT_EQ(f.c<QLabel>("Label2")->text(), "Warmex Tagesbetrieb");
         }},
        {"Schritte", vAntwort({{12, "2"}, {13, "8"}, {16, "0"}, {17, "5"}}),
         [](Fenster& f) {
             EXPECT_EQ(f.c<VbKnopf>("Command19")->text(), "Step: Brenner ein");
             EXPECT_EQ(f.c<QLabel>("Label14")->text(), "Zeit: [min] 8");
             EXPECT_EQ(f.c<VbKnopf>("Command20")->text(), "Step: Warmex aus");
             // Step 0 blanks the time label although the answer carries V017 with 5: a step that
             // means off shows no time at all, not a zero.
             EXPECT_EQ(f.c<QLabel>("Label18")->text(), "");
         }},
        {"Werte und Grenzen", vAntwort({{2, "-264"}, {3, "25"}, {4, "53"}, {14, "80"}, {15, "85"}}),
         [](Fenster& f) {
             EXPECT_EQ(f.text("Text6"), "21");
             EXPECT_EQ(f.text("Text7"), "-264");
             EXPECT_EQ(f.c<QLineEdit>("Text7")->cursorPosition(), 0) << "a box too narrow shows the sign";
             EXPECT_EQ(f.text("Text13"), "25");
             EXPECT_EQ(f.text("Text12"), "53");
             // The two limits cross over: V014 with 80 goes to Text5, the lower box, and V015 with
             // 85 goes to Text4, the upper one.
             EXPECT_EQ(f.text("Text4"), "85");
             EXPECT_EQ(f.text("Text5"), "80");
             EXPECT_EQ(f.text("Text2"), "01.07.11");
             EXPECT_EQ(f.text("Text3"), "08:04:41");
         }},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // A new program and window for every row, so that no lamp or caption can be left over from
        // the row before. One cycle is enough, since it both parses the buffer and refreshes the
        // controls.
        Fenster f;
        f.t.puffer().setText(fall.puffer);
        f.form.Timer1_Timer();
        fall.pruefe(f);
    }
}

// Covers what the window shows when values are missing: first with no answer at all, then with a
// step number it does not know, and last with a V001 that has no stamp in front.
TEST(Form1, VorDerErstenAntwortUndUnbekannteSchritte)
{
    Fenster f;
    f.form.Timer1_Timer();
    EXPECT_EQ(f.fuellung("Shape2"), Weiss);
    EXPECT_EQ(f.fuellung("Shape3"), Weiss);
    EXPECT_EQ(f.fuellung("Shape4"), Weiss);
    // With V008 still empty the summer button is lit, by the same rule as an empty value in an
    // answer. The night buttons are lit too, while pumps and burner stay white.
    EXPECT_EQ(f.farbe("Command4"), Gruen);
    EXPECT_EQ(f.farbe("Command14"), Gruen);
    EXPECT_EQ(f.farbe("Command17"), Gruen);
    // An empty step matches none of the known steps, so the button and its time label keep the
    // placeholder texts they were designed with.
    EXPECT_EQ(f.c<VbKnopf>("Command19")->text(), "Command19");
    EXPECT_EQ(f.c<QLabel>("Label14")->text(), "Label14");
    EXPECT_EQ(f.text("Text2"), "");
    // Text1 and Text16 are filled although no answer has arrived, so their time and date do not
    // come from the controller. Text2, which does, is still empty.
    EXPECT_EQ(f.text("Text1"), "08:04:41");
    EXPECT_EQ(f.text("Text16"), "01.07.11");

    f.t.puffer().setText(vAntwort({{12, "2"}, {13, "8"}}));
    f.form.Timer1_Timer();
    // Step 9 is unknown, so its time is ignored along with it: the label must go on showing 8 from
    // the answer before, not 1.
    f.t.puffer().setText(vAntwort({{12, "9"}, {13, "1"}}));
    f.form.Timer1_Timer();
    EXPECT_EQ(f.c<VbKnopf>("Command19")->text(), "Step: Brenner ein") << "unknown step leaves the caption";
    EXPECT_EQ(f.c<QLabel>("Label14")->text(), "Zeit: [min] 8");

    // A V001 at the very start has lost its date and time: the controller stamp stays.
    f.t.puffer().setText(QStringLiteral("V001;22;x\r\n"));
    f.form.Timer1_Timer();
    EXPECT_EQ(f.text("Text6"), "22");
    EXPECT_EQ(f.text("Text2"), "01.07.11");
}

TEST(Form1, SchrittTexte)
{
    // One window through every step, in order: an unknown or inexact step text keeps what the
    // previous cycle showed.
    struct S {
        const char* schritt;
        const char* knopf;
        const char* zeit;
        // The time sent with the step. Rows whose step must be ignored send 99 instead, so a label
        // that still reads 7, or is still blank, proves that the new time was not taken over.
        const char* zeitwert = "7";
    };
    // The unit depends on the step: 1 and 3 count in seconds, 2, 4 and 5 in minutes. Step 6 is
    // unknown and repeats the row for 5; a 1 with a leading blank is no match either and repeats
    // the row for 0. The order of the rows is therefore part of the test.
    const S wasser[] = {
        {"1", "Step: Vorlauf Pumpe", "Zeit: [sec] 7"},
        {"2", "Step: Brenner ein", "Zeit: [min] 7"},
        {"3", "Step: Nachlauf", "Zeit: [sec] 7"},
        {"4", "Step: Pause - Brenner", "Zeit: [min] 7"},
        {"5", "Step: Warten - Temperatur", "Zeit: [min] 7"},
        {"6", "Step: Warten - Temperatur", "Zeit: [min] 7", "99"},
        {"0", "Step: Wasser aus", ""},
        {" 1", "Step: Wasser aus", "", "99"},
    };
    // Heating knows the steps 0 to 3, and its times are all in minutes. Step 4 must leave the
    // texts of step 3, and an empty step those of step 0.
    const S heizen[] = {
        {"1", "Step: Betriebszeit", "Zeit: [min] 7"},
        {"2", "Step: Pausenzeit", "Zeit: [min] 7"},
        {"3", "Step: Wartezeit", "Zeit: [min] 7"},
        {"4", "Step: Wartezeit", "Zeit: [min] 7", "99"},
        {"0", "Step: Warmex aus", ""},
        {"", "Step: Warmex aus", "", "99"},
    };
    Fenster f;
    for (const S& s : wasser) {
        SCOPED_TRACE(s.schritt);
        f.t.puffer().setText(vAntwort({{12, s.schritt}, {13, s.zeitwert}}));
        f.form.Timer1_Timer();
        EXPECT_EQ(f.c<VbKnopf>("Command19")->text(), QString::fromUtf8(s.knopf));
        EXPECT_EQ(f.c<QLabel>("Label14")->text(), QString::fromUtf8(s.zeit));
    }
    for (const S& s : heizen) {
        SCOPED_TRACE(s.schritt);
        f.t.puffer().setText(vAntwort({{16, s.schritt}, {17, s.zeitwert}}));
        f.form.Timer1_Timer();
        EXPECT_EQ(f.c<VbKnopf>("Command20")->text(), QString::fromUtf8(s.knopf));
        EXPECT_EQ(f.c<QLabel>("Label18")->text(), QString::fromUtf8(s.zeit));
    }
}

TEST(Form1, EmpfangsanzeigeUeber25Zyklen)
{
    Fenster f;
    // From 1 the lamp stays green for 23 cycles. The 24th sets the counter back to 0 and restores
    // the plain button colour, which ends the loop with gruen at 23. The bound of 25 stops the
    // loop if the lamp never goes out, and then the count no longer fits.
    f.t.z().EmpfangsZaehler = 1;  // as the receive logger leaves it
    int gruen = 0;
    for (int i = 0; i < 25; ++i) {
        f.form.Timer1_Timer();
        if (f.farbe("Command16") == Gruen)
            ++gruen;
        else
            break;
    }
    EXPECT_EQ(gruen, 23);
    EXPECT_EQ(f.t.z().EmpfangsZaehler, 0);
    EXPECT_EQ(f.farbe("Command16"), Knopfflaeche);
}

// The cycle empties the buffer only while the receive window is hidden. When it is open, the text
// has to stay for the user to read, even though every cycle parses it again.
TEST(Form1, PufferBleibtWennDasFensterOffenIst)
{
    Fenster f;
    f.form.Timer1_Timer();  // start-up request went to the closed line
    f.form.Command16_Click();
    ASSERT_TRUE(f.form.form4().isVisible());
    f.t.puffer().setText(simAntwortText(u"V"));
    f.form.Timer1_Timer();
    f.form.Timer1_Timer();
    EXPECT_EQ(f.t.puffer().text(), simAntwortText(u"V"));
    // The values are taken from the buffer although its text is kept: V002 ends up in VWert[2].
    // Hiding the window is enough to make the next cycle clear the text.
    EXPECT_EQ(f.t.z().VWert[2], "-264");
    f.form.form4().hide();
    f.form.Timer1_Timer();
    EXPECT_TRUE(f.t.puffer().text().isEmpty());
}

TEST(Form1, WerteAlsKlartext)
{
    Fenster f;
    f.t.z().SimModus = 1;
    // Puts markup where values belong: the replaced 21 is the value of V001, and V013 reaches the
    // label as the time of step 1. Both have to come out character for character.
    f.t.puffer().setText(vAntwort({}).replace(QStringLiteral(";21;"), QStringLiteral(";<b>x</b>;"))
                         + QStringLiteral("01.07.11;08:04:41;V012;1;x\r\n01.07.11;08:04:41;V013;<img src=a>;x\r\n"));
    f.form.Timer1_Timer();
    EXPECT_EQ(f.text("Text6"), "<b>x</b>");
    // A QLabel left at its default guesses the format and would render text that looks like rich
    // text. Checking all labels also covers those that show no received value today.
    for (QLabel* l : f.form.findChildren<QLabel*>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    EXPECT_EQ(f.c<QLabel>("Label14")->text(), "Zeit: [sec] <img src=a>");
}

TEST(Form1, KopplungUndJahresknoepfe)
{
    Fenster f;
    // The caption carries the speed of port 1, not the 9600 of port 2. The two overview buttons
    // exist but are hidden after Load.
    EXPECT_EQ(f.c<VbKnopf>("Command15")->text(), "Kopplung 19200,N,8,1");
    EXPECT_TRUE(f.c<VbKnopf>("Command21")->isHidden());
    EXPECT_TRUE(f.c<VbKnopf>("Command22")->isHidden());
    EXPECT_EQ(f.t.z().PortTab[1].Baud, 19200);
    EXPECT_EQ(f.t.z().PortTab[2].Baud, 9600);
    EXPECT_EQ(f.t.z().ProgName, "Warmex.exe");
    EXPECT_EQ(f.t.z().ProgVersion, "V250611");
}

TEST(Form1, SteuerelementeNachDemLaden)
{
    Fenster f;
    EXPECT_EQ(f.form.size(), QSize(668, 705));
    EXPECT_EQ(f.form.font().pointSizeF(), 13.5);
    EXPECT_TRUE(f.form.font().bold());
    // Position and size in twips, font size (0: the window's 13.5 bold), bold, and the text the
    // control shows once Load has run.
    struct G {
        // A null text skips the text check, as for the shapes and the picture, which have none.
        const char* name;
        int x, y, w, h;
        double pt;
        bool fett;
        const char* text;
    };
    // No cycle has run yet, so several boxes still hold placeholder texts that do not match their
    // own names: Text9 shows Text3, and Command20 shows Command19. These are the expected values;
    // the first cycles replace them.
    const G g[] = {
        {"Command3", 120, 120, 1215, 375, 8.25, false, "Notbetrieb"},
        {"Command4", 120, 600, 1215, 375, 8.25, false, "Sommerbetrieb"},
        {"Command2", 120, 1080, 1215, 375, 8.25, false, "Winterbetrieb"},
        {"Text7", 6120, 120, 615, 480, 0, true, "00"},
        {"Text6", 6120, 720, 615, 465, 0, true, "00"},
        {"Command13", 3480, 2280, 615, 375, 8.25, false, "Tag"},
        {"Text9", 4200, 2280, 1095, 405, 12, false, "Text3"},
        {"Shape5", 5400, 2280, 495, 495, 0, true, nullptr},
        {"Command14", 3480, 2760, 615, 375, 8.25, false, "Nacht"},
        {"Text8", 4200, 2760, 1095, 390, 12, false, "Text2"},
        {"Label12", 3600, 1800, 2655, 495, 9.75, true, "Wasser Nachtabsenkung"},
        {"Command19", 3480, 3240, 2775, 375, 9.75, false, "Command19"},
        {"Label14", 3480, 3600, 2775, 255, 9.75, false, "Label14"},
        {"Command18", 6840, 2280, 615, 375, 8.25, false, "Tag"},
        {"Text15", 7560, 2280, 1095, 405, 12, false, "Text3"},
        {"Shape9", 8760, 2280, 495, 495, 0, true, nullptr},
        {"Command17", 6840, 2760, 615, 375, 8.25, false, "Nacht"},
        {"Text14", 7560, 2760, 1095, 390, 12, false, "Text2"},
        {"Label2", 6960, 1800, 2895, 495, 9.75, true, "Warmex Nachtabsenkung"},
        {"Command20", 6840, 3240, 2775, 375, 9.75, false, "Command19"},
        {"Label18", 6840, 3600, 2775, 255, 9.75, false, "Label14"},
        {"Text12", 1920, 4440, 495, 345, 9.75, false, "00"},
        {"Text4", 1920, 5160, 495, 360, 9.75, false, "Text4"},
        {"Text5", 1920, 5520, 495, 360, 9.75, false, "Text4"},
        {"Shape3", 480, 4680, 1215, 735, 0, true, nullptr},
        {"Command9", 840, 5880, 495, 375, 8.25, false, "Ein"},
        {"Command10", 840, 6240, 495, 375, 8.25, false, "Aus"},
        {"Text13", 4320, 4440, 615, 360, 9.75, false, "00"},
        {"Shape2", 4080, 6600, 1215, 735, 0, true, nullptr},
        {"Command6", 4440, 7680, 495, 375, 8.25, false, "Ein"},
        {"Command5", 4440, 8040, 495, 375, 8.25, false, "Aus"},
        {"Shape4", 7680, 4680, 1215, 735, 0, true, nullptr},
        {"Command7", 8160, 5880, 495, 375, 8.25, false, "Ein"},
        {"Command8", 8160, 6240, 495, 375, 8.25, false, "Aus"},
        {"Text2", 240, 8520, 1335, 420, 0, true, ""},
        {"Text3", 240, 9000, 1335, 420, 0, true, ""},
        {"Command16", 3720, 8640, 1935, 360, 8.25, false, "Recv Buffer"},
        {"Command15", 3720, 9000, 1935, 375, 8.25, false, "Kopplung 19200,N,8,1"},
        {"Text16", 8400, 8520, 1335, 420, 0, true, ""},
        {"Text1", 8400, 9000, 1335, 420, 0, true, ""},
        {"Picture1", 120, 9720, 615, 615, 0, true, nullptr},
        {"Command21", 840, 9960, 1935, 360, 9.75, false, "Jahresübersicht"},
        {"Command22", 2880, 9960, 1815, 375, 9.75, false, "Monatsübersicht"},
        {"Command11", 5640, 9960, 1215, 375, 9.75, false, "Archiv"},
        {"Command12", 6960, 9960, 1215, 375, 9.75, false, "Parameter"},
        {"Command1", 8640, 9960, 1215, 375, 9.75, false, "Ende"},
    };
    for (const G& e : g) {
        SCOPED_TRACE(e.name);
        const QWidget* w = f.form.findChild<QWidget*>(QString::fromLatin1(e.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), QRect(tw(e.x), tw(e.y), tw(e.w), tw(e.h)));
        // Comparing the sizes exactly works because 8.25, 9.75, 12 and 13.5 can all be held in a
        // double without rounding.
        EXPECT_EQ(w->font().pointSizeF(), e.pt > 0 ? e.pt : 13.5);
        EXPECT_EQ(w->font().bold(), e.fett);
        if (!e.text)
            continue;
        // The last branch takes whatever is left as a label and does not check the cast. A new row
        // with a text must therefore name a line edit, a button or a label.
        if (const auto* t = qobject_cast<const QLineEdit*>(w))
            EXPECT_EQ(t->text(), QString::fromUtf8(e.text));
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            EXPECT_EQ(b->text(), QString::fromUtf8(e.text));
        else
            EXPECT_EQ(qobject_cast<const QLabel*>(w)->text(), QString::fromUtf8(e.text));
    }

    for (const char* name : {"Text7", "Text6", "Text2", "Text3", "Text16", "Text1"})
        EXPECT_TRUE(f.c<QLineEdit>(name)->isReadOnly()) << name;
    for (const char* name : {"Text9", "Text8", "Text15", "Text14", "Text12", "Text4", "Text5", "Text13"})
        EXPECT_FALSE(f.c<QLineEdit>(name)->isReadOnly()) << name;
    // These eleven are the buttons whose back colour the other tests read as a lamp; the buttons
    // in the next list have no such colour to show.
    for (const char* name : {"Command3", "Command4", "Command2", "Command13", "Command14", "Command18", "Command17",
                             "Command9", "Command6", "Command7", "Command16"})
        EXPECT_TRUE(f.c<VbKnopf>(name)->grafisch()) << name;
    for (const char* name : {"Command19", "Command20", "Command10", "Command5", "Command8", "Command15", "Command21",
                             "Command22", "Command11", "Command12", "Command1"})
        EXPECT_FALSE(f.c<VbKnopf>(name)->grafisch()) << name;
    // The state between Load and the first cycle: these are lit by design, and an answer can put
    // them out. With V005 at 0, for instance, Command7 loses its green.
    for (const char* name : {"Command14", "Command17", "Command9", "Command6", "Command7"})
        EXPECT_EQ(f.farbe(name), Gruen) << name;
    EXPECT_EQ(f.fuellung("Shape5"), Menueleiste);
    EXPECT_EQ(f.fuellung("Shape3"), Weiss);
}

TEST(Form1, Zeichnung)
{
    Fenster f;
    struct B {
        const char* text;
        int x, y;
        double pt;  // 0: the window's 13.5 bold
        bool fett;
    };
    const B beschriftungen[] = {
        {"Aussentemperatur", 3240, 120, 0, true},
        {"Raumtemperatur", 3240, 720, 0, true},
        {"Heizkörper", 1440, 2160, 9.75, false},
        {"Vorlauftemperatur", 1440, 4080, 9.75, false},
        {"Warmwassertemperatur", 3600, 4080, 9.75, false},
        {"°C", 5040, 4440, 9.75, false},
        {"°C", 2520, 4450, 9.75, false},
        {"°C", 2520, 5175, 9.75, false},
        {"°C", 2520, 5550, 9.75, false},
        {"M", 960, 4920, 12, true},
        {"M", 4560, 6840, 12, true},
        {"M", 8160, 4920, 12, true},
        {"Warmexspumpe", 600, 5520, 8.25, false},
        {"Wasserpumpe", 4200, 7440, 8.25, false},
        {"Brenner", 8040, 5520, 8.25, false},
        {"Warmex", 4080, 6000, 0, true},
        {"Warmex", 240, 8160, 12, true},
        {"PC", 8520, 8040, 12, true},
    };
    const auto labels = f.form.findChildren<QLabel*>();
    for (const B& b : beschriftungen) {
        SCOPED_TRACE(b.text);
        // Text and position are compared together, since the degree sign, the M and the name
        // Warmex occur several times and would otherwise match the wrong label.
        const auto it = std::find_if(labels.begin(), labels.end(), [&](const QLabel* l) {
            return l->text() == QString::fromUtf8(b.text) && l->pos() == QPoint(tw(b.x), tw(b.y));
        });
        ASSERT_NE(it, labels.end());
        EXPECT_EQ((*it)->font().pointSizeF(), b.pt > 0 ? b.pt : 13.5);
        EXPECT_EQ((*it)->font().bold(), b.fett);
    }

    const auto* tank = f.c<VbForm>("Shape1");
    EXPECT_EQ(tank->geometry(), QRect(tw(3600), tw(4800), tw(2175), tw(1695)));
    EXPECT_EQ(tank->fillColor(), 0x00808000u);
    // The three shapes 6 to 8 stand 480 twips apart, so their tops are at 2520, 3000 and 3480.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.form.findChild<VbForm*>(QStringLiteral("Shape%1").arg(6 + i))->geometry(),
                  QRect(tw(1920), tw(2520 + 480 * i), tw(975), tw(375)));
    for (int i = 26; i <= 31; ++i)
        EXPECT_EQ(f.form.findChild<VbLinie*>(QStringLiteral("Line%1").arg(i))->borderColor(), i <= 28 ? Rot : Orange);
    EXPECT_EQ(f.form.findChildren<VbLinie*>().size(), 48 + 6);
}

// Centred when it becomes the program's active window: at start and after another window of the
// program closed, but not when the user comes back to it from another program.
TEST(Form1AufEchterAnzeige, ZentriertNurWennDieAktivierungAusDemProgrammKommt)
{
    AUF_ECHTER_ANZEIGE();
    Fenster f;
    f.form.show();
    ASSERT_TRUE(wirdAktiv(f.form));
    // The frame's size may arrive after the first centring; a few pixels do not matter here.
    EXPECT_LE(abstandZurMitte(f.form), 30) << "centred at start";

    const QPoint verschoben(1, 20);
    f.form.move(verschoben);
    // The window manager carries out a move later, not within move(). Without this wait the
    // comparison further down could still see the old place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.form.frameGeometry().topLeft() == verschoben; }, 5000));
    ASSERT_EQ(fokusBeiEinemAnderenProgramm(), "");
    ASSERT_TRUE(wirdAktiv(f.form)) << "the focus did not come back";
    // Leaves time for a wrong centring to happen. Compared at once, the position would still be
    // the old one and the test would pass too early.
    QTest::qWait(200);
    EXPECT_EQ(f.form.frameGeometry().topLeft(), verschoben) << "back from another program: stays where it was";

    // The About box opens and closes: the main window is activated from inside the program.
    QTest::mouseClick(f.c<QWidget>("Picture1"), Qt::LeftButton);
    auto* about = f.form.findChild<frmAbout*>();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(wirdAktiv(*about));
    EXPECT_TRUE(QTest::qWaitFor([&] { return abstandZurMitte(*about) == 0; }, 2000)) << "the box centres itself";
    speichereAnzeige(QStringLiteral("anzeige_form1_verschoben_mit_about"));
    // While the box is open and centred, the main window must not have moved: it centres when it
    // becomes active again, not when it loses the focus.
    EXPECT_EQ(f.form.frameGeometry().topLeft(), verschoben);
    QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_TRUE(wirdAktiv(f.form));
    EXPECT_EQ(abstandZurMitte(f.form), 0) << "the About box closed: centred again";
}

// The window manager is asked for a title bar without window menu, minimise, maximise and close
// buttons, in both parts of the Motif hints: functions (moving only) and decorations (border and
// title). Read back as another X11 client sees them.
TEST(Form1AufEchterAnzeige, OhneFensterknoepfe)
{
    AUF_ECHTER_ANZEIGE();
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty())
        GTEST_SKIP() << "needs xprop (Debian package x11-utils, installed by scripts/deps.sh)";
    Fenster f;
    f.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    QProcess p;
    p.start(xprop, {QStringLiteral("-id"), QString::number(f.form.winId()), QStringLiteral("_MOTIF_WM_HINTS")});
    ASSERT_TRUE(p.waitForFinished(5000));
    const QString aus = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    // xprop prints the name, an equals sign and five numbers separated by commas: flags,
    // functions, decorations, input mode and status. Only the first three matter here.
    const QStringList felder = aus.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    ASSERT_EQ(felder.size(), 5) << aus.toStdString();
    std::array<unsigned, 3> h{};
    for (int i = 0; i < 3; ++i)
        h[i] = felder[i].trimmed().toUInt(nullptr, 0);
    EXPECT_EQ(h[0], 3u) << "functions and decorations both hold: " << aus.toStdString();
    // Bit 1 stands for all functions and reverses the meaning of the others, which then name what
    // is left out. It has to be clear, or the remaining bits would say the opposite. The
    // decorations below follow the same scheme with their own bit values.
    EXPECT_EQ(h[1] & (1u | 8u | 16u | 32u), 0u) << "no function all, minimise, maximise or close";
    EXPECT_EQ(h[2] & (1u | 16u | 32u | 64u), 0u) << "no decoration all, menu, minimise or maximise";
    EXPECT_EQ(h[2] & (2u | 8u), 2u | 8u) << "border and title";
    speichereAnzeige(QStringLiteral("anzeige_form1_fensterknoepfe"));
}

// The window says so when the folder for the daily files is missing, naming it, without
// holding up the start: the main window's cycle runs on while the box is open.
TEST(Datenordner, FensterNenntFehlendenOrdner)
{
    // With false the archive folder is not created, so choosing the data folder reports exactly
    // that path as missing.
    TestProgramm t(false);
    Form1 form1(t.betrieb());
    form1.show();
    const Datenordner d = waehleDatenordner(t.wurzel.path(), QString());
    ASSERT_EQ(d.fehlendesArchiv, t.archiv());
    QMessageBox* box = zeigeOrdnerHinweis(form1, d);
    ASSERT_EQ(form1.findChild<QMessageBox*>(QStringLiteral("OrdnerHinweis")), box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    // The box shows a path, which may contain characters that look like markup; as plain text it
    // appears as it is.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QStringLiteral("Der Ordner für die Tagesdateien fehlt:\n") + t.archiv()
                               + QStringLiteral("\n\nWarmex legt einen angegebenen Ordner nicht selbst an. Solange es "
                                                "ihn nicht gibt, werden keine Tagesdateien geschrieben."));
    speichereBild(box, QStringLiteral("ordnerhinweis"));
    form1.Timer1_Timer();
    EXPECT_EQ(form1.sekunden(), 1);
    box->close();
}

// The main window in this process on the emulator's line, for a look at it with live values.
TEST(EndeZuEnde, HauptfensterMitLebendenWerten)
{
    Datenwurzel a;
    // Declared before the program, so that the controller process is destroyed after the window
    // and the program that use its line.
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, a.link, u"--trace"_s, u"--push"_s, u"1"_s, u"--seed"_s, u"7"_s, u"--start"_s,
                              u"2026-01-10T08:00:00"_s}));
    TestProgramm tp(true, a.link);
    Form1 form1(tp.betrieb());
    form1.show();
    auto* text6 = form1.findChild<QLineEdit*>(u"Text6"_s);
    auto* text9 = form1.findChild<QLineEdit*>(u"Text9"_s);
    ASSERT_TRUE(text6 && text9);
    // The predicate runs the cycle itself, since nothing else drives it here. It waits for both
    // kinds of data: the padded P time in Text9, and a V001 value in Text6 that is neither blank
    // nor the placeholder 00.
    ASSERT_TRUE(warteBis([&] {
        form1.Timer1_Timer();
        return text9->text() == u"07:00:00" && text6->text() != u"00" && !text6->text().isEmpty();
    })) << tp.letzterFehler.toStdString();
    // Live values are not known in advance, so the box is compared with the V001 values in the
    // controller's own log.
    EXPECT_TRUE(werte(regler.protokoll(50), u"V001").contains(text6->text()));
    speichereBild(&form1, u"e2e_form1_live"_s);
}
