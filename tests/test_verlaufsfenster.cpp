// The window "Verlauf": opened from the main window, its series from a fixed day file, live rows.
#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QChart>
#include <QCheckBox>
#include <QImage>
#include <QLineSeries>
#include <QPushButton>
#include <cmath>

#include "app/widgets/form1.h"
#include "kern/empfangspuffer.h"
#include "kern/zustand.h"
#include "tests/testkit.h"
#include "verlauf/verlaufsschreiber.h"
#include "verlauf/widgets/verlaufsfenster.h"

using namespace warmex;
using namespace warmex::test;

namespace {

const QDate Tag(2026, 2, 1);

/// A winter day every two minutes: room 19 to 21.5 °C, outside -5 to 3 °C, hot water and flow,
/// the burner on for 10 minutes every hour, a single two-minute pump run at 13:00.
QByteArray tagesdatei()
{
    // Rows run from 00:00 to 23:58, 1440 / 2 = 720 of them. Each pass rewrites every index used
    // here, so the shared table carries nothing over from the row before.
    QByteArray bytes = verlaufsKopf();
    WerteTabelle VWert;
    for (int m = 0; m < 24 * 60; m += 2) {
        const double x = m / 1440.0 * 2 * M_PI;
        // Tenths of a degree, cut to whole numbers by int(). The curve swings between 189 and 215,
        // but no sampled minute hits the peak exactly, so the highest value is 214. The limits
        // 18.9 and 21.4 in the test below depend on this.
        VWert[1] = QString::number(int(202 + 13 * std::sin(x - 2)));
        VWert[2] = QString::number(int(-1 - 4 * std::cos(x)));
        VWert[3] = QString::number(45 + (m % 60) / 6);
        // Minutes 0 to 8 of each hour, five rows, have the hot flow, and the next line switches
        // the burner on for the same rows.
        VWert[4] = QString::number(m % 60 < 10 ? 65 : 40);
        VWert[5] = m % 60 < 10 ? QStringLiteral("1") : QStringLiteral("0");
        VWert[6] = m == 13 * 60 ? QStringLiteral("1") : QStringLiteral("0");
        VWert[7] = m >= 6 * 60 && m < 22 * 60 ? QStringLiteral("1") : QStringLiteral("0");
        const QDateTime pc(Tag, QTime(0, 0).addSecs(m * 60));
        bytes += verlaufsZeile(pc, pc.toString("dd.MM.yy"), pc.toString("hh:mm:ss"), VWert);
    }
    return bytes;
}

// Throws when the name is missing, so a renamed series ends the test with its name in the message.
// A series of another type comes back as null from the cast.
QLineSeries* reihe(QChart* chart, const QString& name)
{
    for (QAbstractSeries* s : chart->series()) {
        if (s->name() == name)
            return qobject_cast<QLineSeries*>(s);
    }
    throw std::runtime_error("no series " + name.toStdString());
}

QAreaSeries* band(QChart* chart, const QString& name)
{
    for (QAbstractSeries* s : chart->series()) {
        if (s->name() == name)
            return qobject_cast<QAreaSeries*>(s);
    }
    throw std::runtime_error("no band " + name.toStdString());
}

// Lowest y first, then the highest. The list must not be empty, since both iterators are
// dereferenced.
std::pair<double, double> spanne(const QList<QPointF>& punkte)
{
    auto [a, b] = std::minmax_element(punkte.begin(), punkte.end(), [](auto& p, auto& q) { return p.y() < q.y(); });
    return {a->y(), b->y()};
}

}  // namespace

TEST(Verlaufsfenster, AusDemHauptfensterMitDenReihenDesTages)
{
    TestProgramm t;
    // Half a minute after the file's last row at 23:58:00, so no row lies ahead of the clock.
    t.uhr.stellen(QDateTime(Tag, QTime(23, 58, 30)));
    const QString ordner = t.wurzel.filePath(QStringLiteral("Verlauf"));
    schreibeBytes(verlaufsdatei(ordner, Tag), tagesdatei());
    // The setpoints behind the three flat lines checked below: 3 is hot water, 10 the room by day,
    // 11 the room by night.
    t.z().PWert[3] = QStringLiteral("50");
    t.z().PWert[10] = QStringLiteral("21");
    t.z().PWert[11] = QStringLiteral("18");
    Form1 form(t.betrieb());
    form.show();
    speichereBild(&form, QStringLiteral("form1_verlauf"));
    steuerelement<QPushButton>(&form, QStringLiteral("KnopfVerlauf"))->click();
    auto* f = steuerelement<Verlaufsfenster>(&form, QStringLiteral("Verlauf"));
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), "Verlauf");
    EXPECT_EQ(f->punkte().size(), 720u);
    QChart* c = f->diagramm();

    // Room values come in tenths, outside, hot water and flow in degrees.
    const auto [raumTief, raumHoch] = spanne(reihe(c, "Raum")->points());
    // The f suffix matters: the points carry values that went through float, and 18.9 as a double
    // differs from 18.9f by far more than EXPECT_DOUBLE_EQ tolerates.
    EXPECT_DOUBLE_EQ(raumTief, 18.9f);
    EXPECT_DOUBLE_EQ(raumHoch, 21.4f);
    const auto [aussenTief, aussenHoch] = spanne(reihe(c, "Aussen")->points());
    EXPECT_DOUBLE_EQ(aussenTief, -5.f);
    EXPECT_DOUBLE_EQ(aussenHoch, 3.f);
    EXPECT_EQ(spanne(reihe(c, "Warmwasser")->points()), std::make_pair(45., 54.));
    EXPECT_EQ(spanne(reihe(c, "Vorlauf")->points()), std::make_pair(40., 65.));
    EXPECT_EQ(spanne(reihe(c, "Soll Raum Tag")->points()), std::make_pair(21., 21.));
    EXPECT_EQ(spanne(reihe(c, "Soll Raum Nacht")->points()), std::make_pair(18., 18.));
    EXPECT_EQ(spanne(reihe(c, "Soll Wasser")->points()), std::make_pair(50., 50.));
    EXPECT_EQ(reihe(c, "Soll Wasser")->pen().style(), Qt::DashLine);
    // Each on-span is four corners on the band's edge; the two-minute pump run is there.
    EXPECT_EQ(band(c, "Brenner")->upperSeries()->count(), 2 + 4 * 24);
    EXPECT_EQ(band(c, "Wasserpumpe")->upperSeries()->count(), 2 + 4);
    // On from 06:00 to 21:58 without a break, so one span and 2 + 4 = 6 points, where the burner's
    // 24 spans give 98.
    EXPECT_EQ(band(c, "Heizpumpe")->upperSeries()->count(), 2 + 4);

    // A new row while the window is open.
    t.uhr.stellen(QDateTime(Tag, QTime(23, 59, 30)));
    t.puffer().empfangen(
        QStringLiteral("01.02.26;23:59:30;V001;250;x\r\n01.02.26;23:59:30;V016;0;x\r\n01.02.26;23:59:30;V017;0;x\r\n"));
    // This tick brings the received lines into the open window as row 721. Their 250 tenths are
    // 25.0 degrees, above the file's 21.4, so the new maximum shows that the series grew as well.
    form.Timer1_Timer();
    EXPECT_EQ(f->punkte().size(), 721u);
    EXPECT_DOUBLE_EQ(spanne(reihe(c, "Raum")->points()).second, 25.);
    speichereBild(f, QStringLiteral("verlauf_tag"));

    const QString csv = t.wurzel.filePath(QStringLiteral("export.csv"));
    ASSERT_TRUE(f->speichereCsv(csv));
    // Splitting at the line feed leaves the carriage return on each line, hence the \r in the
    // expected texts.
    const QList<QByteArray> zeilen = leseBytes(csv).split('\n');
    EXPECT_EQ(zeilen[0], "Zeit;Raum;Aussen;Warmwasser;Vorlauf;Brenner;Wasserpumpe;Heizpumpe\r");
    // Midnight by the formulas: 202 + 13 * sin(-2) is about 190.2, cut to 190 and shown as 19.0.
    EXPECT_EQ(zeilen[1], "2026-02-01T00:00:00;19.0;-5.0;45.0;65.0;1;0;0\r");
    const QString png = t.wurzel.filePath(QStringLiteral("export.png"));
    ASSERT_TRUE(f->speicherePng(png));
    EXPECT_FALSE(QImage(png).isNull());

    steuerelement<QCheckBox>(f, QStringLiteral("SiebenTage"))->setChecked(true);
    EXPECT_EQ(f->punkte().size(), 721u) << "the other six days have no file";
    speichereBild(f, QStringLiteral("verlauf_woche"));
}

// The main window's cycle records the value history.
TEST(Verlaufsfenster, HauptfensterZeichnetAuf)
{
    TestProgramm t;
    t.uhr.stellen(QDateTime(QDate(2026, 2, 1), QTime(8, 0, 0)));
    Form1 f(t.betrieb());
    t.puffer().empfangen(verlaufsAntwort("01.02.26", "08:00:00", 215));
    f.Timer1_Timer();
    // A second tick without a new answer must not write the same values again.
    f.Timer1_Timer();
    const QByteArray inhalt = leseBytes(verlaufsdatei(t.wurzel.filePath(QStringLiteral("Verlauf")), QDate(2026, 2, 1)));
    // Two line ends are the header and a single row.
    EXPECT_EQ(inhalt.count("\r\n"), 2) << inhalt.constData();
    EXPECT_TRUE(inhalt.contains("\r\n2026-02-01T08:00:00;01.02.26;08:00:00;215;-26;"));
}
