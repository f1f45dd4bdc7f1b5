#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

#include "app/empfangspuffer.h"
#include "app/simulation.h"
#include "app/widgets/form1.h"
#include "common/widgets/vbcontrols.h"
#include "link/widgets/form4.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

struct Fenster {
    TestProgramm t;
    Form1 form{t.k()};

    template <typename W>
    W* c(const char* name)
    {
        auto* w = form.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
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
    EXPECT_TRUE(f.t.puffer().text().isEmpty()) << "Load issues no request";
    f.form.Timer1_Timer();
    EXPECT_EQ(f.t.z().PWert[0], "Anlauf IO");
    EXPECT_EQ(f.t.puffer().text(), SimText(u"P"));
    f.form.Timer1_Timer();
    EXPECT_EQ(f.t.z().PWert[1], "7:0:00");
    EXPECT_EQ(f.text("Text9"), "07:00:00");
    EXPECT_TRUE(f.t.puffer().text().isEmpty()) << "a hidden buffer is emptied by the cycle";
    f.form.Timer1_Timer();
    EXPECT_TRUE(f.t.puffer().text().isEmpty()) << "only the first cycle requests P";
    SimAntwort(f.t.puffer(), u"V");
    f.form.Timer1_Timer();
    EXPECT_EQ(f.text("Text7"), "-264");
    f.form.show();
    speichereBild(&f.form, QStringLiteral("form1"));
}

namespace {

QString vZeile(int nr, const QString& wert)
{
    return QStringLiteral("01.07.11;08:04:41;V%1;%2;x\r\n").arg(nr, 3, 10, QChar(u'0')).arg(wert);
}

/// A V answer with V001 and the given values.
QString vAntwort(std::initializer_list<std::pair<int, const char*>> werte)
{
    QString text = vZeile(1, QStringLiteral("21"));
    for (const auto& [nr, wert] : werte)
        text += vZeile(nr, QString::fromUtf8(wert));
    return text;
}

}  // namespace

TEST(Form1, AnzeigeZustaende)
{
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
             EXPECT_EQ(f.c<QLabel>("Label18")->text(), "");
         }},
        {"Werte und Grenzen", vAntwort({{2, "-264"}, {3, "25"}, {4, "53"}, {14, "80"}, {15, "85"}}),
         [](Fenster& f) {
             EXPECT_EQ(f.text("Text6"), "21");
             EXPECT_EQ(f.text("Text7"), "-264");
             EXPECT_EQ(f.text("Text13"), "25");
             EXPECT_EQ(f.text("Text12"), "53");
             EXPECT_EQ(f.text("Text4"), "85");
             EXPECT_EQ(f.text("Text5"), "80");
             EXPECT_EQ(f.text("Text2"), "01.07.11");
             EXPECT_EQ(f.text("Text3"), "08:04:41");
         }},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Fenster f;
        f.t.puffer().setText(fall.puffer);
        f.form.Timer1_Timer();
        fall.pruefe(f);
    }
}

TEST(Form1, VorDerErstenAntwortUndUnbekannteSchritte)
{
    Fenster f;
    f.form.Timer1_Timer();
    EXPECT_EQ(f.fuellung("Shape2"), Weiss);
    EXPECT_EQ(f.fuellung("Shape3"), Weiss);
    EXPECT_EQ(f.fuellung("Shape4"), Weiss);
    EXPECT_EQ(f.farbe("Command4"), Gruen);
    EXPECT_EQ(f.farbe("Command14"), Gruen);
    EXPECT_EQ(f.farbe("Command17"), Gruen);
    EXPECT_EQ(f.c<VbKnopf>("Command19")->text(), "Command19");
    EXPECT_EQ(f.c<QLabel>("Label14")->text(), "Label14");
    EXPECT_EQ(f.text("Text2"), "");
    EXPECT_EQ(f.text("Text1"), "08:04:41");
    EXPECT_EQ(f.text("Text16"), "01.07.11");

    f.t.puffer().setText(vAntwort({{12, "2"}, {13, "8"}}));
    f.form.Timer1_Timer();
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

TEST(Form1, EmpfangsanzeigeUeber25Zyklen)
{
    Fenster f;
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

TEST(Form1, PufferBleibtWennDasFensterOffenIst)
{
    Fenster f;
    f.form.Timer1_Timer();  // start-up request went to the closed line
    f.form.Command16_Click();
    ASSERT_TRUE(f.form.form4().isVisible());
    f.t.puffer().setText(SimText(u"V"));
    f.form.Timer1_Timer();
    f.form.Timer1_Timer();
    EXPECT_EQ(f.t.puffer().text(), SimText(u"V"));
    EXPECT_EQ(f.t.z().VWert[2], "-264");
    f.form.form4().hide();
    f.form.Timer1_Timer();
    EXPECT_TRUE(f.t.puffer().text().isEmpty());
}

TEST(Form1, WerteAlsKlartext)
{
    Fenster f;
    f.t.z().SimModus = 1;
    f.t.puffer().setText(vAntwort({}).replace(QStringLiteral(";21;"), QStringLiteral(";<b>x</b>;")) +
                         QStringLiteral("01.07.11;08:04:41;V012;1;x\r\n01.07.11;08:04:41;V013;<img src=a>;x\r\n"));
    f.form.Timer1_Timer();
    EXPECT_EQ(f.text("Text6"), "<b>x</b>");
    for (QLabel* l : f.form.findChildren<QLabel*>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    EXPECT_EQ(f.c<QLabel>("Label14")->text(), "Zeit: [sec] <img src=a>");
}

TEST(Form1, KopplungUndJahresknoepfe)
{
    Fenster f;
    EXPECT_EQ(f.c<VbKnopf>("Command15")->text(), "Kopplung 19200,N,8,1");
    EXPECT_TRUE(f.c<VbKnopf>("Command21")->isHidden());
    EXPECT_TRUE(f.c<VbKnopf>("Command22")->isHidden());
    EXPECT_EQ(f.t.z().PortTab[1].Baud, 19200);
    EXPECT_EQ(f.t.z().PortTab[2].Baud, 9600);
    EXPECT_EQ(f.t.z().ProgName, "Warmex.exe");
    EXPECT_EQ(f.t.z().ProgVersion, "V250611");
}

TEST(Form1, Geometrie)
{
    Fenster f;
    EXPECT_EQ(f.form.size(), QSize(668, 705));
    struct G {
        const char* name;
        int x, y, w, h;
    };
    const G g[] = {{"Command3", 120, 120, 1215, 375},  {"Text7", 6120, 120, 615, 480},
                   {"Shape5", 5400, 2280, 495, 495},   {"Command20", 6840, 3240, 2775, 375},
                   {"Shape4", 7680, 4680, 1215, 735},  {"Command16", 3720, 8640, 1935, 360},
                   {"Picture1", 120, 9720, 615, 615},  {"Command1", 8640, 9960, 1215, 375}};
    for (const G& e : g) {
        const QWidget* w = f.form.findChild<QWidget*>(QString::fromLatin1(e.name));
        ASSERT_NE(w, nullptr) << e.name;
        EXPECT_EQ(w->geometry(), QRect(tw(e.x), tw(e.y), tw(e.w), tw(e.h))) << e.name;
    }
}
