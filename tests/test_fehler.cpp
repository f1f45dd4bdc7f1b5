// Faults on disk: a full or read-only file system while a daily file or a year file is replaced
// must leave the old file whole. Needs root to mount a small tmpfs; skipped otherwise.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "kern/archivscan.h"
#include "kern/simulation.h"
#include "app/widgets/form1.h"
#include "tests/testkit.h"
#include "year/archivliste.h"

using namespace warmex;
using namespace warmex::test;

namespace {

/// A 64 KiB tmpfs on a temporary folder, unmounted at the end.
class KleinesLaufwerk {
public:
    KleinesLaufwerk()
    {
        if (geteuid() != 0)
            return;
        m_ok = ::mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~KleinesLaufwerk()
    {
        if (m_ok)
            ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    [[nodiscard]] bool ok() const { return m_ok; }
    [[nodiscard]] QString pfad(const QString& name) const { return m_dir.filePath(name); }
    /// Fills the file system to the last byte.
    void fuelle()
    {
        QFile f(pfad(QStringLiteral("fuellung")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        QByteArray eins(1, 'x');
        while (f.write(eins) == 1 && f.flush()) {
        }
    }
    void nurLesen()
    {
        ASSERT_EQ(::mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                          "size=64k"),
                  0);
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

ArchivZeilen grosseAntwort()
{
    ArchivZeilen a;
    a[0] = QStringLiteral("01.02.26");
    for (int i = 1; i <= 20; ++i)
        a[i] = QStringLiteral("01.02.26;23:59:00;A%1;%2;").arg(i, 3, 10, QChar(u'0')).arg(i) + QString(4000, u'x');
    return a;
}

}  // namespace

TEST(Plattenfehler, TagesdateiBleibtBeiVollerUndSchreibgeschuetzterPlatteGanz)
{
    for (bool schreibschutz : {false, true}) {
        SCOPED_TRACE(schreibschutz ? "read-only" : "full");
        KleinesLaufwerk lw;
        if (!lw.ok())
            GTEST_SKIP() << "needs root to mount a small tmpfs";
        const QByteArray alt = "01.02.26;23:59:00;A001;1;alt\r\n";
        schreibeBytes(lw.pfad(QStringLiteral("A260201.csv")), alt);
        if (schreibschutz)
            lw.nurLesen();
        else
            lw.fuelle();
        const int dateien = int(QDir(lw.pfad(QString())).entryList(QDir::Files).size());
        Tagesarchiv archiv(lw.pfad(QString()));
        EXPECT_FALSE(archiv.schreibe(QStringLiteral("A260201"), grosseAntwort()));
        EXPECT_EQ(leseBytes(lw.pfad(QStringLiteral("A260201.csv"))), alt);
        EXPECT_EQ(QDir(lw.pfad(QString())).entryList(QDir::Files).size(), dateien) << "no temporary file left behind";
    }
}

TEST(Plattenfehler, JahresdateiBleibtBeiVollerUndSchreibgeschuetzterPlatteGanz)
{
    for (bool schreibschutz : {false, true}) {
        SCOPED_TRACE(schreibschutz ? "read-only" : "full");
        KleinesLaufwerk lw;
        if (!lw.ok())
            GTEST_SKIP() << "needs root to mount a small tmpfs";
        const QString jahr = lw.pfad(QStringLiteral("Ja2026.csv"));
        QByteArray alt = "Kopf\r\n";
        for (int m = 1; m <= 12; ++m)
            alt += QByteArray::number(100 + m).mid(1) + ",,,,,,,,,,,,,,\r\n";
        alt += "Preise,,,,,,,\r\n";
        schreibeBytes(jahr, alt);
        if (schreibschutz)
            lw.nurLesen();
        else
            lw.fuelle();
        QStringList liste;
        ASSERT_TRUE(Load_Liste(jahr, liste));
        liste[1] = QStringLiteral("01,") + QString(60000, u'9') + u',';
        EXPECT_FALSE(Save_Liste(jahr, liste));
        EXPECT_EQ(leseBytes(jahr), alt);
    }
}

TEST(Plattenfehler, AbgeschnitteneJahresdatei)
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

TEST(Plattenfehler, ArchivordnerVerschwindetWaehrendDesLaufs)
{
    TestProgramm t;
    t.z().SimModus = 1;
    Form1 form(t.k());
    const QString datei = QDir(t.archiv()).filePath(QStringLiteral("A110631.csv"));
    ASSERT_TRUE(QDir(t.archiv()).removeRecursively());
    SimAntwort(t.puffer(), u"A");
    form.Timer1_Timer();
    EXPECT_FALSE(QFileInfo::exists(t.archiv())) << "the folder is never created";
    ASSERT_TRUE(QDir(t.wurzel.path()).mkdir(QStringLiteral("Archiv")));
    SimAntwort(t.puffer(), u"A");
    form.Timer1_Timer();
    EXPECT_EQ(leseBytes(datei).count("\r\n"), 14) << "writing resumes once the folder is back";
}
