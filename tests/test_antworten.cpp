// Answers that arrive over several cycles while the receive buffer window is hidden: each value
// of an answer is taken, and each day's file holds its own answer's lines and nothing else.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <vector>

#include "common/ansi.h"
#include "kern/antworthalter.h"
#include "kern/antwortlauscher.h"
#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"
#include "link/empfangslog.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

QString satz(QChar familie, int nr, const QString& wert, const QString& stempel = QStringLiteral("02.07.11;09:25:41"))
{
    return stempel + u';' + familie + QStringLiteral("%1").arg(nr, 3, 10, QChar(u'0')) + u';' + wert
           + QStringLiteral(";Text\r\n");
}

/// An answer of a family with the keys from `von` to `bis`, each value telling the tag and key.
QString antwort(QChar familie, const QString& kennzeichen, int von, int bis,
                const QString& stempel = QStringLiteral("02.07.11;09:25:41"))
{
    QString a;
    for (int i = von; i <= bis; ++i)
        a += satz(familie, i, familie == u'A' && i == 0 ? kennzeichen : kennzeichen + u'/' + QString::number(i),
                  stempel);
    return a;
}

struct Lauf {
    TestProgramm t;
    Zyklus zyklus{t.k()};
    ZyklusErgebnis letztes;

    Lauf() { zyklen(); }  // the start-up cycle
    void kommt(QStringView text) { EmpfangsLog(t.z(), t.uhr, t.puffer(), text); }
    void zyklen(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            letztes = zyklus.schritt(false);
    }
    QByteArray datei(const char* name) { return leseBytes(QDir(t.archiv()).filePath(QString::fromLatin1(name))); }
};

QByteArray golden()
{
    return leseBytes(QDir(qEnvironmentVariable("WARMEX_TESTDATA")).filePath(QStringLiteral("A110631.csv")));
}

}  // namespace

TEST(AntwortUeberZyklen, GanzeAntwortGehtMitIhremZyklus)
{
    // A complete answer is scanned and goes: a P answer in the cycle that finds it, an archive
    // answer, and a V answer that stops short of V017 as the simulated one does, in the first
    // cycle in which nothing more came. A daily file deleted then is not written again.
    struct Fall {
        QChar familie;
        int zyklen;  // until the buffer is empty
    };
    for (const Fall f : {Fall{u'P', 1}, Fall{u'V', 2}, Fall{u'A', 2}}) {
        SCOPED_TRACE(f.familie.toLatin1());
        Lauf l;
        l.kommt(simAntwortText(QString(f.familie)));
        l.zyklen();
        EXPECT_EQ(l.t.puffer().text().isEmpty(), f.zyklen == 1);
        l.zyklen(f.zyklen - 1);
        EXPECT_EQ(l.t.puffer().text(), "");
        if (f.familie == u'A') {
            ASSERT_EQ(l.datei("A110631.csv"), golden());
            ASSERT_TRUE(QFile::remove(QDir(l.t.archiv()).filePath(QStringLiteral("A110631.csv"))));
            l.zyklen(5);
            EXPECT_FALSE(QFileInfo::exists(QDir(l.t.archiv()).filePath(QStringLiteral("A110631.csv"))));
        }
    }
    {
        // Two complete answers in one piece: the first one's values, as for any two answers.
        Lauf l;
        l.kommt(antwort(u'P', QStringLiteral("erste"), 1, 11) + antwort(u'P', QStringLiteral("zweite"), 1, 11));
        l.zyklen(3);
        EXPECT_EQ(l.t.z().PWert[11], "erste/11");
        EXPECT_EQ(l.t.puffer().text(), "");
    }
}

TEST(AntwortUeberZyklen, GeschnittenUeberZweiZyklen)
{
    // Each answer cut at every line and in the middle of lines, with 0, 1 or 2 quiet cycles
    // before its rest. Within a second the answer is whole; a line cut in the middle is waited
    // for; after a quiet cycle at a line end the answer counts as what had come (its rest,
    // alone, has no first record). An answer's values and its file are never mixed with another.
    for (const QChar familie : {QChar(u'P'), QChar(u'V'), QChar(u'A')}) {
        const int bis = familie == u'P' ? 11 : familie == u'V' ? 16 : 17;
        const QString a = antwort(familie, familie == u'A' ? QStringLiteral("03.01.24") : QStringLiteral("neu"),
                                  familie == u'A' ? 0 : 1, bis);
        const QByteArray ganzeDatei = zuAnsi(antwort(u'A', QStringLiteral("03.01.24"), 1, bis));
        QList<qsizetype> schnitte;
        for (qsizetype i = a.indexOf(u"\r\n"); i >= 0 && i + 2 < a.size(); i = a.indexOf(u"\r\n", i + 2))
            schnitte << i + 2 << i + 2 + 21;
        for (const int ruhe : {0, 1, 2}) {
            for (const qsizetype schnitt : schnitte) {
                SCOPED_TRACE(testing::Message() << familie.toLatin1() << " quiet " << ruhe << " cut at " << schnitt);
                Lauf l;
                const bool amZeilenende = a[schnitt - 1] == u'\n';
                l.kommt(QStringView(a).left(schnitt));
                l.zyklen(1 + ruhe);
                l.kommt(QStringView(a).mid(schnitt));
                l.zyklen(2);
                EXPECT_EQ(l.t.puffer().text(), "");
                const bool ganz = ruhe == 0 || !amZeilenende;
                if (familie == u'A') {
                    const QByteArray datei = l.datei("A240103.csv");
                    if (ganz)
                        EXPECT_EQ(datei, ganzeDatei);
                    else
                        EXPECT_EQ(datei, ganzeDatei.left(datei.size()));
                    continue;
                }
                const WerteTabelle& tabelle = familie == u'P' ? l.t.z().PWert : l.t.z().VWert;
                for (int i = 1; i <= bis; ++i) {
                    if (ganz || !tabelle[i].isEmpty()) {
                        EXPECT_EQ(tabelle[i], QStringLiteral("neu/%1").arg(i)) << i;
                    }
                }
            }
        }
    }
}

TEST(AntwortUeberZyklen, GerahmteAntwortNachEinerBehaltenen)
{
    // The logger's notation lines (STX, DLE) are no part of the answer before them: a framed
    // answer that follows one is shown in the cycle after it came, whether the one before was
    // complete or stopped at a line end.
    const QString v1 = antwort(u'V', QStringLiteral("alt"), 1, 16, QStringLiteral("01.07.11;08:04:41"));
    const QString v2 = antwort(u'V', QStringLiteral("neu"), 1, 16, QStringLiteral("01.07.11;08:04:44"));
    for (const qsizetype ende : {v1.size(), v1.indexOf(u"V009") - 18}) {
        for (const QString& vermerk : {QStringLiteral("\x02"), QStringLiteral("\x10")}) {
            SCOPED_TRACE(testing::Message()
                         << "first answer up to " << ende << ", notation " << int(vermerk[0].unicode()));
            Lauf l;
            l.kommt(QStringView(v1).left(ende));
            l.zyklen();
            l.kommt(vermerk);
            l.kommt(v2);
            l.zyklen();
            EXPECT_EQ(l.letztes.reglerZeit, "08:04:44");
            EXPECT_EQ(l.t.z().VWert[16], "neu/16");
        }
    }
    EXPECT_TRUE(istVermerkzeile(u"005 14:03:07 123 >02(STX)<"));
    EXPECT_TRUE(istVermerkzeile(u"14:03:07 123 007  >02(STX)< "));
    EXPECT_TRUE(istVermerkzeile(u" >03(ETX)<"));
    EXPECT_FALSE(istVermerkzeile(u"01.07.11;08:04:41;V016;0;Step >03(ETX)<"));
    EXPECT_FALSE(istVermerkzeile(u"005 14:03:07 123"));
}

TEST(AntwortUeberZyklen, NachDemFensterLeer)
{
    // While the receive buffer window is shown the buffer stays; the first cycle after it was
    // closed empties it, as nothing is arriving.
    Lauf l;
    l.kommt(simAntwortText(u"V") + simAntwortText(u"V").left(300));
    for (int i = 0; i < 3; ++i)
        l.letztes = l.zyklus.schritt(true);
    l.zyklen();
    EXPECT_EQ(l.t.puffer().text(), "");
}

TEST(AntwortUeberZyklen, GeschnitteneAntwortErsetztKeinenTag)
{
    // A whole day on disk, then the same day's answer cut at every line and in the middle of
    // lines, with pauses of 0.5, 2.5, 10 and 40 s before its rest, or a hang-up (no rest): the
    // day never shrinks, at no cycle.
    const QString a = antwort(u'A', QStringLiteral("03.01.24"), 0, 17);
    const QByteArray ganz = zuAnsi(antwort(u'A', QStringLiteral("03.01.24"), 1, 17));
    QList<qsizetype> schnitte;
    for (qsizetype i = a.indexOf(u"\r\n"); i >= 0 && i + 2 < a.size(); i = a.indexOf(u"\r\n", i + 2))
        schnitte << i + 2 << i + 2 + 30;
    for (const int pause : {0, 2, 10, 40, -1}) {
        for (const qsizetype schnitt : schnitte) {
            SCOPED_TRACE(testing::Message() << "pause " << pause << " cut at " << schnitt);
            Lauf l;
            l.kommt(a);
            l.zyklen(2);
            ASSERT_EQ(l.datei("A240103.csv"), ganz);
            l.kommt(QStringView(a).left(schnitt));
            for (int i = 0; i <= (pause < 0 ? 40 : pause); ++i) {
                l.zyklen();
                ASSERT_EQ(l.datei("A240103.csv"), ganz);
            }
            if (pause >= 0)
                l.kommt(QStringView(a).mid(schnitt));
            l.zyklen(2);
            EXPECT_EQ(l.datei("A240103.csv"), ganz);
        }
    }
}

TEST(AntwortUeberZyklen, KeinTagNimmtDieZeileEinesAnderen)
{
    // Two days back to back, a line of the second one lost at every place (its A000 too): each
    // day's file holds lines of its own stamp only. The 23rd lacks its A010; the 24th's A010 is
    // not taken for it.
    const QString erste = antwort(u'A', QStringLiteral("23.12.26"), 0, 17, QStringLiteral("24.12.26;00:15:01"));
    const QString zweite = antwort(u'A', QStringLiteral("24.12.26"), 0, 17, QStringLiteral("25.12.26;00:15:02"));
    const auto ohne = [](QString text, const QString& kennung) {
        const qsizetype z = text.indexOf(kennung) - 18;
        text.remove(z, text.indexOf(u"\r\n", z) + 2 - z);
        return text;
    };
    for (int verloren = 0; verloren <= 17; ++verloren) {
        SCOPED_TRACE(verloren);
        Lauf l;
        l.kommt(ohne(erste, QStringLiteral("A010"))
                + ohne(zweite, QStringLiteral("A%1").arg(verloren, 3, 10, QChar(u'0'))));
        l.zyklen(3);
        const QByteArray eins = l.datei("A261223.csv");
        EXPECT_EQ(eins.count("\r\n"), 16);
        EXPECT_EQ(eins.count("24.12.26;00:15:01;"), 16);
        EXPECT_FALSE(eins.contains(";A010;"));
        const QByteArray zwei = l.datei("A261224.csv");
        EXPECT_EQ(zwei.count("\r\n"), verloren == 0 ? 0 : 16);
        EXPECT_EQ(zwei.count("25.12.26;00:15:02;"), verloren == 0 ? 0 : 16);
    }
    {
        // A line lost on the way is absent, not taken from the day before.
        Lauf l;
        l.kommt(simAntwortText(u"A"));
        l.zyklen(2);
        l.kommt(ohne(simAntwortText(u"A"), QStringLiteral("A008")));
        l.zyklen(2);
        EXPECT_EQ(l.datei("A110631.csv"), golden()) << "nor does the shorter answer replace the day";
        Lauf m;
        m.kommt(ohne(simAntwortText(u"A"), QStringLiteral("A008")));
        m.zyklen(2);
        EXPECT_FALSE(m.datei("A110631.csv").contains(";A008;"));
    }
}

// A pause before the first key of an answer has come whole (the line cut within its date, its
// time or its key) loses nothing: the cut line is kept across quiet cycles and its answer taken
// whole once the rest has come.
TEST(AntwortUeberZyklen, PauseVorDemErstenSchluessel)
{
    for (const QChar familie : {QChar(u'V'), QChar(u'A')}) {
        const QString a = antwort(familie, familie == u'A' ? QStringLiteral("03.01.24") : QStringLiteral("w"),
                                  familie == u'A' ? 0 : 1, 17, QStringLiteral("01.07.11;08:04:41"));
        for (const int schnitt : {5, 18, 20, 21}) {
            SCOPED_TRACE(testing::Message() << familie.toLatin1() << " cut at " << schnitt);
            Lauf l;
            l.kommt(QStringView(a).left(schnitt));
            l.zyklen(3);
            l.kommt(QStringView(a).mid(schnitt));
            l.zyklen(3);
            if (familie == u'V') {
                for (int i = 1; i <= 17; ++i)
                    EXPECT_EQ(l.t.z().VWert[i], QStringLiteral("w/%1").arg(i));
            } else {
                EXPECT_EQ(l.datei("A240103.csv").count("\r\n"), 17);
            }
        }
    }
}

TEST(AntwortUeberZyklen, JederWertEinerGeschnittenenAntwort)
{
    // P is asked for once only: a P answer cut by the emptying would never be completed.
    for (const QChar familie : {QChar(u'P'), QChar(u'V')}) {
        const int bis = familie == u'P' ? 11 : 17;
        const QString a = antwort(familie, QStringLiteral("w"), 1, bis, QStringLiteral("01.07.11;08:04:41"));
        for (qsizetype schnitt = a.indexOf(u"\r\n") + 2; schnitt < a.size();
             schnitt = a.indexOf(u"\r\n", schnitt) + 2) {
            SCOPED_TRACE(testing::Message() << familie.toLatin1() << " cut at " << schnitt);
            Lauf l;
            l.kommt(QStringView(a).left(schnitt - 7));
            l.zyklen(2);
            l.kommt(QStringView(a).mid(schnitt - 7));
            l.zyklen();
            const WerteTabelle& tabelle = familie == u'P' ? l.t.z().PWert : l.t.z().VWert;
            for (int i = 1; i <= bis; ++i)
                EXPECT_EQ(tabelle[i], QStringLiteral("w/%1").arg(i));
        }
    }
}

TEST(AntwortUeberZyklen, NeuereAntwortWirdNichtVerdeckt)
{
    // A kept answer must not hide the answer that follows it (the first occurrence wins).
    struct Fall {
        const char* name;
        QString vorher;
    };
    const Fall faelle[] = {
        {"V after V", QString()},
        {"V after A", antwort(u'A', QStringLiteral("01.01.24"), 0, 17)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Lauf l;
        l.kommt(f.vorher + satz(u'V', 1, QStringLiteral("11"), QStringLiteral("01.07.11;08:04:41")));
        l.zyklen();
        EXPECT_EQ(l.t.z().VWert[1], "11");
        l.kommt(satz(u'V', 1, QStringLiteral("22"), QStringLiteral("01.07.11;08:04:43")));
        l.zyklen();
        EXPECT_EQ(l.t.z().VWert[1], "22");
        EXPECT_EQ(l.letztes.reglerZeit, "08:04:43");
    }
}

TEST(AntwortUeberZyklen, Grenzen)
{
    {
        // An answer that stops in the middle of a line goes after the time limit.
        Lauf l;
        l.kommt(QStringView(simAntwortText(u"V")).left(100));
        l.zyklen(AntwortHalter::HoechstensZyklen);
        EXPECT_FALSE(l.t.puffer().text().isEmpty());
        l.zyklen();
        EXPECT_TRUE(l.t.puffer().text().isEmpty());
    }
    {
        // Too long to be an answer: emptied as before.
        Lauf l;
        l.kommt(simAntwortText(u"V") + QString(AntwortHalter::HoechstensZeichen, u'x'));
        l.zyklen();
        EXPECT_TRUE(l.t.puffer().text().isEmpty());
    }
    {
        // Text without an answer's first record, and the simulated controller's whole answers.
        Lauf l;
        l.kommt(antwort(u'V', QStringLiteral("w"), 2, 17));
        l.zyklen();
        EXPECT_TRUE(l.t.puffer().text().isEmpty());
        SimAntwort(l.t.puffer(), u"V");
        l.zyklen();
        EXPECT_TRUE(l.t.puffer().text().isEmpty());
    }
    {
        // What arrives next goes behind the kept answer.
        Lauf l;
        const QString v = simAntwortText(u"V");
        l.kommt(QStringView(v).left(200));
        l.zyklen();
        l.kommt(QStringView(v).mid(200));
        EXPECT_EQ(l.t.puffer().text(), v);
    }
}

TEST(AntwortUeberZyklen, LauscherBekommtJedeAntwortMitIhrenWerten)
{
    // Two V answers and two P answers in one piece before one cycle: a listener on the receive
    // path gets each answer whole, with its own stamp and values, while the cycle takes the
    // first of each family. With the simulation the cycle's answer is passed on, with its values.
    Lauf l;
    AntwortLauscher lauscher(l.t.puffer(), l.zyklus, l.t.z());
    std::vector<VAntwort> v;
    std::vector<PAntwort> p;
    QObject::connect(&lauscher, &AntwortLauscher::vAntwort, [&](const VAntwort& a) { v.push_back(a); });
    QObject::connect(&lauscher, &AntwortLauscher::pAntwort, [&](const PAntwort& a) { p.push_back(a); });
    const QString erster = QStringLiteral("01.07.11;09:00:01"), zweiter = QStringLiteral("01.07.11;09:00:03");
    l.kommt(antwort(u'V', QStringLiteral("erste"), 1, 16, erster)
            + antwort(u'P', QStringLiteral("erste"), 1, 11, erster)
            + antwort(u'V', QStringLiteral("zweite"), 1, 16, zweiter)
            + antwort(u'P', QStringLiteral("zweite"), 1, 11, zweiter));
    l.zyklen();
    EXPECT_EQ(l.t.z().VWert[16], "erste/16");
    EXPECT_EQ(l.t.z().PWert[11], "erste/11");
    ASSERT_EQ(v.size(), 2u);
    ASSERT_EQ(p.size(), 2u);
    const QString kennzeichen[] = {QStringLiteral("erste"), QStringLiteral("zweite")};
    const QString zeiten[] = {QStringLiteral("09:00:01"), QStringLiteral("09:00:03")};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(v[k].reglerDatum, "01.07.11");
        EXPECT_EQ(v[k].reglerZeit, zeiten[k]);
        EXPECT_EQ(p[k].reglerZeit, zeiten[k]);
        for (int i = 1; i <= 16; ++i)
            EXPECT_EQ(v[k].werte[i], kennzeichen[k] + u'/' + QString::number(i)) << i;
        for (int i = 1; i <= 11; ++i)
            EXPECT_EQ(p[k].werte[i], kennzeichen[k] + u'/' + QString::number(i)) << i;
    }

    v.clear();
    p.clear();
    l.t.z().SimModus = 1;
    l.t.z().PWert[0] = QStringLiteral("Anlauf IO");  // no start-up request in between
    SimAntwort(l.t.puffer(), u"V");
    l.zyklen();
    SimAntwort(l.t.puffer(), u"P");
    l.zyklen();
    ASSERT_EQ(v.size(), 1u);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(v[0].reglerDatum, "01.07.11");
    EXPECT_EQ(v[0].reglerZeit, "08:04:41");
    EXPECT_EQ(v[0].werte[2], "-264");
    EXPECT_EQ(p[0].reglerZeit, "08:12:43");
    EXPECT_EQ(p[0].werte[1], "7:0:00");

    // A key the cycle's scan would not find ("V16 " for V016) is no record here either: the
    // answer ends by a quiet second, without V016.
    l.t.z().SimModus = 0;
    const size_t vorher = v.size();
    QString ohneV016 = antwort(u'V', QStringLiteral("schief"), 1, 15, QStringLiteral("01.07.11;09:00:04"));
    ohneV016 += QStringLiteral("01.07.11;09:00:04;V16 ;schief/16;Text\r\n");
    l.kommt(ohneV016);
    l.zyklen();
    EXPECT_EQ(v.size(), vorher);
    lauscher.stille();
    ASSERT_EQ(v.size(), vorher + 1);
    EXPECT_EQ(v.back().werte[15], "schief/15");
    EXPECT_EQ(v.back().werte[16], "");
    v.pop_back();
    l.t.z().SimModus = 1;

    // An answer that still comes on the line meanwhile is passed on once, not also from the
    // receive path; without V017 it has ended in the first quiet cycle.
    l.kommt(antwort(u'V', QStringLiteral("Leitung"), 1, 16, QStringLiteral("01.07.11;09:00:05")));
    l.zyklen(2);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].werte[16], "Leitung/16");
}
