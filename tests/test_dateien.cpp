// The file helpers every read and write goes through: replacing whole, never through a link,
// reading only regular files up to a cap.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/dateien.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// Runs the file helpers on real files in throwaway folders and judges them by result code, by the
// bytes left behind and by the full listing of the folder. Most tests walk a table of cases that
// share one path, so a round depends on what the previous one left or cleaned up. Failures of the
// disk are brought about by handing the writers a sync step of the test's own. The last test sets
// file times by hand and passes the sweep its own idea of now.
QStringList alles(const QString& ordner)
{
    // Hidden brings in dot-named temporaries, System brings in pipes and dangling links; without
    // them a leftover would go unnoticed. The default order is by name, so the result can be
    // compared with a fixed list.
    return QDir(ordner).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(Dateien, ErsetzenLaesstNurDieNeueDateiMitIhrenRechten)
{
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("Ja2024.csv"));
    // Longer than the new text on purpose: overwriting in place without cutting the file would
    // leave a tail of the old bytes.
    schreibeBytes(pfad, "alter Inhalt, laenger als der neue\r\n");
    // Neither 0600, usual for temporaries, nor 0644, usual for new files under umask 022, so the
    // rights found later can be told from such defaults.
    ASSERT_EQ(::chmod(QFile::encodeName(pfad).constData(), 0640), 0);
    EXPECT_EQ(ersetze(pfad, "neu\r\n"), Dateiergebnis::Ok);
    EXPECT_EQ(leseBytes(pfad), "neu\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pfad).constData(), &st), 0);
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";

    EXPECT_TRUE(ersetzeDatei(dir.filePath(QStringLiteral("A110631.csv")), "Tag\r\n")) << "a missing file is created";
    EXPECT_TRUE(ersetzeDatei(pfad, QByteArray()));
    // An empty array equals a null one, so this alone does not prove that the file exists; the
    // listing that follows does.
    EXPECT_EQ(leseBytes(pfad), QByteArray());
    EXPECT_EQ(alles(dir.path()), QStringList({QStringLiteral("A110631.csv"), QStringLiteral("Ja2024.csv")}))
        << "no temporary file left";

    // A new file never takes the place of anything there, and is whole when it is there.
    EXPECT_EQ(legeNeuAn(pfad, "anderes"), Dateiergebnis::Vorhanden);
    // The file was emptied above, so a file of zero length also counts as taken.
    EXPECT_EQ(leseBytes(pfad), QByteArray());
    EXPECT_EQ(legeNeuAn(dir.filePath(QStringLiteral("Ja2025.csv")), "Kopf\r\n"), Dateiergebnis::Ok);
    EXPECT_EQ(leseBytes(dir.filePath(QStringLiteral("Ja2025.csv"))), "Kopf\r\n");
    EXPECT_EQ(alles(dir.path()).size(), 3);
}

TEST(Dateien, NieDurchEineVerknuepfungOderInEinRohr)
{
    QTemporaryDir dir;
    // Holds what the links point to, so that a write through a link shows up here.
    QTemporaryDir aussen;
    const QString opfer = aussen.filePath(QStringLiteral("opfer"));
    schreibeBytes(opfer, "fremd");
    // Never created: opening a dangling link for writing could bring its target into being, which
    // the listing of the outer folder would show.
    const QString fehlt = aussen.filePath(QStringLiteral("neu"));
    const QString pfad = dir.filePath(QStringLiteral("Ja2024.csv"));
    struct Fall {
        const char* name;
        std::function<void()> lege;
        // Expected from ersetze only; legeNeuAn must answer Vorhanden whatever stands at the path.
        Dateiergebnis ersetzen;
    };
    // The lambdas run in the loop, not here, since all four obstacles need the same path in turn.
    const Fall faelle[] = {
        {"link to a file outside", [&] { QFile::link(opfer, pfad); }, Dateiergebnis::Verknuepfung},
        {"dangling link", [&] { QFile::link(fehlt, pfad); }, Dateiergebnis::Verknuepfung},
        {"pipe", [&] { ::mkfifo(QFile::encodeName(pfad).constData(), 0600); }, Dateiergebnis::KeineDatei},
        {"folder", [&] { QDir(dir.path()).mkdir(QStringLiteral("Ja2024.csv")); }, Dateiergebnis::KeineDatei},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        f.lege();
        const QFileInfo vorher(pfad);
        EXPECT_EQ(ersetze(pfad, "neu\r\n"), f.ersetzen);
        EXPECT_EQ(legeNeuAn(pfad, "neu\r\n"), Dateiergebnis::Vorhanden);
        // True for the dangling link too, so the answer must come from the link itself and not
        // from its target.
        EXPECT_EQ(istVerknuepfung(pfad), f.ersetzen == Dateiergebnis::Verknuepfung);
        const QFileInfo nachher(pfad);
        EXPECT_EQ(nachher.isSymLink(), vorher.isSymLink());
        EXPECT_EQ(nachher.isDir(), vorher.isDir());
        EXPECT_EQ(leseBytes(opfer), "fremd");
        EXPECT_EQ(alles(aussen.path()), QStringList{QStringLiteral("opfer")}) << "nothing created outside";
        EXPECT_EQ(alles(dir.path()), QStringList{QStringLiteral("Ja2024.csv")}) << "no temporary file left";
        // Removes a link or a pipe, never a link's target, and fails harmlessly on the folder,
        // which the next line takes away. The path must be free before the next obstacle is laid.
        QFile::remove(pfad);
        QDir(dir.path()).rmdir(QStringLiteral("Ja2024.csv"));
    }
}

TEST(Dateien, LesenNurRegulaereDateienBisZurGrenze)
{
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("datei"));
    struct Fall {
        const char* name;
        QByteArray inhalt;
        // The cap is in bytes and inclusive: the six bytes of "ab\r\ncd" pass at 6 and are refused
        // at 5.
        qint64 grenze;
        Uebergroesse ueber;
        Dateiergebnis ergebnis;
        QByteArray gelesen;
    };
    // With a cap of 8, "ab\r\ncd\r\nef" has two whole lines within it, and the result is
    // "ab\r\ncd": the line end of the last kept line is dropped as well.
    const Fall faelle[] = {
        {"within the cap", "ab\r\ncd", 6, Uebergroesse::Ablehnen, Dateiergebnis::Ok, "ab\r\ncd"},
        {"one byte above, refused", "ab\r\ncd", 5, Uebergroesse::Ablehnen, Dateiergebnis::ZuGross, ""},
        {"empty file, cap 0", "", 0, Uebergroesse::Ablehnen, Dateiergebnis::Ok, ""},
        {"above the cap: the lines that end within it", "ab\r\ncd\r\nef", 8, Uebergroesse::GanzeZeilen,
         Dateiergebnis::Ok, "ab\r\ncd"},
        {"above the cap without a line end: all of the cap", "abcdef", 4, Uebergroesse::GanzeZeilen, Dateiergebnis::Ok,
         "abcd"},
        {"exactly the cap is not cut", "ab\r\ncd", 6, Uebergroesse::GanzeZeilen, Dateiergebnis::Ok, "ab\r\ncd"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        schreibeBytes(pfad, f.inhalt);
        // Old content in the output shows whether it is replaced even when the file is refused or
        // empty.
        QByteArray bytes = "alt";
        EXPECT_EQ(leseDatei(pfad, f.grenze, f.ueber, bytes), f.ergebnis);
        EXPECT_EQ(bytes, f.gelesen);
    }

    // Through a link to a regular file is fine; a dangling one reads as missing.
    ASSERT_TRUE(QFile::link(pfad, dir.filePath(QStringLiteral("link"))));
    QByteArray bytes;
    EXPECT_EQ(leseDatei(dir.filePath(QStringLiteral("link")), 100, Uebergroesse::Ablehnen, bytes), Dateiergebnis::Ok);
    // These are the bytes of the last case in the table, still in the file; reordering the cases
    // changes what is expected here.
    EXPECT_EQ(bytes, "ab\r\ncd");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("weg")), dir.filePath(QStringLiteral("haengt"))));
    EXPECT_EQ(leseDatei(dir.filePath(QStringLiteral("haengt")), 100, Uebergroesse::Ablehnen, bytes),
              Dateiergebnis::Fehlt);
    EXPECT_EQ(leseDatei(dir.path(), 100, Uebergroesse::Ablehnen, bytes), Dateiergebnis::KeineDatei);
    // A file that opens and then fails to read is an error, not an empty file.
    EXPECT_EQ(leseDatei(QStringLiteral("/proc/self/mem"), 100, Uebergroesse::GanzeZeilen, bytes),
              Dateiergebnis::Fehler);

    for (const Lesefalle& falle : Lesefallen()) {
        SCOPED_TRACE(falle.name);
        const QString ziel = dir.filePath(QString::fromLatin1(falle.datei));
        ASSERT_TRUE(falle.lege(ziel));
        for (Uebergroesse ueber : {Uebergroesse::Ablehnen, Uebergroesse::GanzeZeilen}) {
            Dateiergebnis e = Dateiergebnis::Ok;
            EXPECT_LT(ohneHaengen(falle.name, [&] { e = leseDatei(ziel, GroessteTagesdatei, ueber, bytes); }),
                      SpeicherGrenze);
            // The cap holds for the output whatever the result code is.
            EXPECT_LE(bytes.size(), GroessteTagesdatei);
            // A regular file among these is expected to exceed the cap, so it is refused or cut
            // depending on the mode; anything else is turned away in both modes.
            if (QFileInfo(ziel).isFile())
                EXPECT_EQ(e, ueber == Uebergroesse::Ablehnen ? Dateiergebnis::ZuGross : Dateiergebnis::Ok);
            else
                EXPECT_EQ(e, Dateiergebnis::KeineDatei);
        }
    }
}

// The disk reports at the sync that the bytes did not get there: the old file stays as it was,
// nothing new takes a name, and no temporary is left.
TEST(Dateien, FehlerBeimFestschreibenLaesstAllesWieEsWar)
{
    QTemporaryDir dir;
    const QString alt = dir.filePath(QStringLiteral("Ja2024.csv"));
    schreibeBytes(alt, "alter Inhalt\r\n");
    QByteArray gesehen;
    // Stands in for the sync. It reads the temporary by name, not through the open QFile, so bytes
    // still in that object's buffer would be missing from what it sees.
    const Festschreiben scheitert = [&](QFile& datei) {
        // It is asked about the whole of the new bytes, in a temporary beside the target.
        gesehen = leseBytes(datei.fileName());
        EXPECT_TRUE(istZwischendatei(QFileInfo(datei.fileName()).fileName())) << datei.fileName().toStdString();
        return false;
    };
    struct Fall {
        const char* name;
        std::function<Dateiergebnis()> schreibe;
        QString pfad;
        QByteArray danach;  // null: no file
    };
    const QString neu = dir.filePath(QStringLiteral("A240101.csv"));
    // No case may leave anything behind, which is why the second and third can both use the same
    // missing path.
    const Fall faelle[] = {
        {"replacing a file", [&] { return ersetze(alt, "neuer Inhalt\r\n", scheitert); }, alt, "alter Inhalt\r\n"},
        {"replacing a missing file", [&] { return ersetze(neu, "neuer Inhalt\r\n", scheitert); }, neu, {}},
        {"creating a file", [&] { return legeNeuAn(neu, "neuer Inhalt\r\n", scheitert); }, neu, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Otherwise a case that never reached the sync step would pass on the bytes seen by the
        // one before.
        gesehen.clear();
        EXPECT_EQ(f.schreibe(), Dateiergebnis::Fehler);
        EXPECT_EQ(gesehen, "neuer Inhalt\r\n");
        // Null means no file, which an empty file would not be; the comparison of bytes below
        // cannot tell the two apart.
        EXPECT_EQ(QFile::exists(f.pfad), !f.danach.isNull());
        EXPECT_EQ(leseBytes(f.pfad), f.danach);
        EXPECT_EQ(alles(dir.path()), QStringList{QStringLiteral("Ja2024.csv")}) << "no temporary file left";
    }
    // The same sync succeeding writes.
    EXPECT_EQ(ersetze(alt, "neu\r\n", [](QFile&) { return true; }), Dateiergebnis::Ok);
    // Shows that the failures above came from the sync step's answer and not from having one
    // passed in.
    EXPECT_EQ(leseBytes(alt), "neu\r\n");
}

// The start-up sweep takes only our own temporaries, and only once they are more than a day old:
// a younger one may belong to a save still under way in another Warmex.
TEST(Dateien, AlteZwischendateienNachNameUndAlter)
{
    QTemporaryDir dir;
    QTemporaryDir aussen;
    // Taken once and used both for setting the ages and for the sweep, so a slow run cannot shift
    // a case across the limit.
    const QDateTime jetzt = QDateTime::currentDateTime();
    struct Fall {
        const char* name;
        int stunden;  // age
        bool bleibt;
    };
    // The 23 and 25 hour cases enclose the limit of a day. The names that do not fit are 48 hours
    // old, so only their form can save them: "abc_ef" has a character that is no letter or digit,
    // "abcdefg" has seven.
    const Fall faelle[] = {
        {".A240101.csv.Ab3xY9.tmp", 2, true},      {".A240102.csv.000000.tmp", 23, true},
        {".A240103.csv.zzzzzz.tmp", 25, false},    {".Ja2024.csv.Q1w2E3.tmp", 24 * 30, false},
        {".notes_abcdef.tmp", 48, true},  // a user's hidden file: no "." before the six
        {".A240104.csv.abc_ef.tmp", 48, true},     {".A240105.csv.abcdefg.tmp", 48, true},
        {"A240106.csv.abcdef.tmp", 48, true},  // not hidden
        {".A240107.csv.abcdef.tmp.bak", 48, true}, {".abcdef.tmp", 48, true},  // no name before it
    };
    // Counted from the table; two of its files have to go.
    int gehen = 0;
    for (const Fall& f : faelle) {
        const QString pfad = dir.filePath(QString::fromLatin1(f.name));
        schreibeBytes(pfad, "inhalt");
        QFile d(pfad);
        // Setting a time needs an open file, and Append opens it without cutting the content. The
        // time comes after the writing, which would set it anew.
        ASSERT_TRUE(d.open(QIODevice::Append));
        ASSERT_TRUE(d.setFileTime(jetzt.addSecs(-3600LL * f.stunden), QFileDevice::FileModificationTime));
        gehen += f.bleibt ? 0 : 1;
    }
    // A link or a folder of our pattern is nobody's save; what a link names stays.
    const QString ziel = aussen.filePath(QStringLiteral("fremd"));
    schreibeBytes(ziel, "fremd");
    ASSERT_TRUE(QFile::link(ziel, dir.filePath(QStringLiteral(".A240108.csv.abcdef.tmp"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".A240109.csv.abcdef.tmp")));
    {
        QFile d(ziel);
        ASSERT_TRUE(d.open(QIODevice::Append));
        // Makes the link's target three days old, so a sweep that judged age through the link
        // would take it for stale.
        ASSERT_TRUE(d.setFileTime(jetzt.addDays(-3), QFileDevice::FileModificationTime));
    }

    // The link and the folder must not be in the count either.
    EXPECT_EQ(entferneAlteZwischendateien(dir.path(), jetzt), gehen);
    for (const Fall& f : faelle)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(f.name))), f.bleibt) << f.name;
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral(".A240108.csv.abcdef.tmp"))).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral(".A240109.csv.abcdef.tmp"))).isDir());
    EXPECT_EQ(leseBytes(ziel), "fremd");
}
