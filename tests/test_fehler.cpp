// Faults on disk: a full or read-only file system while a daily file, a year file or inhalt.ini
// is replaced must leave the old file whole, report the failure and leave nothing behind. Runs on
// a small tmpfs and on a small ext4 image; needs root to mount them, skipped otherwise.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "app/betrieb.h"
#include "kern/archivscan.h"
#include "kern/simulation.h"
#include "kern/tagesdateischreiber.h"
#include "tests/laufwerk.h"
#include "tests/testkit.h"
#include "year/archivliste.h"
#include "year/iniwriter.h"
#include "year/jahresarchiv.h"

using namespace warmex;
using namespace warmex::test;

namespace {

/// A day's answer: about 700 bytes, far less than the write buffer of a file, or with long lines
/// that fill the buffer several times over.
ArchivZeilen antwort(const char* datum, qsizetype zusatz)
{
    ArchivZeilen a;
    a[0] = QString::fromLatin1(datum);
    for (int i = 1; i <= 20; ++i)
        a[i]
            = QStringLiteral("%1;23:59:00;A%2;%3;").arg(a[0]).arg(i, 3, 10, QChar(u'0')).arg(i) + QString(zusatz, u'x');
    return a;
}

struct Fehlerart {
    const char* name;
    bool schreibschutz;
};
constexpr Fehlerart Fehlerarten[] = {{"full", false}, {"read-only", true}};

class Plattenfehler : public testing::TestWithParam<Dateisystem> {};

}  // namespace

TEST_P(Plattenfehler, TagesdateiBleibtGanz)
{
    for (const Fehlerart& art : Fehlerarten) {
        SCOPED_TRACE(art.name);
        KleinesLaufwerk lw(GetParam());
        if (!lw.fehlt().empty())
            GTEST_SKIP() << lw.fehlt();
        const QByteArray alt = "01.02.26;23:59:00;A001;1;alt\r\n";
        schreibeBytes(lw.pfad(QStringLiteral("A260201.csv")), alt);
        art.schreibschutz ? lw.nurLesen() : lw.fuelle();
        const QStringList vorher = lw.eintraege();
        Tagesdateischreiber archiv(lw.pfad(QString()));
        for (qsizetype zusatz : {0, 4000}) {
            SCOPED_TRACE(zusatz);
            ASSERT_LT(archivInhalt(antwort("01.02.26", 0)).size(), 800);
            EXPECT_FALSE(archiv.schreibe(QStringLiteral("A260201"), antwort("01.02.26", zusatz)));
            EXPECT_EQ(leseBytes(lw.pfad(QStringLiteral("A260201.csv"))), alt);
            // A new day's file: none at all rather than an empty or a cut one.
            EXPECT_FALSE(archiv.schreibe(QStringLiteral("A260202"), antwort("02.02.26", zusatz)));
            EXPECT_EQ(lw.eintraege(), vorher) << "no new, empty or temporary file";
        }
    }
}

TEST_P(Plattenfehler, JahresdateiBleibtGanz)
{
    for (const Fehlerart& art : Fehlerarten) {
        SCOPED_TRACE(art.name);
        KleinesLaufwerk lw(GetParam());
        if (!lw.fehlt().empty())
            GTEST_SKIP() << lw.fehlt();
        const QString jahr = lw.pfad(QStringLiteral("Ja2026.csv"));
        QByteArray alt = "Kopf\r\n";
        for (int m = 1; m <= 12; ++m)
            alt += QByteArray::number(100 + m).mid(1) + ",,,,,,,,,,,,,,\r\n";
        alt += "Preise,,,,,,,\r\n";
        schreibeBytes(jahr, alt);
        art.schreibschutz ? lw.nurLesen() : lw.fuelle();
        const QStringList vorher = lw.eintraege();
        QStringList liste;
        ASSERT_TRUE(Load_Liste(jahr, liste));
        for (qsizetype laenge : {3, 60000}) {
            SCOPED_TRACE(laenge);
            liste[1] = QStringLiteral("01,") + QString(laenge, u'9') + u',';
            EXPECT_FALSE(Save_Liste(jahr, liste));
            EXPECT_EQ(leseBytes(jahr), alt);
            EXPECT_EQ(lw.eintraege(), vorher) << "no temporary file left behind";
        }
        // A new year on a full disk: no file rather than an empty or a cut one.
        EXPECT_EQ(legeJahresdateiAn(lw.pfad(QString()), 2027), NeuesJahrErgebnis::Fehler);
        EXPECT_EQ(lw.eintraege(), vorher);
    }
}

TEST_P(Plattenfehler, InhaltIniBleibtGanz)
{
    for (const Fehlerart& art : Fehlerarten) {
        SCOPED_TRACE(art.name);
        KleinesLaufwerk lw(GetParam());
        if (!lw.fehlt().empty())
            GTEST_SKIP() << lw.fehlt();
        const QString ini = lw.pfad(QStringLiteral("inhalt.ini"));
        const QByteArray alt = "[Ja2025.csv]\r\nGas= 1200\r\nWasser= 80\r\nStrom= 3100\r\n";
        schreibeBytes(ini, alt);
        art.schreibschutz ? lw.nurLesen() : lw.fuelle();
        const QStringList vorher = lw.eintraege();
        EXPECT_FALSE(Put_IniWert(ini, QStringLiteral("Ja2026.csv"), QStringLiteral("Gas"), QStringLiteral(" 540")));
        EXPECT_FALSE(Put_IniWert(ini, QStringLiteral("Ja2026.csv"), QStringLiteral("Notiz"), QString(60000, u'x')));
        EXPECT_EQ(leseBytes(ini), alt);
        // A missing inhalt.ini is not created half.
        EXPECT_FALSE(Put_IniWert(lw.pfad(QStringLiteral("neu.ini")), QStringLiteral("Ja2026.csv"),
                                 QStringLiteral("Gas"), QStringLiteral(" 540")));
        EXPECT_EQ(lw.eintraege(), vorher) << "no new, empty or temporary file";
    }
}

INSTANTIATE_TEST_SUITE_P(Laufwerke, Plattenfehler, testing::Values(Dateisystem::Tmpfs, Dateisystem::Ext4),
                         [](const testing::TestParamInfo<Dateisystem>& i) {
                             return i.param == Dateisystem::Tmpfs ? "tmpfs" : "ext4";
                         });

TEST(Dateifehler, AbgeschnitteneJahresdatei)
{
    TestProgramm t;
    const QString jahr = QDir(t.jahr()).filePath(QStringLiteral("Ja2026.csv"));
    schreibeBytes(jahr, "Kopf\r\n01,45,6,2");  // cut in the middle of the first month line
    QStringList liste;
    EXPECT_TRUE(Load_Liste(jahr, liste));
    EXPECT_EQ(liste, QStringList({QStringLiteral("Kopf"), QStringLiteral("01,45,6,2")}));
    EXPECT_TRUE(Save_Liste(jahr, liste));
    const QByteArray neu = leseBytes(jahr);
    EXPECT_TRUE(neu.startsWith("Kopf\r\n01,45,6,2\r\n"));
    EXPECT_EQ(neu.count("\r\n"), 14);
}

TEST(Dateifehler, ArchivordnerVerschwindetWaehrendDesLaufs)
{
    TestProgramm t;
    t.z().SimModus = 1;
    Betrieb& betrieb = t.betrieb();
    betrieb.oeffneLeitung();
    const QString datei = QDir(t.archiv()).filePath(QStringLiteral("A110631.csv"));
    ASSERT_TRUE(QDir(t.archiv()).removeRecursively());
    SimAntwort(t.puffer(), u"A");
    (void)betrieb.schritt(false);
    EXPECT_FALSE(QFileInfo::exists(t.archiv())) << "the folder is never created";
    ASSERT_TRUE(QDir(t.wurzel.path()).mkdir(QStringLiteral("Archiv")));
    SimAntwort(t.puffer(), u"A");
    (void)betrieb.schritt(false);
    EXPECT_EQ(leseBytes(datei).count("\r\n"), 14) << "writing resumes once the folder is back";
}
