// The one-second cycle on its own, without a window.
#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "kern/tagesdatei.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"
#include "link/empfangslog.h"
#include "link/msscom.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

TEST(Zyklus, AnlaufAnfrageEinmal)
{
    TestProgramm t;
    t.z().SimModus = 1;
    Zyklus zyklus(t.k());
    EXPECT_EQ(t.puffer().text(), "") << "nothing requested before the first cycle";
    zyklus.schritt(false);
    EXPECT_EQ(t.z().PWert[0], "Anlauf IO");
    EXPECT_EQ(t.puffer().text(), simAntwortText(u"P"));
    zyklus.schritt(false);
    EXPECT_EQ(t.z().PWert[1], "7:0:00");
    EXPECT_TRUE(t.puffer().text().isEmpty()) << "the simulated answer is complete and goes";
    zyklus.schritt(false);
    EXPECT_TRUE(t.puffer().text().isEmpty()) << "only the first cycle requests P";
}

TEST(Zyklus, EmpfangsanzeigeUndMinutenschritt)
{
    TestProgramm t;
    Zyklus zyklus(t.k());
    t.z().EmpfangsZaehler = 1;  // text has just arrived
    t.z().BrennerEin = -1;
    for (int n = 1; n <= 60; ++n) {
        const ZyklusErgebnis e = zyklus.schritt(false);
        EXPECT_EQ(e.empfang, n <= 23) << n;
        EXPECT_EQ(t.z().BrennerMinuten, n == 60 ? 1 : 0) << n;
        EXPECT_EQ(zyklus.sekunden(), n % 60) << n;
    }
}

TEST(Zyklus, PufferDesOffenenFenstersBleibt)
{
    TestProgramm t;
    Zyklus zyklus(t.k());
    const QString text = QStringLiteral("frei getippt\r\n") + simAntwortText(u"V");
    t.puffer().setText(text);
    for (int n = 0; n < 3; ++n) {
        const ZyklusErgebnis e = zyklus.schritt(true);
        EXPECT_EQ(t.puffer().text(), text);
        EXPECT_EQ(e.reglerDatum, "01.07.11");
        EXPECT_EQ(e.reglerZeit, "08:04:41");
    }
    EXPECT_EQ(t.z().VWert[2], "-264");
    zyklus.schritt(false);
    EXPECT_TRUE(t.puffer().text().isEmpty());
}

namespace {

/// A P answer as the controller sends it, P001 to P011, stamped with `zeit`; P011 is `nacht`.
QString pAntwort(const char* zeit, int nacht)
{
    QString text;
    for (int i = 1; i <= 11; ++i)
        text += QStringLiteral("01.02.26;%1;P%2;%3;Parameter\r\n")
                    .arg(QLatin1String(zeit), QString::number(i).rightJustified(3, u'0'),
                         QString::number(i == 11 ? nacht : i));
    return text;
}

/// A V answer, V001 to V017, stamped with `zeit`; V016 (the heating step) is `schritt`.
QString vAntwort(const char* zeit, const char* schritt)
{
    QString text;
    for (int i = 1; i <= 17; ++i)
        text += QStringLiteral("01.02.26;%1;V%2;%3;Variable\r\n")
                    .arg(QLatin1String(zeit), QString::number(i).rightJustified(3, u'0'),
                         i == 16 ? QLatin1String(schritt) : QString::number(i));
    return text;
}

}  // namespace

// A new P answer is reported once, and only when it has come up to P011: a listener then finds
// the new answer's values in PWert, not the first half's mixed with the previous answer's.
TEST(Zyklus, NeuePAntwortEinmalUndGanz)
{
    for (bool fensterSichtbar : {false, true}) {
        SCOPED_TRACE(fensterSichtbar);
        TestProgramm t;
        t.z().PWert[0] = QStringLiteral("Anlauf IO");  // no start-up request in the buffer
        Zyklus zyklus(t.k());
        QStringList gemeldet;
        QObject::connect(&zyklus, &Zyklus::neuePAntwort, [&] { gemeldet << t.z().PWert[11]; });

        t.puffer().setText(pAntwort("08:00:00", 18));
        zyklus.schritt(fensterSichtbar);
        zyklus.schritt(fensterSichtbar);
        EXPECT_EQ(gemeldet, QStringList{QStringLiteral("18")}) << "the answer staying in the buffer counts once";

        // The same answer again is the same reading.
        t.puffer().setText(pAntwort("08:00:00", 18));
        zyklus.schritt(fensterSichtbar);
        EXPECT_EQ(gemeldet.size(), 1);

        // A newer one arriving in two parts around a cycle.
        const QString neu = pAntwort("08:05:00", 16);
        const qsizetype haelfte = neu.indexOf(u"P007");
        t.puffer().leeren();
        t.puffer().empfangen(QStringView(neu).left(haelfte));
        zyklus.schritt(fensterSichtbar);
        EXPECT_EQ(gemeldet.size(), 1) << "not before P011 has come";
        t.puffer().empfangen(QStringView(neu).mid(haelfte));
        zyklus.schritt(fensterSichtbar);
        zyklus.schritt(fensterSichtbar);
        EXPECT_EQ(gemeldet, (QStringList{QStringLiteral("18"), QStringLiteral("16")}));
    }
}

// A V answer is reported once it has come up to the line end of V017, a P answer up to that of
// P011, wherever the line cut it: before, a listener would find the previous answer's value in
// the table, and the answer, once counted, is not reported again.
TEST(Zyklus, NeueAntwortErstMitDemWertDesLetztenSatzes)
{
    struct Familie {
        const char16_t* letzter;
        std::function<QString(const char* zeit, int wert)> antwort;
        int nr;  // of the last record
    };
    const Familie familien[] = {
        {u"V017",
         [](const char* zeit, int w) {
             return vAntwort(zeit, "0").replace(QStringLiteral(";V017;17;"), QStringLiteral(";V017;%1;").arg(w));
         },
         17},
        {u"P011", pAntwort, 11},
    };
    for (const Familie& f : familien) {
        const QString neu = f.antwort("08:00:02", 12);
        const qsizetype letzter = neu.indexOf(f.letzter);
        // Where the first part ends: in the line before, in the key, after it, inside the value,
        // after it.
        const qsizetype schnitte[]
            = {letzter - 10, letzter + 3, letzter + 4, letzter + 5, letzter + 6, letzter + 7, letzter + 8};
        for (bool fensterSichtbar : {false, true}) {
            for (const qsizetype schnitt : schnitte) {
                SCOPED_TRACE(testing::Message() << fensterSichtbar << " " << neu.mid(schnitt - 6, 6).toStdString());
                TestProgramm t;
                t.z().PWert[0] = QStringLiteral("Anlauf IO");
                Zyklus zyklus(t.k());
                QStringList gemeldet;
                const auto merke = [&] { gemeldet << (f.nr == 17 ? t.z().VWert : t.z().PWert)[f.nr]; };
                QObject::connect(&zyklus, &Zyklus::neueVAntwort, merke);
                QObject::connect(&zyklus, &Zyklus::neuePAntwort, merke);

                t.puffer().setText(f.antwort("08:00:00", 7));
                zyklus.schritt(fensterSichtbar);
                ASSERT_EQ(gemeldet, QStringList{QStringLiteral("7")});

                t.puffer().leeren();
                t.puffer().empfangen(QStringView(neu).left(schnitt));
                zyklus.schritt(fensterSichtbar);
                const bool ganz = schnitt > neu.indexOf(u'\n', letzter);
                EXPECT_EQ(gemeldet.size(), ganz ? 2 : 1) << "once the last value has come, and not before";
                t.puffer().empfangen(QStringView(neu).mid(schnitt));
                zyklus.schritt(fensterSichtbar);
                zyklus.schritt(fensterSichtbar);
                EXPECT_EQ(gemeldet, (QStringList{QStringLiteral("7"), QStringLiteral("12")}));
            }
        }
    }
}

// Typing in the shown receive buffer window leaves a gap in the buffer where the caret is. The
// cycle reads around it, wherever it stands: the answers' stamps and values as from the text in
// one piece, and the text is not moved for it, so the next key typed there is as cheap as the
// one before.
TEST(Zyklus, FensterMitLueckeIrgendwo)
{
    const QString text = simAntwortText(u"V") + pAntwort("08:00:00", 18);
    for (qsizetype stelle = 0; stelle < text.size(); ++stelle) {
        SCOPED_TRACE(stelle);
        TestProgramm t;
        t.z().PWert[0] = QStringLiteral("Anlauf IO");
        Zyklus zyklus(t.k());
        int vMeldungen = 0, pMeldungen = 0;
        QObject::connect(&zyklus, &Zyklus::neueVAntwort, [&] { ++vMeldungen; });
        QObject::connect(&zyklus, &Zyklus::neuePAntwort, [&] { ++pMeldungen; });
        t.puffer().setText(text);
        t.puffer().ersetzen(stelle, 0, u"x");
        t.puffer().ersetzen(stelle, 1, u"");
        const ZyklusErgebnis e = zyklus.schritt(true);
        ASSERT_EQ(t.puffer().teile().vorn.size(), stelle);
        ASSERT_EQ(e.reglerDatum, "01.07.11");
        ASSERT_EQ(e.reglerZeit, "08:04:41");
        ASSERT_EQ(t.z().VWert[2], "-264");
        ASSERT_EQ(t.z().VWert[16], "0") << "the answer's last value";
        ASSERT_EQ(t.z().PWert[11], "18");
        ASSERT_EQ(std::pair(vMeldungen, pMeldungen), std::pair(1, 1));
        ASSERT_EQ(t.puffer().text(), text);
    }
}

// Each daily file written is announced with its own name, the bytes now on disk and its day as
// read from them, also when two answers for two days come in one cycle.
TEST(Zyklus, TagesdateiMitIhremTag)
{
    TestProgramm t;
    t.z().PWert[0] = QStringLiteral("Anlauf IO");
    Zyklus zyklus(t.k());
    std::vector<Tagesdatei> gemeldet;
    QObject::connect(&zyklus, &Zyklus::tagesdateiGeschrieben, [&](const Tagesdatei& d) { gemeldet.push_back(d); });
    const auto antwort = [](const char* datum, int brenner) {
        const QString stempel = QStringLiteral("%1;23:50:00;").arg(QLatin1String(datum));
        return stempel + QStringLiteral("A000;%1;Archivname\r\n").arg(QLatin1String(datum)) + stempel
               + QStringLiteral("A004;%1;[min] Time Brenner\r\n").arg(brenner) + stempel
               + QStringLiteral("A011;-3;[°C] Temperatur 8 Uhr Aussen\r\n");
    };
    t.puffer().setText(antwort("01.02.26", 10) + antwort("02.02.26", 20));
    zyklus.schritt(false);
    ASSERT_EQ(gemeldet.size(), 2u);
    for (const auto& [d, datei, brenner] : {std::tuple(0, "A260201", 10), std::tuple(1, "A260202", 20)}) {
        const Tagesdatei& g = gemeldet[d];
        EXPECT_EQ(g.datei, QLatin1String(datei));
        EXPECT_EQ(g.inhalt, leseBytes(tagesdateiPfad(t.archiv(), g.datei)));
        EXPECT_EQ(g.tag.tag, QDate(2026, 2, d + 1));
        EXPECT_EQ(g.tag.brennerMinuten, brenner);
        EXPECT_EQ(g.tag.aussen.achtUhr, -3);
        EXPECT_EQ(g.tag.felder[1], "-3");
    }
    // The same answers again write nothing and announce nothing.
    t.puffer().setText(antwort("01.02.26", 10));
    zyklus.schritt(false);
    EXPECT_EQ(gemeldet.size(), 2u);
}

// A day asked for by time whose answers each bring half of it: the day is the union of both, and
// counts as kept only once its file holds every record; with only the first half ever coming, it
// is never kept and asked for again.
TEST(Zyklus, TagAusZweiHaelftenErstDannGehalten)
{
    const auto antwort = [](const char* zeit, int von, int bis) {
        const QString stempel = QStringLiteral("04.01.27;%1").arg(QLatin1String(zeit));
        QString text = stempel + QStringLiteral(";A000;03.01.27;Archivname\r\n");
        for (int i = von; i <= bis; ++i)
            text += stempel + QStringLiteral(";A%1;%2;Text\r\n").arg(i, 3, 10, QChar(u'0')).arg(i);
        return text;
    };
    for (const bool zweiteHaelfte : {true, false}) {
        SCOPED_TRACE(zweiteHaelfte);
        TestProgramm t;
        QDateTime jetzt(QDate(2027, 1, 4), QTime(0, 14, 50));
        t.uhr.stellen(jetzt);
        t.programm->umgebung().anfragezeiten.archivUm = QTime(0, 15);
        t.z().PWert[0] = QStringLiteral("Anlauf IO");
        t.z().PWert[1] = QStringLiteral("7:0:00");  // the start-up answer has come
        ASSERT_EQ(SchnittstelleInit(t.z(), t.k().com), 1);  // the requests go to the pseudo terminal
        Zyklus zyklus(t.k());
        int anfragen = 0, nachgeholt = 0;
        QObject::connect(&zyklus, &Zyklus::anfrageGesendet, [&](const QString& z, Anlass) { anfragen += z == u"A"; });
        QObject::connect(&zyklus, &Zyklus::tagNachgeholt, [&](const QString&, int versuche) { nachgeholt = versuche; });
        const auto sekunden = [&](int n) {
            for (int i = 0; i < n; ++i) {
                jetzt = jetzt.addSecs(1);
                t.uhr.stellen(jetzt);
                zyklus.schritt(false);
            }
        };
        const QString datei = QDir(t.archiv()).filePath(QStringLiteral("A270103.csv"));
        sekunden(11);
        ASSERT_GE(anfragen, 1);  // and one at start for a day not on disk
        const int erste = anfragen;
        EmpfangsLog(t.z(), t.uhr, t.puffer(), antwort("00:15:01", 1, 8));
        sekunden(3);
        EXPECT_EQ(leseBytes(datei).count("\r\n"), 8);
        sekunden(60);
        ASSERT_EQ(anfragen, erste + 1) << "asked for again";
        EmpfangsLog(t.z(), t.uhr, t.puffer(), zweiteHaelfte ? antwort("00:16:04", 9, 17) : antwort("00:16:04", 1, 8));
        sekunden(3);
        EXPECT_EQ(leseBytes(datei).count("\r\n"), zweiteHaelfte ? 17 : 8);
        EXPECT_EQ(nachgeholt, zweiteHaelfte ? 2 : 0);
        sekunden(180);
        EXPECT_EQ(anfragen, erste + (zweiteHaelfte ? 1 : 2)) << "a day never whole is asked for again";
    }
}
