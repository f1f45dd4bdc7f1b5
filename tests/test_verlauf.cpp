// The value history: rows recorded from the cycle, the append to the day's file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/betrieb.h"
#include "common/anhaengen.h"
#include "kern/empfangspuffer.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"
#include "tests/testkit.h"
#include "verlauf/verlaufsschreiber.h"

using namespace warmex;
using namespace warmex::test;

namespace {

/// The cycle with the history recorder connected, as the running program has them.
struct Aufnahme {
    // Members are built in the order they are declared. The cycle and the recorder are constructed
    // from parts of t, so t has to stay first; it is then also the last one destroyed.
    TestProgramm t;
    Zyklus zyklus{t.k()};
    Verlaufsschreiber verlauf{t.uhr, t.wurzel.filePath(QStringLiteral("Verlauf")), t.programm->umgebung().logbuch};

    Aufnahme()
    {
        t.z().PWert[0] = QStringLiteral("Anlauf IO");  // no start-up request in the buffer
        // The PC-Zeit column follows this clock, not the real one. Each test starts at 08:00:00
        // and moves the time by hand.
        t.uhr.stellen(QDateTime(QDate(2026, 2, 1), QTime(8, 0, 0)));
        // This connection is the only path from the cycle to the file here: schritt() finds a new
        // V answer, emits the signal, and nimm() appends the row.
        QObject::connect(&zyklus, &Zyklus::neueVAntwort, &verlauf, &Verlaufsschreiber::nimm);
    }
    QString datei(QDate tag = QDate(2026, 2, 1)) const { return verlaufsdatei(verlauf.ordner(), tag); }
    QList<QByteArray> zeilen(QDate tag = QDate(2026, 2, 1)) const
    {
        // Splitting at LF alone leaves the CR on each line, so the tests can tell a whole row from
        // a cut one. A file that ends in LF yields an empty last element, which is dropped so that
        // size() counts lines.
        QList<QByteArray> z = leseBytes(datei(tag)).split('\n');
        if (!z.isEmpty() && z.last().isEmpty())
            z.removeLast();
        return z;
    }
};

}  // namespace

TEST(Verlauf, EineZeileJeAntwort)
{
    for (bool fensterSichtbar : {false, true}) {
        SCOPED_TRACE(fensterSichtbar);
        Aufnahme a;
        a.t.puffer().setText(verlaufsAntwort("01.02.26", "08:00:00", 215));
        for (int n = 0; n < 3; ++n)
            a.zyklus.schritt(fensterSichtbar);
        // The same answer sent again is the same reading, not a new one.
        a.t.puffer().setText(verlaufsAntwort("01.02.26", "08:00:00", 215));
        a.zyklus.schritt(fensterSichtbar);
        a.t.uhr.stellen(QDateTime(QDate(2026, 2, 1), QTime(8, 0, 2)));
        a.t.puffer().setText(verlaufsAntwort("01.02.26", "08:00:02", 216));
        a.zyklus.schritt(fensterSichtbar);
        a.zyklus.schritt(fensterSichtbar);

        const QList<QByteArray> z = a.zeilen();
        ASSERT_EQ(z.size(), 3);
        EXPECT_EQ(z[0], "PC-Zeit;Datum;Zeit;V001;V002;V003;V004;V005;V006;V007;V008;V009;V010;V011;V012;V013;V014;"
                        "V015;V016\r");
        EXPECT_EQ(z[1], "2026-02-01T08:00:00;01.02.26;08:00:00;215;-26;3;4;5;6;7;8;9;10;11;12;13;14;15;16\r");
        EXPECT_EQ(z[2], "2026-02-01T08:00:02;01.02.26;08:00:02;216;-26;3;4;5;6;7;8;9;10;11;12;13;14;15;16\r");
    }
}

TEST(Verlauf, AntwortImEintreffenZaehltErstGanz)
{
    // The answer arrives in two parts around a cycle: the row must hold the new answer's values,
    // not the first half's mixed with the previous answer's.
    Aufnahme a;
    a.t.puffer().setText(verlaufsAntwort("01.02.26", "08:00:00", 215));
    a.zyklus.schritt(false);
    const QString neu
        = verlaufsAntwort("01.02.26", "08:00:02", 230).replace(QStringLiteral(";16;"), QStringLiteral(";61;"));
    const qsizetype haelfte = neu.indexOf(u"V009");
    a.t.puffer().einfuegen(QStringView(neu).left(haelfte));
    a.zyklus.schritt(false);
    a.t.puffer().einfuegen(QStringView(neu).mid(haelfte));
    a.zyklus.schritt(false);
    a.zyklus.schritt(false);

    const QList<QByteArray> z = a.zeilen();
    ASSERT_EQ(z.size(), 3);
    EXPECT_TRUE(z[2].startsWith("2026-02-01T08:00:00;01.02.26;08:00:02;230;")) << z[2].constData();
    EXPECT_TRUE(z[2].endsWith(";15;61\r")) << z[2].constData();
}

TEST(Verlauf, TageswechselUmMitternacht)
{
    Aufnahme a;
    a.t.uhr.stellen(QDateTime(QDate(2026, 2, 1), QTime(23, 59, 59)));
    a.t.puffer().setText(verlaufsAntwort("01.02.26", "23:59:58", 200));
    a.zyklus.schritt(false);
    a.t.uhr.stellen(QDateTime(QDate(2026, 2, 2), QTime(0, 0, 1)));
    a.t.puffer().setText(verlaufsAntwort("02.02.26", "00:00:00", 199));
    a.zyklus.schritt(false);

    const QList<QByteArray> gestern = a.zeilen(QDate(2026, 2, 1)), heute = a.zeilen(QDate(2026, 2, 2));
    ASSERT_EQ(gestern.size(), 2);
    ASSERT_EQ(heute.size(), 2);
    EXPECT_EQ(heute[0], gestern[0]) << "each day's file starts with the header";
    EXPECT_TRUE(gestern[1].startsWith("2026-02-01T23:59:59;01.02.26;23:59:58;200;"));
    EXPECT_TRUE(heute[1].startsWith("2026-02-02T00:00:01;02.02.26;00:00:00;199;"));
}

TEST(Verlauf, SteuerzeichenImWertBleibenInDerZeile)
{
    WerteTabelle VWert;
    // Each control character turns into one blank: CR LF gives two, the tab below gives one. Left
    // as they are, CR LF would break the row in two and shift every later field.
    VWert[1] = QStringLiteral("21\r\n5");
    VWert[16] = QStringLiteral("x\ty");
    const QByteArray zeile = verlaufsZeile(QDateTime(QDate(2026, 2, 1), QTime(8, 0)), "01.02.26", "08:00:00", VWert);
    // V002 to V015 were not set and stay as empty fields, so V016 keeps its column behind fifteen
    // separators.
    EXPECT_EQ(zeile, "2026-02-01T08:00:00;01.02.26;08:00:00;21  5;;;;;;;;;;;;;;;x y\r\n");
}

TEST(Anhaengen, AbgerisseneLetzteZeile)
{
    // A crash or a full disk left the last row cut short. The next row starts a line of its own,
    // and the cut one stays recognisable by its missing CR; a row that lacked only its LF is whole.
    struct Fall {
        const char* name;
        QByteArray vorher;
        QByteArray nachher;
    };
    // Both torn files get the same single LF before the new row. After "Z1;2" it makes a line
    // without CR, after "Z1" and CR it completes the line end. The header K is written only in the
    // first case, where the file is new.
    const Fall faelle[] = {
        {"neu", "", "K\r\nZ2\r\n"},
        {"ganz", "K\r\nZ1\r\n", "K\r\nZ1\r\nZ2\r\n"},
        {"mitten in der Zeile", "K\r\nZ1\r\nZ1;2", "K\r\nZ1\r\nZ1;2\nZ2\r\n"},
        {"vor dem LF", "K\r\nZ1\r", "K\r\nZ1\r\nZ2\r\n"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("t.csv"));
        // An empty vorher means that no file exists, not that there is an empty one.
        if (!f.vorher.isEmpty())
            schreibeBytes(pfad, f.vorher);
        ASSERT_EQ(haengeZeileAn(pfad, "Z2\r\n", "K\r\n"), Dateiergebnis::Ok);
        EXPECT_EQ(leseBytes(pfad), f.nachher);
    }
}

TEST(Anhaengen, NieDurchEinenLinkOderInEtwasAnderes)
{
    QTemporaryDir dir;
    const QString ziel = dir.filePath(QStringLiteral("fremd.csv"));
    schreibeBytes(ziel, "fremd\r\n");
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    // QFile::link makes a symbolic link here. The append must refuse it and leave the target's
    // bytes alone.
    ASSERT_TRUE(QFile::link(ziel, link));
    EXPECT_EQ(haengeZeileAn(link, "Z\r\n"), Dateiergebnis::Verknuepfung);
    EXPECT_EQ(leseBytes(ziel), "fremd\r\n");
    // A link whose target does not exist is refused as well; following it would create a file at
    // the place it names.
    const QString tot = dir.filePath(QStringLiteral("tot.csv"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("fehlt.csv")), tot));
    EXPECT_EQ(haengeZeileAn(tot, "Z\r\n"), Dateiergebnis::Verknuepfung);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fehlt.csv")))) << "no file made at a link's target";
    const QString rohr = dir.filePath(QStringLiteral("rohr.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(rohr).constData(), 0600), 0);
    // Opening a pipe for writing normally waits until somebody reads from it, which would stop the
    // whole program. The append has to return with KeineDatei instead.
    ohneHaengen("append to a pipe", [&] { EXPECT_EQ(haengeZeileAn(rohr, "Z\r\n"), Dateiergebnis::KeineDatei); });
    EXPECT_EQ(haengeZeileAn(dir.path(), "Z\r\n"), Dateiergebnis::KeineDatei);
    // A missing folder is reported, not created; making it is left to the caller.
    EXPECT_EQ(haengeZeileAn(dir.filePath(QStringLiteral("fehlt/t.csv")), "Z\r\n"), Dateiergebnis::Fehlt);
    // A hard link: the same file under a second name, which may stand outside the folder.
    QTemporaryDir aussen;
    const QString zweit = aussen.filePath(QStringLiteral("zweit.csv"));
    schreibeBytes(zweit, "fremd\r\n");
    const QString hart = dir.filePath(QStringLiteral("hart.csv"));
    // This needs link() itself, since QFile::link would make a symbolic one. Hard links work only
    // within one file system, and both folders lie in the system's temporary directory.
    ASSERT_EQ(::link(QFile::encodeName(zweit).constData(), QFile::encodeName(hart).constData()), 0);
    // A header is passed too: neither it nor the row may reach the file through its second name.
    EXPECT_EQ(haengeZeileAn(hart, "Z\r\n", "K\r\n"), Dateiergebnis::HarterLink);
    EXPECT_EQ(leseBytes(zweit), "fremd\r\n");
}

TEST(Verlauf, LinkStattTagesdateiEinmalGemeldet)
{
    Aufnahme a;
    ASSERT_TRUE(QDir().mkpath(a.verlauf.ordner()));
    const QString fremd = a.t.wurzel.filePath(QStringLiteral("fremd.txt"));
    schreibeBytes(fremd, "fremd");
    ASSERT_TRUE(QFile::link(fremd, a.datei()));
    Fehlerausgabe fehler;
    for (int n = 0; n < 3; ++n) {
        a.t.puffer().setText(verlaufsAntwort("01.02.26", qPrintable(QStringLiteral("08:00:0%1").arg(n)), 200 + n));
        a.zyklus.schritt(false);
    }
    EXPECT_EQ(fehler.text().count("symbolic link"), 1);
    EXPECT_EQ(leseBytes(fremd), "fremd");
}

namespace {

/// A tmpfs of 64 KiB as the data root's Verlauf/ folder; needs root.
class KleinesLaufwerk {
public:
    // The constructor does not throw when it can't mount. It keeps the reason in m_fehlt, and the
    // test skips itself with that text.
    explicit KleinesLaufwerk(const QString& ordner) : m_ordner(ordner)
    {
        if (geteuid() != 0) {
            m_fehlt = "needs root to mount a small file system";
            return;
        }
        if (!QDir().mkpath(ordner)
            || ::mount("tmpfs", QFile::encodeName(ordner).constData(), "tmpfs", 0, "size=64k") != 0)
            m_fehlt = "cannot mount a tmpfs";
    }
    ~KleinesLaufwerk()
    {
        // Unmount only what was mounted. MNT_DETACH takes the folder out of the tree even if a
        // file on it is still open, so the temporary root can be deleted afterwards.
        if (m_fehlt.empty())
            ::umount2(QFile::encodeName(m_ordner).constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    KleinesLaufwerk(const KleinesLaufwerk&) = delete;
    KleinesLaufwerk& operator=(const KleinesLaufwerk&) = delete;

    [[nodiscard]] const std::string& fehlt() const { return m_fehlt; }
    /// Fills the file system up to the last byte; the filling can be taken away again.
    void fuelle()
    {
        // Unbuffered, so that the result of write() is what the disk really took; with Qt's buffer
        // the full disk would show only at a later flush.
        QFile f(QDir(m_ordner).filePath(QStringLiteral("fuellung")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'x');
        // Blocks of 1 KiB go first for speed, until one is not taken whole; single bytes then use
        // up what is left.
        while (f.write(block) == block.size()) {}
        while (f.write("x", 1) == 1) {}
    }
    void leere() { QFile::remove(QDir(m_ordner).filePath(QStringLiteral("fuellung"))); }

private:
    QString m_ordner;
    std::string m_fehlt;
};

}  // namespace

TEST(Verlauf, VollePlatteEinmalGemeldetUndZyklusLaeuftWeiter)
{
    Aufnahme a;
    KleinesLaufwerk lw(a.verlauf.ordner());
    if (!lw.fehlt().empty())
        GTEST_SKIP() << lw.fehlt();
    int sekunde = 0;
    auto antwort = [&](int raum) {
        ++sekunde;
        a.t.uhr.stellen(QDateTime(QDate(2026, 2, 1), QTime(8, 0, sekunde)));
        a.t.puffer().setText(verlaufsAntwort("01.02.26", qPrintable(QTime(8, 0, sekunde).toString("hh:mm:ss")), raum));
        return a.zyklus.schritt(false);
    };
    // The day's file ends 30 bytes short of a page, and the disk is full: the next row is cut
    // by the disk in the middle.
    WerteTabelle alt;
    alt[1] = QStringLiteral("200");
    QByteArray zeile = verlaufsZeile(QDateTime(QDate(2026, 2, 1), QTime(8, 0, 0)), "01.02.26", "08:00:00", alt);
    zeile.insert(zeile.size() - 2, QByteArray(4096 - 30 - verlaufsKopf().size() - zeile.size(), 'x'));
    schreibeBytes(a.datei(), verlaufsKopf() + zeile);
    lw.fuelle();
    Fehlerausgabe fehler;
    for (int n = 0; n < 5; ++n) {
        const ZyklusErgebnis e = antwort(300 + n);
        EXPECT_EQ(e.reglerZeit, QTime(8, 0, sekunde).toString("hh:mm:ss")) << "the cycle goes on";
    }
    EXPECT_EQ(a.t.z().VWert[1], "304");
    EXPECT_EQ(fehler.text().count("warmex: history file"), 1) << "reported once, not every second";
    EXPECT_EQ(a.verlauf.fehlschlaege(), 5);
    EXPECT_EQ(a.zeilen().size(), 2) << "no part of a failed row is left";

    lw.leere();
    antwort(400);
    const QList<QByteArray> z = a.zeilen();
    ASSERT_EQ(z.size(), 3);
    EXPECT_EQ(z[1] + '\n', zeile);
    EXPECT_TRUE(z[2].startsWith("2026-02-01T08:00:06;01.02.26;08:00:06;400;")) << z[2].constData();
    EXPECT_EQ(a.verlauf.fehlschlaege(), 0);
}

TEST(Verlauf, ErsteZeileAufVollerPlatteLaesstKeineLeereDatei)
{
    Aufnahme a;
    KleinesLaufwerk lw(a.verlauf.ordner());
    if (!lw.fehlt().empty())
        GTEST_SKIP() << lw.fehlt();
    lw.fuelle();
    Fehlerausgabe fehler;
    a.t.puffer().setText(verlaufsAntwort("01.02.26", "08:00:00", 210));
    a.zyklus.schritt(false);
    EXPECT_EQ(a.verlauf.fehlschlaege(), 1);
    EXPECT_EQ(fehler.text().count("warmex: history file"), 1);
    EXPECT_FALSE(QFileInfo::exists(a.datei())) << "a day's file without its first row is not left behind";

    lw.leere();
    a.t.uhr.stellen(QDateTime(QDate(2026, 2, 1), QTime(8, 0, 1)));
    a.t.puffer().setText(verlaufsAntwort("01.02.26", "08:00:01", 211));
    a.zyklus.schritt(false);
    const QList<QByteArray> z = a.zeilen();
    ASSERT_EQ(z.size(), 2) << "the header and the row";
    EXPECT_EQ(z[0] + '\n', verlaufsKopf());
    EXPECT_TRUE(z[1].startsWith("2026-02-01T08:00:01;01.02.26;08:00:01;211;")) << z[1].constData();
}

// Answers that come faster than the cycle: each one is a row of its own, written when its last
// record has come, before the next cycle, with its own values; half an answer is none yet. The
// cycle, which shows the first answer in the buffer, records nothing twice, and an answer that
// comes again with the same controller date and time is no new row, also after a restart.
TEST(Verlauf, JedeAntwortAmEmpfangsweg)
{
    TestProgramm t;
    t.uhr.stellen(QDateTime(QDate(2026, 2, 1), QTime(8, 0, 0)));
    Betrieb& b = t.betrieb();
    b.oeffneLeitung();
    const QString pfad = verlaufsdatei(t.wurzel.filePath(QStringLiteral("Verlauf")), QDate(2026, 2, 1));
    const QString zwei = verlaufsAntwort("01.02.26", "08:00:00", 215) + verlaufsAntwort("01.02.26", "08:00:01", 216);
    const QString dritte = verlaufsAntwort("01.02.26", "08:00:02", 217);
    t.puffer().empfangen(zwei);
    const qsizetype mitten = dritte.indexOf(u"V016") + 6;  // within its value
    t.puffer().empfangen(QStringView(dritte).first(mitten));
    QByteArray inhalt = leseBytes(pfad);
    EXPECT_EQ(inhalt.count("\r\n"), 3) << inhalt.constData();
    EXPECT_TRUE(inhalt.contains(";08:00:00;215;") && inhalt.contains(";08:00:01;216;")) << inhalt.constData();
    t.puffer().empfangen(QStringView(dritte).sliced(mitten));
    (void)b.schritt(false);
    (void)b.schritt(false);
    inhalt = leseBytes(pfad);
    EXPECT_EQ(inhalt.count("\r\n"), 4) << inhalt.constData();
    EXPECT_LT(inhalt.indexOf(";216;"), inhalt.indexOf(";08:00:02;217;")) << inhalt.constData();

    t.puffer().empfangen(dritte + dritte);
    (void)b.schritt(false);
    EXPECT_EQ(leseBytes(pfad), inhalt) << "the same answer again";
    Verlaufsschreiber neu(t.uhr, t.wurzel.filePath(QStringLiteral("Verlauf")), t.k().umgebung.logbuch);
    neu.nimm(VAntwort{QStringLiteral("01.02.26"), QStringLiteral("08:00:02"), {}});
    EXPECT_EQ(leseBytes(pfad), inhalt) << "the row the file ends with, after a restart";
    neu.nimm(VAntwort{QStringLiteral("01.02.26"), QStringLiteral("08:00:03"), {}});
    EXPECT_EQ(leseBytes(pfad).count("\r\n"), 5);
}
