/*
 * Checks Put_IniWert, which sets one key in one section of an INI file and returns whether that
 * worked. Each test builds its files in temporary folders, calls the function and compares the raw
 * bytes on disk, so line ends, blank lines and the spelling of untouched lines count too. The
 * first test covers successful writes; the others cover refusals by text, path, kind or size of
 * file and symbolic link, where the result must be false and existing content must stay as it was.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/dateien.h"
#include "tests/testkit.h"
#include "year/iniwriter.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// One call of Put_IniWert; the tables fill it by position, so the order section, key, value
// matters.
struct IniSchritt {
    QString sektion;
    QString schluessel;
    QString wert;
};

struct IniFall {
    const char* name;
    QByteArray vorher;  // empty: no file
    QList<IniSchritt> schritte;
    QByteArray nachher;
};

}  // namespace

TEST(Put_IniWert, GoldenerText)
{
    // Two sections with a blank line after each, which shows whether a new key lands directly
    // below the last key or after the blank line.
    const QByteArray zweiJahre = "[Ja2007.csv]\r\nGas= 1200\r\nWasser= 80\r\nStrom= 3100\r\n"
                                 "\r\n[Ja2008.csv]\r\nGas= 1100\r\n\r\n";
    // The blank after "=" belongs to the value: " 540" gives "Gas= 540" and "" gives "Strom=".
    // Names match without regard to case, so "ja2007.CSV" finds [Ja2007.csv]. A replaced line
    // keeps the file's spelling of the key but loses the blanks around it: " gas = 1" becomes
    // "gas= 540". The last literal is split before "C", because the compiler would otherwise read
    // that letter as a further hex digit of \xb0.
    const IniFall faelle[] = {
        {"neue Datei",
         {},
         {{"Ja2008.csv", "Gas", " 540"}, {"Ja2008.csv", "Wasser", " 72"}, {"Ja2008.csv", "Strom", " 3240"}},
         "[Ja2008.csv]\r\nGas= 540\r\nWasser= 72\r\nStrom= 3240\r\n"},
        {"zweite Sektion am Dateiende",
         "[Ja2007.csv]\r\nGas= 1\r\n",
         {{"Ja2008.csv", "Gas", " 2"}},
         "[Ja2007.csv]\r\nGas= 1\r\n[Ja2008.csv]\r\nGas= 2\r\n"},
        {"bestehender Schluessel und neuer am Ende seiner Sektion, Rest unveraendert",
         zweiJahre,
         {{"Ja2007.csv", "Wasser", " 81"}, {"Ja2008.csv", "Strom", " 2900"}, {"Ja2007.csv", "Strom", ""}},
         "[Ja2007.csv]\r\nGas= 1200\r\nWasser= 81\r\nStrom=\r\n"
         "\r\n[Ja2008.csv]\r\nGas= 1100\r\nStrom= 2900\r\n\r\n"},
        {"neuer Schluessel vor der Leerzeile vor der naechsten Sektion",
         zweiJahre,
         {{"ja2007.CSV", "Heizoel", " 0"}},
         "[Ja2007.csv]\r\nGas= 1200\r\nWasser= 80\r\nStrom= 3100\r\nHeizoel= 0\r\n"
         "\r\n[Ja2008.csv]\r\nGas= 1100\r\n\r\n"},
        {"fremde Schreibweise: Sektion und Schluessel behalten die der Datei",
         "; Summen\r\n[ JA2008.CSV ]\r\n gas = 1\r\nWASSER=2\r\n",
         {{"Ja2008.csv", "Gas", " 540"}, {"Ja2008.csv", "Wasser", " 72"}, {"Ja2008.csv", "Strom", " 3240"}},
         "; Summen\r\n[ JA2008.CSV ]\r\ngas= 540\r\nWASSER= 72\r\nStrom= 3240\r\n"},
        {"Datei ohne Zeilenende am Schluss, fremde Zeilenenden bleiben",
         "[A]\nx=1\n[Ja2008.csv]\ny=2",
         {{"Ja2008.csv", "Gas", " 5"}, {"B", "Gas", " 6"}},
         "[A]\nx=1\n[Ja2008.csv]\ny=2\r\nGas= 5\r\n[B]\r\nGas= 6\r\n"},
        {"leere Sektion ohne Schluessel",
         "[Ja2008.csv]\r\n[Ja2009.csv]\r\nGas= 9\r\n",
         {{"Ja2008.csv", "Gas", " 8"}},
         "[Ja2008.csv]\r\nGas= 8\r\n[Ja2009.csv]\r\nGas= 9\r\n"},
        {"gleicher Schluessel in anderer Sektion bleibt",
         "[Ja2007.csv]\r\nGas= 1\r\n[Ja2008.csv]\r\n",
         {{"Ja2008.csv", "Gas", " 2"}},
         "[Ja2007.csv]\r\nGas= 1\r\n[Ja2008.csv]\r\nGas= 2\r\n"},
        {"Windows-1252 und unbekannte Bytes anderer Zeilen bleiben",
         "[Ja2008.csv]\r\nNotiz=\x81\x8d\xff\r\n",
         {{"Ja2008.csv", "Einheit", "°C"}},
         "[Ja2008.csv]\r\nNotiz=\x81\x8d\xff\r\nEinheit=\xb0"
         "C\r\n"},
    };
    for (const IniFall& f : faelle) {
        // A new folder for each case, so that no file is carried over from the one before.
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("inhalt.ini"));
        if (!f.vorher.isEmpty())
            schreibeBytes(pfad, f.vorher);
        // The steps work on the same file in turn, so a later one must cope with what an earlier
        // one wrote; only the final bytes are compared.
        for (const IniSchritt& s : f.schritte)
            EXPECT_TRUE(Put_IniWert(pfad, s.sektion, s.schluessel, s.wert)) << f.name;
        EXPECT_EQ(leseBytes(pfad), f.nachher) << f.name;
    }
}

TEST(Put_IniWert, ZeilenbrechendeTexteWerdenAbgelehnt)
{
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("inhalt.ini"));
    const QByteArray vorher = "[Ja2008.csv]\r\nGas= 1\r\n";
    schreibeBytes(pfad, vorher);
    // Each row has one text that would not read back as written. " 1\r\n[Boese]" would start a
    // section of its own, "Ja]2008" would end the header early, and "G=as" would be read as key
    // "G".
    const IniSchritt schlecht[] = {
        {"Ja2008.csv", "Gas", " 1\r\n[Boese]"},
        {"Ja\n2008", "Gas", "1"},
        {"Ja]2008", "Gas", "1"},
        {"Ja2008.csv", "G=as", "1"},
        {"", "Gas", "1"},
        {"Ja2008.csv", " ", "1"},
        // A key that reads back as a header, and texts the code page cannot hold, which would
        // land as "?" under another name.
        {"Ja2008.csv", "[Gas]", "1"},
        {QStringLiteral("Ja2008\u0142.csv"), "Gas", "1"},
        {"Ja2008.csv", "Gas", QStringLiteral("\u03a9")},
    };
    for (const IniSchritt& s : schlecht)
        EXPECT_FALSE(Put_IniWert(pfad, s.sektion, s.schluessel, s.wert)) << s.sektion.toStdString();
    // One comparison after all rows is enough, since a write by any of them would still show here.
    EXPECT_EQ(leseBytes(pfad), vorher);
    // These texts are acceptable, so the refusal is due to the empty path.
    EXPECT_FALSE(Put_IniWert(QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
}

TEST(Put_IniWert, UnlesbarerPfadMeldetFehler)
{
    QTemporaryDir dir;
    // A folder where the file should be: nothing can be read or replaced.
    QDir(dir.path()).mkdir(QStringLiteral("inhalt.ini"));
    EXPECT_FALSE(Put_IniWert(dir.filePath(QStringLiteral("inhalt.ini")), QStringLiteral("Ja2008.csv"),
                             QStringLiteral("Gas"), QStringLiteral(" 1")));
    // The folder must not have been swapped for a file either.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("inhalt.ini"))).isDir());
    // A missing folder: the file cannot be created.
    EXPECT_FALSE(Put_IniWert(dir.filePath(QStringLiteral("fehlt/inhalt.ini")), QStringLiteral("Ja2008.csv"),
                             QStringLiteral("Gas"), QStringLiteral(" 1")));
}

TEST(Put_IniWert, NurRegulaereDateienBisZurGrenze)
{
    QTemporaryDir dir;
    for (const Lesefalle& falle : Lesefallen()) {
        SCOPED_TRACE(falle.name);
        const QString pfad = dir.filePath(QString::fromLatin1(falle.datei));
        ASSERT_TRUE(falle.lege(pfad));
        const QFileInfo vorher(pfad);
        // Starts as true, so the check below passes only if the call really ran and stored false.
        bool ok = true;
        EXPECT_LT(ohneHaengen(falle.name,
                              [&] {
                                  ok = Put_IniWert(pfad, QStringLiteral("Ja2024.csv"), QStringLiteral("Gas"),
                                                   QStringLiteral(" 1"));
                              }),
                  SpeicherGrenze);
        EXPECT_FALSE(ok);
        EXPECT_EQ(QFileInfo(pfad).size(), vorher.size());
        EXPECT_EQ(QFileInfo(pfad).isSymLink(), vorher.isSymLink());
    }
    // An inhalt.ini above the cap is not rewritten from its beginning.
    const QString gross = dir.filePath(QStringLiteral("inhalt.ini"));
    // The 22 bytes of valid INI text put the file just above GroessteIniDatei. As section and key
    // stand at the very start, a read cut off at the cap would still find them, and writing that
    // back would lose the tail.
    const QByteArray inhalt = "[Ja2024.csv]\r\nGas= 1\r\n" + QByteArray(GroessteIniDatei, ';');
    schreibeBytes(gross, inhalt);
    EXPECT_FALSE(Put_IniWert(gross, QStringLiteral("Ja2024.csv"), QStringLiteral("Gas"), QStringLiteral(" 2")));
    EXPECT_EQ(leseBytes(gross), inhalt);
}

TEST(Put_IniWert, VerknuepfungWirdNieBeschrieben)
{
    QTemporaryDir dir;
    QTemporaryDir aussen;
    const QString opfer = aussen.filePath(QStringLiteral("opfer"));
    schreibeBytes(opfer, "[Ja2024.csv]\r\nGas= 1\r\n");
    const QString pfad = dir.filePath(QStringLiteral("inhalt.ini"));
    // The link points first to an existing file, then to a name that does not exist, where writing
    // through it would create "neu" in the outer folder.
    for (const QString& ziel : {opfer, aussen.filePath(QStringLiteral("neu"))}) {
        SCOPED_TRACE(ziel.toStdString());
        ASSERT_TRUE(QFile::link(ziel, pfad));
        EXPECT_FALSE(Put_IniWert(pfad, QStringLiteral("Ja2024.csv"), QStringLiteral("Gas"), QStringLiteral(" 2")));
        EXPECT_TRUE(QFileInfo(pfad).isSymLink());
        EXPECT_EQ(leseBytes(opfer), "[Ja2024.csv]\r\nGas= 1\r\n");
        EXPECT_EQ(QDir(aussen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("opfer")});
        // Only the link may remain, with no temporary file beside it. QDir::System is needed
        // because Qt otherwise leaves out links whose target is missing.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("inhalt.ini")});
        // Removes the link, not its target; QFile::link fails if the name is still taken in the
        // next round.
        ASSERT_TRUE(QFile::remove(pfad));
    }
}
