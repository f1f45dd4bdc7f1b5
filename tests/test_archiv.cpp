// Archive answers in the receive buffer and the daily archive files written from them.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/betrieb.h"
#include "common/ansi.h"
#include "kern/archivscan.h"
#include "kern/simulation.h"
#include "kern/tagesdateischreiber.h"
#include "kern/werte.h"
#include "kern/zyklusscan.h"
#include "tests/einfachescans.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

QString zeile(const QString& id, const QString& wert, const QString& stempel = QStringLiteral("02.07.11;09:25:41"))
{
    return stempel + u';' + id + u';' + wert + QStringLiteral(";Text\r\n");
}

QString schluessel(int i) { return QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0')); }

/// An archive answer for `datum` with the keys 1 to `bis`, each value telling the date and key.
QString antwort(const QString& datum, int bis = 20, int ohne = 0)
{
    QString a = zeile(QStringLiteral("A000"), datum);
    for (int i = 1; i <= bis; ++i) {
        if (i != ohne)
            a += zeile(schluessel(i), datum + u'/' + QString::number(i));
    }
    return a;
}

QByteArray golden()
{
    return leseBytes(QDir(qEnvironmentVariable("WARMEX_TESTDATA")).filePath(QStringLiteral("A110631.csv")));
}

/// Each call of MakeArchiv: the name and the file content at that moment.
struct Aufruf {
    QString name;
    QByteArray inhalt;
    bool operator==(const Aufruf&) const = default;
};

std::vector<Aufruf> scanne(QStringView puffer, ArchivZeilen& a)
{
    std::vector<Aufruf> aufrufe;
    ScanArchiv(puffer, a, [&](const QString& n) { aufrufe.push_back({n, archivInhalt(a)}); });
    return aufrufe;
}

/// The same calls from the plain key-by-key scan.
std::vector<Aufruf> scanneEinfach(QStringView b, ArchivZeilen& a)
{
    std::vector<Aufruf> aufrufe;
    einfach::ScanArchiv(b, a, [&](const QString& n) { aufrufe.push_back({n, archivInhalt(a)}); });
    return aufrufe;
}

/// Every file below a folder, as relative paths.
QStringList alleDateien(const QString& wurzel)
{
    QStringList dateien;
    QDirIterator it(wurzel, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        dateien << QDir(wurzel).relativeFilePath(it.next());
    dateien.sort();
    return dateien;
}

}  // namespace

TEST(ScanArchiv, SimulierteAntwortGibtGoldeneDatei)
{
    ArchivZeilen a;
    const auto aufrufe = scanne(simAntwortText(u"A"), a);
    ASSERT_EQ(aufrufe.size(), 1u);
    EXPECT_EQ(aufrufe[0].name, "A110631");
    EXPECT_EQ(a[0], "31.06.11");
    EXPECT_EQ(a[1], "02.07.11;09:25:41;A001;0;Anzahl Schaltungen Wasserpumpe");
    EXPECT_EQ(a[14], "02.07.11;09:25:41;A014;121;[°C] Temperatur 8 Uhr Wasser");
    EXPECT_TRUE(a[15].isEmpty());
    ASSERT_EQ(golden().count("\r\n"), 14);
    EXPECT_EQ(aufrufe[0].inhalt, golden());
}

TEST(ScanArchiv, Durchgaenge)
{
    const QString eins = antwort(QStringLiteral("01.07.11"));
    const QString zwei = antwort(QStringLiteral("02.07.11"), 20, 3);
    const QString schnitt = QStringLiteral("02.07.11;09:25:41;A001;neu;Text");  // no CR LF yet
    QString viele;
    for (int t = 0; t < 70; ++t)
        viele += antwort(QStringLiteral("%1.08.11").arg(t % 28 + 1, 2, 10, QChar(u'0')), 2);

    struct Fall {
        const char* name;
        QString puffer;
        QStringList namen;  // of the MakeArchiv calls, in order
        int index;  // one element of AZeile afterwards
        QString erwartet;
    };
    const Fall faelle[] = {
        {"leerer Puffer", QString(), {}, 0, QStringLiteral("alt")},
        {"zwei Antworten der Reihe nach",
         eins + zwei,
         {QStringLiteral("A110701"), QStringLiteral("A110702")},
         4,
         QStringLiteral("02.07.11;09:25:41;A004;02.07.11/4;Text")},
        {"fehlende Zeile kommt nicht aus der ersten Antwort",
         eins + zwei,
         {QStringLiteral("A110701"), QStringLiteral("A110702")},
         3,
         QString()},
        {"Schluessel vor A000 zaehlt nicht",
         zeile(QStringLiteral("A001"), QStringLiteral("vorher")) + antwort(QStringLiteral("05.07.11"), 0),
         {QStringLiteral("A110705")},
         1,
         QString()},
        {"Schluessel in den ersten 18 Zeichen",
         QStringLiteral("A000;03.07.11;abcA001;x\r\n"),
         {QStringLiteral("A110703")},
         1,
         QString()},
        {"Schluessel ab Zeichen 19",
         QStringLiteral("A000;03.07.11;abcdA001;x\r\n"),
         {QStringLiteral("A110703")},
         1,
         QStringLiteral("A000;03.07.11;abcdA001;x")},
        {"Zeilenende direkt am Pufferende",
         antwort(QStringLiteral("08.07.11"), 0) + QStringLiteral("02.07.11;09:25:41;A001;\r\n"),
         {QStringLiteral("A110708")},
         1,
         QStringLiteral("02.07.11;09:25:41;A001;")},
        {"Zeile ohne Ende fehlt noch",
         antwort(QStringLiteral("04.07.11"), 0) + schnitt,
         {QStringLiteral("A110704")},
         1,
         QString()},
        {"leeres Datum schreibt nichts",
         zeile(QStringLiteral("A000"), QString()) + zeile(QStringLiteral("A001"), QStringLiteral("1")),
         {},
         0,
         QString()},
        {"offenes A000 schreibt nichts",
         QStringLiteral("02.07.11;09:25:41;A000;06.07.11"),
         {},
         0,
         QStringLiteral("alt")},
        {"unmoegliches Datum",
         antwort(QStringLiteral("99.99.99"), 1),
         {QStringLiteral("A999999")},
         1,
         QStringLiteral("02.07.11;09:25:41;A001;99.99.99/1;Text")},
        {"kurzes Datum", antwort(QStringLiteral("1.2.3"), 1), {QStringLiteral("A.31.")}, 0, QStringLiteral("1.2.3")},
        {"A021 unbekannt",
         antwort(QStringLiteral("07.07.11"), 0) + zeile(QStringLiteral("A021"), QStringLiteral("x")),
         {QStringLiteral("A110707")},
         20,
         QString()},
    };
    for (const Fall& f : faelle) {
        ArchivZeilen a;
        a.fill(QStringLiteral("alt"));
        QStringList namen;
        for (const Aufruf& r : scanne(f.puffer, a))
            namen << r.name;
        EXPECT_EQ(namen, f.namen) << f.name;
        EXPECT_EQ(a[f.index], f.erwartet) << f.name;
        EXPECT_EQ(a[21], "alt") << f.name;
    }

    // At most 62 answers per cycle, each one its own file.
    ArchivZeilen a;
    const auto aufrufe = scanne(viele, a);
    ASSERT_EQ(aufrufe.size(), 62u);
    EXPECT_EQ(aufrufe[0].name, "A110801");
    EXPECT_EQ(aufrufe[61].name, "A110806");  // the 62nd answer, day 61 % 28 + 1
    EXPECT_EQ(a[1], "02.07.11;09:25:41;A001;06.08.11/1;Text");
}

TEST(ScanArchiv, JedeDateiNurMitDenZeilenIhrerAntwort)
{
    // A short answer before a full one, and an answer cut after A005 after a complete one of the
    // day before: no file takes a line of another answer.
    const QString kurz = antwort(QStringLiteral("01.01.24"), 2);
    const QString voll = antwort(QStringLiteral("02.01.24"));
    ArchivZeilen a;
    auto aufrufe = scanne(kurz + voll, a);
    ASSERT_EQ(aufrufe.size(), 2u);
    EXPECT_EQ(aufrufe[0].inhalt.count("\r\n"), 2);
    EXPECT_FALSE(aufrufe[0].inhalt.contains("02.01.24/"));
    EXPECT_EQ(aufrufe[1].inhalt.count("\r\n"), 20);

    const QString geschnitten = antwort(QStringLiteral("03.01.24")).left(voll.indexOf(u"A006") - 18);
    aufrufe = scanne(geschnitten, a);
    ASSERT_EQ(aufrufe.size(), 1u);
    EXPECT_EQ(aufrufe[0].name, "A240103");
    EXPECT_EQ(aufrufe[0].inhalt.count("\r\n"), 5);
    EXPECT_EQ(aufrufe[0].inhalt.count("03.01.24/"), 5);
}

TEST(ScanArchiv, GleichwertigMitEinfacherSuche)
{
    // The one-pass scan against the key-by-key search, on text built from pieces that trip the
    // pass rules: answers with keys missing, keys without line ends or before any A000, A000
    // repeated within five characters, more answers than passes (the long buffers).
    const QStringList stuecke = {
        antwort(QStringLiteral("10.09.11")),
        antwort(QStringLiteral("11.09.11"), 14),
        antwort(QStringLiteral("12.09.11"), 20, 7),
        zeile(QStringLiteral("A015"), QStringLiteral("spaet")),
        QStringLiteral("A000A000;13.09.11;"),
        QStringLiteral("A003;ohne Ende"),
        QStringLiteral("\r\n"),
        QStringLiteral("\r"),
        QStringLiteral(";"),
        QStringLiteral("A02"),
        QStringLiteral("xA0"),
        QStringLiteral("20;"),
        QStringLiteral("A009;neun;"),
        QStringLiteral("A005\r\n"),  // its line end starts right behind the key
        zeile(QStringLiteral("A000"), QString()),  // ends the scan; kept out of the long buffers
    };
    QString alleWerte;
    for (const char16_t familie : {u'P', u'V'})
        for (int i = 1; i <= 20; ++i)
            alleWerte += zeile(familie + QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')), QString::number(i));
    QRandomGenerator zufall(4711);
    for (int runde = 0; runde < 330; ++runde) {
        QString puffer;
        const bool lang = runde >= 300;
        const int teile = lang ? zufall.bounded(150, 300) : zufall.bounded(1, 12);
        for (int k = 0; k < teile; ++k)
            puffer += stuecke[zufall.bounded(int(stuecke.size()) - (lang ? 1 : 0))];
        ArchivZeilen schnell, einfach;
        schnell[0] = einfach[0] = QStringLiteral("vorher");
        ASSERT_EQ(scanne(puffer, schnell), scanneEinfach(puffer, einfach)) << runde;
        ASSERT_EQ(schnell, einfach) << runde;

        // The key finder behind all scans, across its blocks and batches.
        const auto erste = ersteSchluessel(puffer, u'A');
        for (int i = 1; i <= 20; ++i)
            ASSERT_EQ(erste[i], puffer.indexOf(schluessel(i))) << runde << ' ' << i;

        // The cycle's scans in one pass give what the three scans give one after the other, also
        // when both value families are complete before the archive keys.
        for (const QString& zyklus : {puffer + simAntwortText(u"V") + simAntwortText(u"P"), alleWerte + puffer}) {
            WerteTabelle p1, v1, p2, v2;
            ArchivZeilen a1, a2;
            const qsizetype v001 = ScanWerte(zyklus, u'V', v1);
            ScanWerte(zyklus, u'P', p1);
            const auto aufrufe = scanne(zyklus, a1);
            std::vector<Aufruf> zusammen;
            EXPECT_EQ(scanZyklus(zyklus, p2, v2, a2,
                                 [&](const QString& n) {
                                     zusammen.push_back({n, archivInhalt(a2)});
                                 })
                          .v001,
                      v001);
            ASSERT_EQ(zusammen, aufrufe) << runde;
            ASSERT_EQ(std::tie(p1, v1, a1), std::tie(p2, v2, a2)) << runde;
        }
    }
}

TEST(ScanZyklus, UeberDieNahtWieAmStueck)
{
    // While the receive buffer window is shown the cycle reads the buffer in two pieces, around
    // the place last typed at. Whatever stands across that seam (a key, a value and its ";", a
    // CR LF, an answer's date, an A000 that ends the answer before it) is found as in the text in
    // one piece, at every seam position.
    const QString puffer = QStringLiteral("A0V0P001;x") + simAntwortText(u"V")
                           + antwort(QStringLiteral("10.09.11"), 20, 7) + QStringLiteral("A003;ohne Ende\r")
                           + simAntwortText(u"P") + antwort(QStringLiteral("11.09.11"))
                           + QStringLiteral("A000A000;12.09.11;\r\nA00");
    struct Ergebnis {
        qsizetype p001, v001;
        WerteTabelle p, v;
        ArchivZeilen a;
        std::vector<Aufruf> aufrufe;
        bool operator==(const Ergebnis&) const = default;
    };
    auto scanneZyklus = [](const Textteile& text) {
        Ergebnis e;
        const ZyklusFunde f = scanZyklus(text, e.p, e.v, e.a, [&](const QString& n) {
            e.aufrufe.push_back({n, archivInhalt(e.a)});
        });
        e.p001 = f.p001;
        e.v001 = f.v001;
        return e;
    };
    const Ergebnis ganz = scanneZyklus(puffer);
    ASSERT_EQ(ganz.aufrufe.size(), 3u);
    ASSERT_EQ(ganz.v[2], "-264");
    for (qsizetype naht = 0; naht <= puffer.size(); ++naht)
        ASSERT_TRUE(scanneZyklus(Textteile(QStringView(puffer).first(naht), QStringView(puffer).sliced(naht))) == ganz)
            << naht;
}

TEST(Tagesdateischreiber, Dateiinhalt)
{
    ArchivZeilen a;
    EXPECT_EQ(archivInhalt(a), QByteArray());
    a[2] = QStringLiteral("zwei");
    a[4] = QStringLiteral("vier °");
    a[20] = QStringLiteral("zwanzig");
    a[21] = QStringLiteral("nie");
    a[0] = QStringLiteral("31.06.11");
    EXPECT_EQ(archivInhalt(a), QByteArray("zwei\r\nvier \xB0\r\nzwanzig\r\n"));
}

TEST(Tagesdateischreiber, ErsetztGanzUndNurBeiAenderung)
{
    TestProgramm t;
    Tagesdateischreiber archiv(t.archiv());
    const QString pfad = QDir(t.archiv()).filePath(QStringLiteral("A110631.csv"));
    schreibeBytes(pfad, "01.01.11;00:00:00;A001;alt;laenger als die neue Datei\r\nRest\r\n");

    ArchivZeilen a;
    ScanArchiv(simAntwortText(u"A"), a, [](const QString&) {});
    EXPECT_TRUE(archiv.schreibe(QStringLiteral("A110631"), a));
    EXPECT_EQ(leseBytes(pfad), golden());

    // The same bytes again (the answer stays in the buffer): the file is left as it is.
    const QDateTime frueher = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(frueher, QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(archiv.schreibe(QStringLiteral("A110631"), a));
    EXPECT_EQ(QFileInfo(pfad).lastModified(), frueher);
    EXPECT_EQ(leseBytes(pfad), golden());

    // A changed answer replaces the file, one copy of each line.
    a[3] = QStringLiteral("02.07.11;09:25:41;A003;43;[min] Time Wasserpumpe");
    a[15] = QStringLiteral("02.07.11;09:25:41;A015;60;Vorlauf");
    EXPECT_TRUE(archiv.schreibe(QStringLiteral("A110631"), a));
    const QByteArray neu = leseBytes(pfad);
    EXPECT_EQ(neu, archivInhalt(a));
    EXPECT_TRUE(neu.contains(";A003;43;"));
    EXPECT_EQ(neu.count(";A002;"), 1);
    EXPECT_TRUE(neu.endsWith("A015;60;Vorlauf\r\n"));

    // An answer that lacks records of the day on disk adds to it and never takes away: one
    // without A003 but with a new A004 brings its A004 and leaves A003; one cut after its A000
    // changes nothing.
    a[3].clear();
    a[4] = QStringLiteral("02.07.11;09:25:41;A004;35;[min] Time Brenner");
    EXPECT_TRUE(archiv.schreibe(QStringLiteral("A110631"), a));
    const QByteArray vereint = leseBytes(pfad);
    EXPECT_TRUE(vereint.contains(";A003;43;") && vereint.contains(";A004;35;")) << vereint.constData();
    EXPECT_EQ(vereint.count("\r\n"), 15);
    EXPECT_EQ(archiv.schreibeTag(QStringLiteral("A110631"), ArchivZeilen()).ergebnis,
              Tagesdateischreiber::Ergebnis::Unveraendert);
    EXPECT_EQ(leseBytes(pfad), vereint);
    EXPECT_EQ(alleDateien(t.archiv()), QStringList{QStringLiteral("A110631.csv")}) << "no temporary file left";
}

// The daily writer's table: the day on disk (whole, half, unreadable, too large, missing) and the
// answer for it (whole, the first half, the other half, whole with new values). A day is the
// union of what came, a file that cannot be read is never replaced, and the day counts as whole
// only with every record of the folder's days.
TEST(Tagesdateischreiber, TagIstDieVereinigungDesGekommenen)
{
    const auto antwort = [](int von, int bis, const QString& wert) {
        ArchivZeilen a;
        a[0] = QStringLiteral("03.01.27");
        for (int i = von; i <= bis; ++i)
            a[i] = QStringLiteral("04.01.27;00:15:00;%1;%2;Text").arg(schluessel(i), wert);
        return a;
    };
    enum class Platte { Ganz, Haelfte, Lesefehler, ZuGross, Fehlt };
    struct Fall {
        const char* name;
        Platte platte;
        ArchivZeilen antwort;
        Tagesdateischreiber::Ergebnis ergebnis;
        int zeilen;  // on disk after; -1: as it was
        const char* fehlt;
        const char* hinzu = "";
    };
    using E = Tagesdateischreiber::Ergebnis;
    const Fall faelle[] = {
        {"missing, whole", Platte::Fehlt, antwort(1, 17, u"n"_s), E::Geschrieben, 17, ""},
        {"missing, first half", Platte::Fehlt, antwort(1, 8, u"n"_s), E::Geschrieben, 8, "A009\u2013A017"},
        {"whole, first half", Platte::Ganz, antwort(1, 8, u"a"_s), E::Unveraendert, -1, ""},
        {"whole, other half", Platte::Ganz, antwort(9, 17, u"a"_s), E::Unveraendert, -1, ""},
        {"whole, new values", Platte::Ganz, antwort(1, 17, u"n"_s), E::Geschrieben, 17, ""},
        {"half, other half", Platte::Haelfte, antwort(9, 17, u"n"_s), E::Geschrieben, 17, "", "A009\u2013A017"},
        {"half, first half", Platte::Haelfte, antwort(1, 8, u"a"_s), E::Unveraendert, -1, "A009\u2013A017"},
        {"half, whole", Platte::Haelfte, antwort(1, 17, u"n"_s), E::Geschrieben, 17, "", "A009\u2013A017"},
        {"unreadable, whole", Platte::Lesefehler, antwort(1, 17, u"n"_s), E::Abgelehnt, -1, "A001\u2013A017"},
        {"too large, whole", Platte::ZuGross, antwort(1, 17, u"n"_s), E::Abgelehnt, -1, "A001\u2013A017"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        TestProgramm t;
        Tagesdateischreiber archiv(t.archiv());
        // Another day, whole, tells what a day holds.
        ArchivZeilen nachbar = antwort(1, 17, u"x"_s);
        schreibeBytes(QDir(t.archiv()).filePath(u"A270102.csv"_s), archivInhalt(nachbar));
        const QString pfad = QDir(t.archiv()).filePath(u"A270103.csv"_s);
        if (f.platte == Platte::Ganz || f.platte == Platte::Lesefehler)
            schreibeBytes(pfad, archivInhalt(antwort(1, 17, u"a"_s)));
        else if (f.platte == Platte::Haelfte)
            schreibeBytes(pfad, archivInhalt(antwort(1, 8, u"a"_s)));
        else if (f.platte == Platte::ZuGross)
            schreibeBytes(pfad, QByteArray(GroessteTagesdatei + 1, 'x'));
        if (f.platte == Platte::Lesefehler) {
            archiv.setzeLeser([pfad](const QString& p, QByteArray& bytes) {
                return p == pfad ? Dateiergebnis::Fehler
                                 : leseDatei(p, GroessteTagesdatei, Uebergroesse::Ablehnen, bytes);
            });
        }
        const QByteArray vorher = leseBytes(pfad);
        const Tagesdateischreiber::Bericht b = archiv.schreibeTag(u"A270103"_s, f.antwort);
        EXPECT_EQ(b.ergebnis, f.ergebnis);
        const QByteArray nachher = leseBytes(pfad);
        if (f.zeilen < 0) {
            EXPECT_EQ(nachher, vorher);
        } else {
            EXPECT_EQ(nachher.count("\r\n"), f.zeilen);
            // Each record's line is the newer answer's where it brought one, else the file's.
            for (int i = 1; i <= 17; ++i) {
                if (!f.antwort[i].isEmpty()) {
                    EXPECT_TRUE(nachher.contains(zuAnsi(f.antwort[i] + u"\r\n"_s))) << i;
                }
            }
        }
        EXPECT_EQ(saetzeText(b.fehlt), QString::fromUtf8(f.fehlt));
        EXPECT_EQ(saetzeText(b.hinzu), QString::fromUtf8(f.hinzu));
    }
}

TEST(Tagesdateischreiber, NeuerTagGegenDenVortag)
{
    // A day written anew is told against the newest day before it: a cut answer shows what it
    // lacks, and is written all the same, as the only one of its day so far.
    TestProgramm t;
    Tagesdateischreiber archiv(t.archiv());
    ArchivZeilen a;
    ScanArchiv(simAntwortText(u"A"), a, [](const QString&) {});
    schreibeBytes(QDir(t.archiv()).filePath(QStringLiteral("A110630.csv")), archivInhalt(a));
    schreibeBytes(QDir(t.archiv()).filePath(QStringLiteral("A110702.csv")), "02.07.11;09:25:41;A001;0;x\r\n");
    ArchivZeilen geschnitten = a;
    for (int i = 9; i <= 20; ++i)
        geschnitten[i].clear();
    Tagesdateischreiber::Bericht b = archiv.schreibeTag(QStringLiteral("A110631"), geschnitten);
    EXPECT_EQ(b.ergebnis, Tagesdateischreiber::Ergebnis::Geschrieben);
    EXPECT_EQ(saetzeText(b.fehlt), QStringLiteral("A009\u2013A014"));
    // The whole answer then replaces it; a later day is no measure.
    b = archiv.schreibeTag(QStringLiteral("A110631"), a);
    EXPECT_EQ(b.ergebnis, Tagesdateischreiber::Ergebnis::Geschrieben);
    EXPECT_TRUE(b.fehlt.isEmpty());
    EXPECT_EQ(leseBytes(QDir(t.archiv()).filePath(QStringLiteral("A110631.csv"))), golden());
}

// The lines A018 to A020, the highest an archive answer may hold, are records of the day like
// the others: they stand in its file, an answer for the day that lacks one of them does not
// replace it, and a whole answer with new values does.
TEST(Tagesdateischreiber, SaetzeBisA020BleibenImTag)
{
    TestProgramm t;
    Tagesdateischreiber archiv(t.archiv());
    const QString pfad = QDir(t.archiv()).filePath(QStringLiteral("A110701.csv"));
    const auto antwortMit = [](const QString& wert) {
        ArchivZeilen a;
        a[0] = QStringLiteral("01.07.11");
        for (int i = 1; i <= 20; ++i)
            a[i] = QStringLiteral("02.07.11;09:25:41;%1;%2;Text").arg(schluessel(i), wert);
        return a;
    };
    const ArchivZeilen ganz = antwortMit(QStringLiteral("1"));
    ASSERT_EQ(archiv.schreibeTag(QStringLiteral("A110701"), ganz).ergebnis, Tagesdateischreiber::Ergebnis::Geschrieben);
    const QByteArray tag = leseBytes(pfad);
    EXPECT_EQ(tag.count("\r\n"), 20);
    EXPECT_TRUE(tag.endsWith("02.07.11;09:25:41;A018;1;Text\r\n02.07.11;09:25:41;A019;1;Text\r\n"
                             "02.07.11;09:25:41;A020;1;Text\r\n"));

    for (int ohne = 18; ohne <= 20; ++ohne) {
        SCOPED_TRACE(ohne);
        ArchivZeilen kuerzer = antwortMit(QStringLiteral("2"));
        kuerzer[ohne].clear();
        const ArchivZeilen vorher = archivZeilenAus(leseBytes(pfad));
        archiv.schreibeTag(QStringLiteral("A110701"), kuerzer);
        const ArchivZeilen jetzt = archivZeilenAus(leseBytes(pfad));
        EXPECT_EQ(archivSaetze(jetzt).size(), 20) << "the day keeps " << schluessel(ohne).toStdString();
        EXPECT_EQ(jetzt[ohne], vorher[ohne]);
    }

    const ArchivZeilen neu = antwortMit(QStringLiteral("3"));
    EXPECT_EQ(archiv.schreibeTag(QStringLiteral("A110701"), neu).ergebnis, Tagesdateischreiber::Ergebnis::Geschrieben);
    EXPECT_EQ(leseBytes(pfad), archivInhalt(neu));
    // The next day is told against this one, A020 and all.
    ArchivZeilen folgetag = neu;
    folgetag[0] = QStringLiteral("02.07.11");
    folgetag[20].clear();
    const Tagesdateischreiber::Bericht b = archiv.schreibeTag(QStringLiteral("A110702"), folgetag);
    EXPECT_EQ(b.ergebnis, Tagesdateischreiber::Ergebnis::Geschrieben);
    EXPECT_EQ(saetzeText(b.fehlt), QStringLiteral("A020"));
}

TEST(Tagesdateischreiber, SchreibgeschuetzterOrdnerLaesstAlteDatei)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the disk fault test mounts a read-only file system";
    TestProgramm t;
    const QString pfad = QDir(t.archiv()).filePath(QStringLiteral("A110631.csv"));
    schreibeBytes(pfad, "alt\r\n");
    ASSERT_TRUE(QFile::setPermissions(t.archiv(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ArchivZeilen a;
    a[1] = QStringLiteral("neu");
    EXPECT_FALSE(Tagesdateischreiber(t.archiv()).schreibe(QStringLiteral("A110631"), a));
    QFile::setPermissions(t.archiv(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(leseBytes(pfad), "alt\r\n");
    EXPECT_EQ(alleDateien(t.archiv()), QStringList{QStringLiteral("A110631.csv")});
}

TEST(Tagesdateischreiber, VerknuepfungenUndFallenImOrdner)
{
    TestProgramm t;
    QTemporaryDir aussen;
    const QString opfer = aussen.filePath(QStringLiteral("opfer"));
    schreibeBytes(opfer, "fremd");
    Tagesdateischreiber archiv(t.archiv());
    ArchivZeilen a;
    ScanArchiv(simAntwortText(u"A"), a, [](const QString&) {});
    const auto pfad
        = [&](const char* name) { return QDir(t.archiv()).filePath(QLatin1String(name) + QStringLiteral(".csv")); };

    // Links, dangling or not, are never written through, and each is reported once.
    ASSERT_TRUE(QFile::link(opfer, pfad("A110601")));
    ASSERT_TRUE(QFile::link(aussen.filePath(QStringLiteral("neu")), pfad("A110602")));
    // A pipe or a device in the place of the day's file must not stop the cycle: the comparison
    // with the old content opens neither, and a huge file is not read whole.
    const std::vector<Lesefalle>& fallen = Lesefallen();
    const char* fallenNamen[] = {"A110603", "A110604", "A110605"};
    for (std::size_t i = 0; i < fallen.size(); ++i)
        ASSERT_TRUE(fallen[i].lege(pfad(fallenNamen[i]))) << fallen[i].name;

    // An answer without lines has the size of the pipe, 0: still the pipe is not opened.
    bool leer = true;
    EXPECT_LT(
        ohneHaengen("pipe, empty answer", [&] { leer = archiv.schreibe(QStringLiteral("A110603"), ArchivZeilen()); }),
        SpeicherGrenze);
    EXPECT_FALSE(leer);

    Fehlerausgabe fehler;
    for (int mal = 0; mal < 2; ++mal) {
        for (const char* name : {"A110601", "A110602", "A110603", "A110604"}) {
            bool geschrieben = true;
            EXPECT_LT(ohneHaengen(name, [&] { geschrieben = archiv.schreibe(QLatin1String(name), a); }),
                      SpeicherGrenze);
            EXPECT_FALSE(geschrieben) << name;
        }
    }
    const QByteArray meldungen = fehler.text();
    EXPECT_EQ(meldungen.count("warmex: "), 3) << "once per link:\n" << meldungen.constData();
    for (const char* name : {"A110601", "A110602", "A110604"})
        EXPECT_TRUE(meldungen.contains(name)) << name;
    EXPECT_EQ(leseBytes(opfer), "fremd");
    EXPECT_EQ(alleDateien(aussen.path()), QStringList{QStringLiteral("opfer")}) << "nothing created outside";
    EXPECT_TRUE(QFileInfo(pfad("A110602")).isSymLink());
    EXPECT_FALSE(QFileInfo(pfad("A110603")).isFile()) << "the pipe stays";

    // The sparse file is too large to be read as a day: it may be one, so it is not replaced
    // unread, and why is told.
    Tagesdateischreiber::Bericht b;
    EXPECT_LT(ohneHaengen("sparse", [&] { b = archiv.schreibeTag(QStringLiteral("A110605"), a); }), SpeicherGrenze);
    EXPECT_EQ(b.ergebnis, Tagesdateischreiber::Ergebnis::Abgelehnt);
    EXPECT_EQ(b.grund, "the file of its day is too large to be read");
    EXPECT_GT(QFileInfo(pfad("A110605")).size(), GroessteTagesdatei);
}

TEST(Tagesdateischreiber, GefaehrlicheNamenSchreibenNichts)
{
    TestProgramm t;
    Tagesdateischreiber archiv(t.archiv());
    ArchivZeilen a;
    a[1] = QStringLiteral("Zeile");
    const QString nul = QStringLiteral("A11") + QChar(u'\0') + QStringLiteral("631");
    const QString faelle[] = {
        QStringLiteral("A/../x"),
        QStringLiteral("A..0631"),
        QStringLiteral("A11..31"),
        QStringLiteral("A\\x"),
        QStringLiteral("A11/631"),
        QStringLiteral("A11:631"),
        QStringLiteral("Ac:\\x"),
        QStringLiteral("A11\t631"),
        QStringLiteral("A11\r631"),
        QStringLiteral("A11\x7f"
                       "631"),
        nul,
        QStringLiteral("A11*631"),
        QStringLiteral("A11") + QChar(0x81) + QStringLiteral("31"),
        QStringLiteral("A11") + QChar(0x9D) + QStringLiteral("31"),
        QStringLiteral("A11?631"),
        QStringLiteral("A11\"631"),
        QStringLiteral("A11<631"),
        QStringLiteral("A11>631"),
        QStringLiteral("A11|631"),
        QStringLiteral("AUX"),
        QStringLiteral("aux"),
        QStringLiteral("AUX.1"),
        QStringLiteral("AUX ."),
    };
    Fehlerausgabe fehler;
    for (const QString& name : faelle) {
        EXPECT_FALSE(istSichererArchivname(name)) << name.toStdString();
        EXPECT_FALSE(archiv.schreibe(name, a)) << name.toStdString();
        EXPECT_FALSE(archiv.schreibe(name, a)) << name.toStdString();
    }
    const QByteArray meldungen = fehler.text();
    EXPECT_EQ(meldungen.count('\n'), qsizetype(std::size(faelle))) << "once per name:\n" << meldungen.constData();
    EXPECT_EQ(alleDateien(t.wurzel.path()), QStringList());

    // Ordinary names, impossible dates among them, are written as they stand.
    for (const QString& name :
         {QStringLiteral("A110631"), QStringLiteral("A999999"), QStringLiteral("A.31."), QStringLiteral("A1 . 1"),
          QStringLiteral("AUXILI"), QStringLiteral("A11\u20AC\u00B031")}) {
        EXPECT_TRUE(istSichererArchivname(name)) << name.toStdString();
        EXPECT_TRUE(archiv.schreibe(name, a)) << name.toStdString();
        EXPECT_EQ(leseBytes(QDir(t.archiv()).filePath(name + QStringLiteral(".csv"))), "Zeile\r\n")
            << name.toStdString();
    }
}

TEST(Tagesdateischreiber, ZyklusDesLaufenden)
{
    TestProgramm t;
    t.z().SimModus = 1;
    Betrieb& betrieb = t.betrieb();
    betrieb.oeffneLeitung();
    const QString datei = QDir(t.archiv()).filePath(QStringLiteral("A110631.csv"));

    SimAntwort(t.puffer(), u"A");
    (void)betrieb.schritt(false);
    EXPECT_EQ(leseBytes(datei), golden());
    EXPECT_EQ(t.z().AZeile[0], "31.06.11");

    // A hostile date from the line: nothing lands anywhere under the data root, the cycle goes on.
    const QStringList vorher = alleDateien(t.wurzel.path());
    Fehlerausgabe fehler;
    t.puffer().setText(antwort(QStringLiteral("/x/../..")) + simAntwortText(u"V"));
    (void)betrieb.schritt(false);
    EXPECT_FALSE(fehler.text().isEmpty());
    // The V answer beside it is recorded in the value history, which is no archive file.
    QStringList nachher = alleDateien(t.wurzel.path());
    nachher.removeIf([](const QString& d) { return d.startsWith(u"Verlauf/"); });
    EXPECT_EQ(nachher, vorher);
    EXPECT_EQ(t.z().VWert[1], "44");
    EXPECT_TRUE(t.letzterFehler.isEmpty());
}
