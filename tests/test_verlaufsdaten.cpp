// Reading the value history and thinning it to the chart's columns.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <cmath>

#include "common/anhaengen.h"
#include "tests/testkit.h"
#include "verlauf/verlaufsdaten.h"
#include "verlauf/verlaufsschreiber.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// The time is local, like the PC time in the rows, so expected and read values agree in whatever
// time zone the test runs.
qint64 ms(int h, int m, int s, QDate tag = QDate(2026, 2, 1))
{
    return QDateTime(tag, QTime(h, m, s)).toMSecsSinceEpoch();
}

// Puts the same clock time into the PC column and the controller column. The day is fixed, so only
// times of 1 February can be made.
QByteArray zeile(const char* zeit, const char* werte)
{
    return QByteArray("2026-02-01T") + zeit + ";01.02.26;" + zeit + ";" + werte + "\r\n";
}

// The fields V005 to V016 with their leading separator, to be set behind four temperatures.
constexpr const char* Rest = ";1;0;1;0;1;1;0;2;8;80;85;0";

}  // namespace

TEST(Verlaufsdaten, ZeilenUndMassstab)
{
    // Eight lines, of which three are rows. Dropped are one with too few fields, one with hour 25,
    // one with a field too many, one cut and closed by LF alone, and the last, which has all its
    // fields but no line end.
    const QByteArray datei = verlaufsKopf() + zeile("08:00:00", "215;-26;48;53;1;0;1;0;1;1;0;2;8;80;85;0")
                             + zeile("08:00:02", " 44;;x;53.5;0;1;0;0;1;1;0;2;8;80;85;0")
                             + "2026-02-01T08:00:04;01.02.26;08:00:04;215;-26\r\n"  // fields missing
                             + "2026-02-01T25:00:04;01.02.26;08:00:04;215;-26;48;53" + Rest + "\r\n"
                             + "2026-02-01T08:00:06;01.02.26;08:00:06;215;-26;48;53" + Rest + ";V017\r\n"
                             + "2026-02-01T08:00:08;01.02.26;08:00:08;215;-26;48;53" + QByteArray(Rest).left(8) + "\n"
                             + zeile("08:00:10", "-5;250;0;99;0;0;1;0;1;1;0;2;8;80;85;0")
                             + "2026-02-01T08:00:12;01.02.26;08:00:12;216;-26;48;53;1;0;1;0;1;1;0;2;8;80;85;1";
    std::vector<Verlaufspunkt> p;
    leseVerlaufszeilen(datei, p);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].zeit, ms(8, 0, 0));
    EXPECT_FLOAT_EQ(p[0].grad[0], 21.5f) << "room in tenths";
    EXPECT_FLOAT_EQ(p[0].grad[1], -26.f) << "outside in degrees";
    EXPECT_FLOAT_EQ(p[0].grad[2], 48.f) << "hot water in degrees";
    EXPECT_FLOAT_EQ(p[0].grad[3], 53.f) << "flow in degrees";
    EXPECT_EQ(p[0].ein, (std::array<bool, 3>{true, false, true}));
    // The blank before 44 does no harm: 44 tenths are 4.4 degrees.
    EXPECT_FLOAT_EQ(p[1].grad[0], 4.4f);
    // A value that can't be read becomes NaN, and the rest of the row is still used. Only a wrong
    // shape or time costs the whole row.
    EXPECT_TRUE(std::isnan(p[1].grad[1])) << "empty";
    EXPECT_TRUE(std::isnan(p[1].grad[2])) << "no number";
    EXPECT_FLOAT_EQ(p[1].grad[3], 53.5f);
    EXPECT_EQ(p[1].ein, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(p[2].zeit, ms(8, 0, 10));
    EXPECT_FLOAT_EQ(p[2].grad[0], -0.5f);
}

TEST(Verlaufsdaten, AbgerisseneZeileUndWeiterAngehaengt)
{
    QTemporaryDir dir;
    const QDate tag(2026, 2, 1);
    const QString pfad = verlaufsdatei(dir.path(), tag);
    const QByteArray ganz = verlaufsKopf() + zeile("08:00:00", "215;-26;48;53;1;0;1;0;1;1;0;2;8;80;85;0");
    // The first 60 bytes end among the values, without a line end.
    schreibeBytes(pfad, ganz + zeile("08:00:02", "216;-26;48;53;1;0;1;0;1;1;0;2;8;80;85;0").left(60));
    EXPECT_EQ(leseVerlauf(dir.path(), tag).size(), 1u);
    // The row was cut in its last value: "1" of "16"; with a line end it would read as a row.
    schreibeBytes(pfad, ganz + zeile("08:00:04", "217;-26;48;53;1;0;1;0;1;1;0;2;8;80;85;16").chopped(3));
    EXPECT_EQ(leseVerlauf(dir.path(), tag).size(), 1u);
    // The append first closes the torn row with a bare LF. That row now looks complete but for its
    // CR, and the reader has to drop it for that reason.
    ASSERT_EQ(haengeZeileAn(pfad, zeile("08:00:06", "218;-26;48;53;1;0;1;0;1;1;0;2;8;80;85;0")), Dateiergebnis::Ok);
    const std::vector<Verlaufspunkt> p = leseVerlauf(dir.path(), tag);
    // The readings 215 and 218 remain; the torn 217 does not appear.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[1].grad[0], 21.8f);
}

TEST(Verlaufsdaten, SiebenTageInZeitfolge)
{
    QTemporaryDir dir;
    const QDate erster(2026, 2, 1);
    for (int t : {0, 2, 6, 7}) {  // day 7 lies after the week
        const QDate d = erster.addDays(t);
        // The day's number is the room value, so a point tells which file it came from. The
        // controller's date and time are empty: the PC time alone places a row.
        schreibeBytes(verlaufsdatei(dir.path(), d), verlaufsKopf() + d.toString("yyyy-MM-dd").toLatin1()
                                                        + "T12:00:00;;;" + QByteArray::number(t)
                                                        + ";0;0;0;0;0;0;0;0;0;0;0;0;0;0;0\r\n");
    }
    const std::vector<Verlaufspunkt> p = leseVerlauf(dir.path(), erster, 7);
    // Days 0, 2 and 6 count. Days without a file are passed over, and day 7 is outside the range.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].zeit, ms(12, 0, 0, erster.addDays(2)));
    EXPECT_FLOAT_EQ(p[2].grad[0], 0.6f);
}

TEST(Verlaufsdaten, VerdichtenBehaeltTiefUndHoch)
{
    // A day every two seconds, a slow wave with one spike up and one down of a single row each,
    // and a burner run of one row (two seconds) - all on 500 columns.
    std::vector<Verlaufspunkt> p;
    // One row every 2 s makes 43,200 rows, about 86 for each of the 500 columns.
    const qint64 von = ms(0, 0, 0), bis = von + 86'400'000;
    for (qint64 t = von; t < bis; t += 2000) {
        Verlaufspunkt q;
        q.zeit = t;
        // The wave stays between 19 and 21, so the values set below are the extremes beyond doubt.
        q.grad.fill(20.f + float(std::sin(double(t - von) / 1e7)));
        q.ein[0] = t == von + 31'234'000;
        p.push_back(q);
    }
    // Rows 10,001 and 10,002 both fall into column 115, which spans rows 9,936 to 10,022. Keeping
    // one point per column would lose one of them.
    p[10'001].grad[0] = 35.f;
    p[10'002].grad[0] = 5.f;
    p[30'000].grad[0] = -4.f;
    const int spalten = 500;
    const QList<QPointF> kurve = verdichte(p, Kurve::Raum, von, bis, spalten);
    // A column gives at most its low and its high.
    EXPECT_LE(kurve.size(), 2 * spalten);
    EXPECT_GE(kurve.size(), spalten);
    auto [tief, hoch] = std::minmax_element(kurve.begin(), kurve.end(),
                                            [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    EXPECT_EQ(hoch->y(), 35.);
    // A kept point has the time of its own row, not that of the column's edge.
    EXPECT_EQ(hoch->x(), double(p[10'001].zeit));
    EXPECT_EQ(tief->y(), -4.);
    EXPECT_TRUE(std::any_of(kurve.begin(), kurve.end(), [](const QPointF& q) { return q.y() == 5.; }))
        << "the dip right after the spike, in the same column";
    EXPECT_TRUE(std::is_sorted(kurve.begin(), kurve.end(), [](auto& a, auto& b) { return a.x() < b.x(); }));

    const QList<Zeitspanne> brenner = einZeiten(p, Ausgang::Brenner, von, bis, spalten);
    ASSERT_EQ(brenner.size(), 1);
    EXPECT_EQ(brenner[0].von, von + 31'234'000);
    // The run lasts 2 s, but a column is 172.8 s wide; drawn to scale it would vanish.
    EXPECT_GE(brenner[0].bis - brenner[0].von, (bis - von) / spalten) << "at least one column wide";
    EXPECT_TRUE(einZeiten(p, Ausgang::Heizpumpe, von, bis, spalten).isEmpty());
}

TEST(Verlaufsdaten, EinZeitenFolgenDenZeilen)
{
    // Rows at 0, 10, 20 s ... on where marked; 100 columns of one second each.
    struct Fall {
        const char* name;
        const char* ein;  // one character per row
        QList<Zeitspanne> erwartet;  // in seconds
        int spalten = 100;
    };
    // An on state lasts until the next row: on at 10 and 20 s ends at 30. The last row has no
    // successor, so it gets one column: on at 80 and 90 s ends at 91. With 10 s columns the off
    // time from 10 to 20 s is too narrow to show and the runs join.
    const Fall faelle[] = {
        {"bis zur naechsten Zeile", "0110000000", {{10, 30}}},
        {"zwei Laeufe", "1001000011", {{0, 10}, {30, 40}, {80, 91}}},
        {"aus", "0000000000", {}},
        // Columns of 10 s: two runs one column apart are one span.
        {"eine Spalte dazwischen", "1010000000", {{0, 30}}, 10},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<Verlaufspunkt> p;
        for (int i = 0; f.ein[i]; ++i) {
            Verlaufspunkt q;
            q.zeit = i * 10'000;
            q.ein[1] = f.ein[i] == '1';
            p.push_back(q);
        }
        QList<Zeitspanne> erwartet;
        for (const Zeitspanne& z : f.erwartet)
            erwartet.append({z.von * 1000, z.bis * 1000});
        EXPECT_EQ(einZeiten(p, Ausgang::Wasserpumpe, 0, 100'000, f.spalten), erwartet);
    }
    // A gap of more than five minutes (Warmex was off) does not carry the state over.
    std::vector<Verlaufspunkt> p(2);
    p[0].ein[2] = true;
    p[1].zeit = 10 * 60'000;
    // The span ends one column after its row: 20 minutes over 1,200 columns is 1 s.
    EXPECT_EQ(einZeiten(p, Ausgang::Heizpumpe, 0, 20 * 60'000, 1200), (QList<Zeitspanne>{{0, 1000}}));
}
