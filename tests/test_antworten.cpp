// Answers that arrive over several cycles while the receive buffer window is hidden: each value
// of an answer is taken, and each day's file holds its own answer's lines and nothing else.
#include <QDir>
#include <gtest/gtest.h>

#include "kern/antworthalter.h"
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

/// Offsets of every line start behind the first line, and one in the middle of a line.
QList<qsizetype> schnitte(const QString& a)
{
    QList<qsizetype> s;
    for (qsizetype i = a.indexOf(u"\r\n"); i >= 0 && i + 2 < a.size(); i = a.indexOf(u"\r\n", i + 2))
        s << i + 2;
    s << a.indexOf(u"A006") - 10 << a.size() - 3;
    return s;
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

TEST(AntwortUeberZyklen, TagesdateiNurAusIhrerAntwort)
{
    // The day before has a complete answer with all 20 lines; the sample answer has 14. Cut at
    // every line boundary, with no pause, 2.5 s and 10 s between the parts.
    const QString vortag = antwort(u'A', QStringLiteral("30.06.11"), 0, 20);
    const QString a = SimText(u"A");
    ASSERT_EQ(golden().count("\r\n"), 14);
    for (const int pause : {0, 2, 10}) {
        for (const qsizetype schnitt : schnitte(a)) {
            SCOPED_TRACE(testing::Message() << "pause " << pause << " cut at " << schnitt);
            Lauf l;
            l.kommt(vortag);
            l.zyklen(2);  // a file is written once a cycle finds nothing new behind its answer
            const QByteArray vortagDatei = l.datei("A110630.csv");
            ASSERT_EQ(vortagDatei.count("\r\n"), 20);
            l.zyklen(3);
            l.kommt(QStringView(a).left(schnitt));
            l.zyklen();
            for (int i = 0; i <= pause; ++i) {
                const QByteArray teil = l.datei("A110631.csv");
                if (i == 0) {
                    ASSERT_EQ(teil, "") << "no file while its answer may still be arriving";
                }
                ASSERT_TRUE(golden().startsWith(teil)) << "only lines of its own answer: " << teil.toStdString();
                if (i < pause)
                    l.zyklen();
            }
            l.kommt(QStringView(a).mid(schnitt));
            l.zyklen(2);
            EXPECT_EQ(l.datei("A110631.csv"), golden());
            EXPECT_EQ(l.datei("A110630.csv"), vortagDatei);
        }
    }
}

TEST(AntwortUeberZyklen, ZweiAntwortenUndEineVerloreneZeile)
{
    Lauf l;
    const QString a = SimText(u"A");
    // Two days back to back, the second one's lines arriving in pieces.
    const QString erste = antwort(u'A', QStringLiteral("01.01.24"), 0, 17);
    const QString zweite = antwort(u'A', QStringLiteral("02.01.24"), 0, 17);
    const qsizetype mitte = zweite.indexOf(u"A006") - 18;
    l.kommt(erste + zweite.left(mitte));
    l.zyklen(3);
    l.kommt(QStringView(zweite).mid(mitte));
    l.zyklen(2);
    const QByteArray eins = l.datei("A240101.csv");
    const QByteArray zwei = l.datei("A240102.csv");
    EXPECT_EQ(eins.count("\r\n"), 17);
    EXPECT_EQ(zwei.count("\r\n"), 17);
    EXPECT_EQ(eins.count("01.01.24/"), 17);
    EXPECT_EQ(zwei.count("02.01.24/"), 17);

    // A line lost on the way is absent, not taken from the day before.
    QString ohne = a;
    const qsizetype a008 = ohne.indexOf(u"A008") - 18;
    ohne.remove(a008, ohne.indexOf(u"\r\n", a008) + 2 - a008);
    l.kommt(ohne);
    l.zyklen(2);
    QByteArray erwartet = golden();
    const qsizetype z = erwartet.indexOf("A008") - 18;
    erwartet.remove(z, erwartet.indexOf("\r\n", z) + 2 - z);
    EXPECT_EQ(l.datei("A110631.csv"), erwartet);
}

TEST(AntwortUeberZyklen, JederWertEinerGeschnittenenAntwort)
{
    // P is asked for once only: a P answer cut by the emptying would never be completed.
    for (const QChar familie : {QChar(u'P'), QChar(u'V')}) {
        const QString a = antwort(familie, QStringLiteral("w"), 1, 17, QStringLiteral("01.07.11;08:04:41"));
        for (qsizetype schnitt = a.indexOf(u"\r\n") + 2; schnitt < a.size();
             schnitt = a.indexOf(u"\r\n", schnitt) + 2) {
            SCOPED_TRACE(testing::Message() << familie.toLatin1() << " cut at " << schnitt);
            Lauf l;
            l.kommt(QStringView(a).left(schnitt - 7));
            l.zyklen(2);
            l.kommt(QStringView(a).mid(schnitt - 7));
            l.zyklen();
            const WerteTabelle& tabelle = familie == u'P' ? l.t.z().PWert : l.t.z().VWert;
            for (int i = 1; i <= 17; ++i)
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
        l.kommt(QStringView(SimText(u"V")).left(100));
        l.zyklen(AntwortHalter::HoechstensZyklen);
        EXPECT_FALSE(l.t.puffer().text().isEmpty());
        l.zyklen();
        EXPECT_TRUE(l.t.puffer().text().isEmpty());
    }
    {
        // Too long to be an answer: emptied as before.
        Lauf l;
        l.kommt(SimText(u"V") + QString(AntwortHalter::HoechstensZeichen, u'x'));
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
        const QString v = SimText(u"V");
        l.kommt(QStringView(v).left(200));
        l.zyklen();
        l.kommt(QStringView(v).mid(200));
        EXPECT_EQ(l.t.puffer().text(), v);
    }
}
