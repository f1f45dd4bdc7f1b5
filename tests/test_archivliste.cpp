/*
 * Exercises reading a year file into a list of lines and writing such a list back, on real files
 * in temporary folders. Bytes are put on disk with schreibeBytes, passed through Load_Liste or
 * Save_Liste, and the resulting list or the raw bytes are compared. Reading accepts a varying
 * number of lines, while writing always produces fourteen. The refusal tests also check that a
 * failed read empties the list and a failed write leaves the disk as it was. Each test makes its
 * own folder, so the tests can run in any order.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/dateien.h"
#include "tests/testkit.h"
#include "year/archivliste.h"
#include "year/jahresarchiv.h"

using namespace warmex;
using namespace warmex::test;

namespace {

struct LadeFall {
    const char* name;
    QByteArray bytes;
    QStringList erwartet;
};

// Expected file content for a saved list. QStringList::value gives an empty string past the end,
// so three entries yield three filled lines and eleven bare CR LF; entries from index 14 on are
// ignored.
QByteArray vierzehnZeilen(const QStringList& zeilen)
{
    QByteArray b;
    for (int i = 0; i < 14; ++i)
        b += zeilen.value(i).toLatin1() + "\r\n";
    return b;
}

}  // namespace

// CR ends a line and takes one directly following LF with it. So "a\r\r\nb" gives "a", an empty
// line and "b", while the LF in "a\n\r\nb" stays part of the first line. An end at the very end of
// the file opens no further line.
TEST(Load_Liste, ZeilenendenUndInhalt)
{
    const LadeFall faelle[] = {
        {"CR LF", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"nur CR", "a\rb\rc\r", {"a", "b", "c"}},
        {"LF allein ist ein Zeichen der Zeile", "a\nb\r\nc", {"a\nb", "c"}},
        {"letzte Zeile ohne Ende zaehlt", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"leere Datei", "", {}},
        {"Leerzeilen", "\r\n\r\n", {"", ""}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"LF vor CR", "a\n\r\nb", {"a\n", "b"}},
        {"Windows-1252",
         "M\xe4rz,\xb0"
         "C\r\n",
         {QStringLiteral("März,°C")}},
    };
    QTemporaryDir dir;
    for (const LadeFall& f : faelle) {
        const QString pfad = dir.filePath(QStringLiteral("Ja2008.csv"));
        schreibeBytes(pfad, f.bytes);
        // The old entry shows that loading replaces the list instead of appending to it.
        QStringList liste{QStringLiteral("alt")};
        EXPECT_TRUE(Load_Liste(pfad, liste)) << f.name;
        EXPECT_EQ(liste, f.erwartet) << f.name;
    }
}

TEST(Load_Liste, FehlschlagLeertDieListe)
{
    QTemporaryDir dir;
    // A missing file and a folder must both be refused, and the two old entries must be gone
    // afterwards.
    for (const QString& pfad : {dir.filePath(QStringLiteral("fehlt.csv")), QString(), dir.path()}) {
        QStringList liste{QStringLiteral("alt"), QStringLiteral("alt")};
        EXPECT_FALSE(Load_Liste(pfad, liste)) << pfad.toStdString();
        EXPECT_TRUE(liste.isEmpty()) << pfad.toStdString();
    }
}

TEST(Save_Liste, SchreibtImmerVierzehnZeilen)
{
    QStringList zwanzig;
    for (int i = 0; i < 20; ++i)
        zwanzig.append(QString::number(i));
    const struct {
        const char* name;
        QStringList liste;
        QByteArray erwartet;
    } faelle[] = {
        {"3 Eintraege und 11 leere Zeilen", {"a", "b", "c"}, vierzehnZeilen({"a", "b", "c"})},
        {"20 Eintraege: nur 0 bis 13", zwanzig, vierzehnZeilen(zwanzig.mid(0, 14))},
        {"leere Liste", {}, QByteArray("\r\n").repeated(14)},
        {"Windows-1252",
         {QStringLiteral("März °C")},
         QByteArray("M\xe4rz \xb0"
                    "C\r\n")
             + QByteArray("\r\n").repeated(13)},
    };
    QTemporaryDir dir;
    for (const auto& f : faelle) {
        const QString pfad = dir.filePath(QStringLiteral("Ja2008.csv"));
        // The file has to exist because Save_Liste creates none. Its long old line would show up
        // in the byte comparison if the rest of it survived.
        schreibeBytes(pfad, "alter Inhalt, der viel laenger ist als der neue\r\n");
        EXPECT_TRUE(Save_Liste(pfad, f.liste)) << f.name;
        EXPECT_EQ(leseBytes(pfad), f.erwartet) << f.name;
        QStringList zurueck;
        ASSERT_TRUE(Load_Liste(pfad, zurueck));
        // Even the empty list comes back as fourteen entries, since each bare CR LF reads as an
        // empty line.
        EXPECT_EQ(zurueck.size(), 14) << f.name;
    }
}

TEST(Save_Liste, FehlendeDateiWirdNichtAngelegt)
{
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("Ja2010.csv"));
    EXPECT_FALSE(Save_Liste(pfad, {QStringLiteral("a")}));
    EXPECT_FALSE(QFileInfo::exists(pfad));
    EXPECT_FALSE(Save_Liste(QString(), {QStringLiteral("a")}));
    // A folder of that name is no year file either, and stays a folder.
    QDir(dir.path()).mkdir(QStringLiteral("Ja2011.csv"));
    EXPECT_FALSE(Save_Liste(dir.filePath(QStringLiteral("Ja2011.csv")), {QStringLiteral("a")}));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Ja2011.csv"))).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(Load_Liste, NurRegulaereDateienBisZurGrenze)
{
    QTemporaryDir dir;
    for (const Lesefalle& falle : Lesefallen()) {
        SCOPED_TRACE(falle.name);
        const QString pfad = dir.filePath(QString::fromLatin1(falle.datei));
        ASSERT_TRUE(falle.lege(pfad));
        QStringList liste{QStringLiteral("alt")};
        // Starting with true and a filled list makes a call that does nothing fail the checks
        // below.
        bool ok = true;
        EXPECT_LT(ohneHaengen(falle.name, [&] { ok = Load_Liste(pfad, liste); }), SpeicherGrenze);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(liste.isEmpty());
    }
    // A file that opens and then fails to read (EIO at offset 0).
    QStringList liste;
    EXPECT_FALSE(Load_Liste(QStringLiteral("/proc/self/mem"), liste));

    // One byte above the cap is refused, not cut: a year file read in part and written back
    // would lose the rest. Writing a month line then leaves it as it is.
    const QString gross = dir.filePath(QStringLiteral("Ja2024.csv"));
    // "Kopf\r\n" takes 6 bytes, so the filler brings the file to exactly GroessteJahresdatei; the
    // single x added later goes over it.
    QByteArray inhalt = QByteArray("Kopf\r\n") + QByteArray(GroessteJahresdatei - 6, 'x');
    schreibeBytes(gross, inhalt);
    EXPECT_TRUE(Load_Liste(gross, liste)) << "exactly at the cap";
    inhalt += 'x';
    schreibeBytes(gross, inhalt);
    EXPECT_FALSE(Load_Liste(gross, liste));
    EXPECT_FALSE(schreibeMonatszeile(gross, 1, QStringLiteral("01,1,2,3,S,")));
    EXPECT_EQ(leseBytes(gross), inhalt);
}

TEST(Save_Liste, VerknuepfungWirdNieBeschrieben)
{
    QTemporaryDir dir;
    QTemporaryDir aussen;
    const QString opfer = aussen.filePath(QStringLiteral("opfer"));
    schreibeBytes(opfer, "fremd\r\n");
    const QString pfad = dir.filePath(QStringLiteral("Ja2024.csv"));
    // The first target exists and the second does not, so writing through the link would either
    // change opfer or create neu.
    for (const QString& ziel : {opfer, aussen.filePath(QStringLiteral("neu"))}) {
        SCOPED_TRACE(ziel.toStdString());
        ASSERT_TRUE(QFile::link(ziel, pfad));
        EXPECT_FALSE(Save_Liste(pfad, {QStringLiteral("a")}));
        EXPECT_FALSE(schreibeMonatszeile(pfad, 1, QStringLiteral("01,1,2,3,S,")));
        EXPECT_TRUE(QFileInfo(pfad).isSymLink());
        EXPECT_EQ(leseBytes(opfer), "fremd\r\n");
        EXPECT_EQ(QDir(aussen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("opfer")});
        // QDir::System is needed for the second round, as Qt leaves dangling links out of the
        // listing without it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Ja2024.csv")});
        // Removes the link itself, not its target. The next round uses the same path, and
        // QFile::link fails if the name is taken.
        ASSERT_TRUE(QFile::remove(pfad));
    }
}
