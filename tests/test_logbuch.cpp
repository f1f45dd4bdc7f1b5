// The log: what goes wrong outside the window comes as one line per event, in English, through
// the program's one log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <unistd.h>

#include "app/betrieb.h"
#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "kern/zustand.h"
#include "link/geteilteleitung.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

/// A V answer stamped `zeit`, V001 to V017.
QString vAntwort(int sekunde)
{
    // The second is padded to two digits, so 2 gives 08:00:02. A repeat of the event therefore
    // brings rows with a new time, not the same rows again.
    const QString zeit = QStringLiteral("08:00:%1").arg(sekunde, 2, 10, QChar(u'0'));
    QString text;
    // The two-string arg fills %1 and %2 in one pass and the last arg fills %3, so second 2 and i
    // = 7 give 01.02.26;08:00:02;V007;7;Text.
    for (int i = 1; i <= 17; ++i)
        text += QStringLiteral("01.02.26;%1;V%2;%3;Text\r\n")
                    .arg(zeit, QString::number(i).rightJustified(3, u'0'))
                    .arg(i);
    return text;
}

/// An archive answer whose A000 carries `datum`, the day the file is named after.
QString archivAntwort(const QString& datum)
{
    QString text = QStringLiteral("02.07.11;09:25:41;A000;%1;Text\r\n").arg(datum);
    // The number is padded to three digits in the name but not in the value, so i = 7 gives
    // A007;7.
    for (int i = 1; i <= 20; ++i)
        text += QStringLiteral("02.07.11;09:25:41;A%1;%2;Text\r\n").arg(i, 3, 10, QChar(u'0')).arg(i);
    return text;
}

QString pfad(const QString& p) { return QDir::toNativeSeparators(p); }

}  // namespace

// Each event comes three times (the line stays lost for a while): the log says it once, in the
// words the journal shows.
TEST(Logbuch, JedesEreignisEineZeile)
{
    // One kind of event. The expected line is a function because it may name paths in the
    // temporary folder, which exist only once the program object does.
    struct Fall {
        const char* name;
        /// Sets the scene before the running program starts.
        std::function<void(TestProgramm&)> vorher;
        /// The event, the `mal`-th time.
        std::function<void(TestProgramm&, Betrieb&, int mal)> ereignis;
        std::function<QString(TestProgramm&)> zeile;
    };
    const Fall faelle[] = {
        {"daily file behind a symbolic link",
         [](TestProgramm& t) {
             t.z().SimModus = 1;
             const QString fremd = t.wurzel.filePath(QStringLiteral("fremd.csv"));
             schreibeBytes(fremd, "fremd");
             // The link takes the very name the sample archive answer leads to, and it points at a
             // file that exists, so it is not a dangling link that gets refused here.
             ASSERT_TRUE(QFile::link(fremd, QDir(t.archiv()).filePath(QStringLiteral("A110631.csv"))));
         },
         [](TestProgramm& t, Betrieb& b, int) {
             SimAntwort(t.puffer(), u"A");
             (void)b.schritt(false);
         },
         [](TestProgramm& t) {
             return pfad(QDir(t.archiv()).filePath(QStringLiteral("A110631.csv")))
                    + QStringLiteral(" is a symbolic link and is not written");
         }},
        {"daily file with an unsafe name", [](TestProgramm&) {},
         [](TestProgramm& t, Betrieb& b, int mal) {
             // Pairs of characters are taken from the date back to front, as 31.06.11 would become
             // 110631. Here that gives "..", ".." and "/x" after the A, and the log shows the
             // slash as %2F.
             t.puffer().setText(archivAntwort(QStringLiteral("/x/../..")) + vAntwort(mal));
             (void)b.schritt(false);
         },
         [](TestProgramm&) { return QStringLiteral("archive name \"A....%2Fx\" refused; no file written"); }},
        {"history file with a second name",
         [](TestProgramm& t) {
             // The day's file must exist before it can get a second name. Its date matches both
             // the test clock and the 01.02.26 in the rows.
             const QString tag = t.wurzel.filePath(QStringLiteral("Verlauf/2026-02-01.csv"));
             schreibeBytes(tag, {});
             const QString zweiter = t.wurzel.filePath(QStringLiteral("zweiter Name.csv"));
             // A hard link is a second name for the same file, not a pointer to it, so looking for
             // symbolic links would not find it.
             ASSERT_EQ(::link(QFile::encodeName(tag).constData(), QFile::encodeName(zweiter).constData()), 0);
         },
         [](TestProgramm& t, Betrieb& b, int mal) {
             t.puffer().empfangen(vAntwort(mal));
             (void)b.schritt(false);
         },
         [](TestProgramm& t) {
             return QStringLiteral("history file %1 has a second name (a hard link); rows are lost")
                 .arg(pfad(t.wurzel.filePath(QStringLiteral("Verlauf/2026-02-01.csv"))));
         }},
        {"history row that cannot be written",
         [](TestProgramm& t) { schreibeBytes(t.wurzel.filePath(QStringLiteral("Verlauf")), "kein Ordner"); },
         [](TestProgramm& t, Betrieb& b, int mal) {
             t.puffer().empfangen(vAntwort(mal));
             (void)b.schritt(false);
         },
         [](TestProgramm& t) {
             // Verlauf is a plain file in this case, so no file can be opened below it. That holds
             // for every user, root included, which a test built on permissions could not promise.
             return QStringLiteral("history file %1 cannot be written (no permission, or the disk full); rows are lost")
                 .arg(pfad(t.wurzel.filePath(QStringLiteral("Verlauf/2026-02-01.csv"))));
         }},
        {"serial line lost",
         [](TestProgramm& t) {
             // The line is opened through a link in the test's own folder, because the test can
             // remove that name later to play the unplugged device.
             const QString link = t.wurzel.filePath(QStringLiteral("com1"));
             ASSERT_TRUE(QFile::link(t.leitung->slave(), link));
             t.programm->umgebung().portGeraete[1] = link;
             // The short interval lets several attempts fit into each wait below, and the same 50
             // ms appears in the expected log line.
             dynamic_cast<GeteilteLeitung&>(t.programm->com()).setzeWiederholIntervall(50);
         },
         [](TestProgramm& t, Betrieb&, int mal) {
             // Unplugged: the line hangs up and its name goes away; then some attempts to reopen it.
             if (mal == 0) {
                 // Only a line that was open can be lost, so this has to hold before the terminal
                 // is closed.
                 ASSERT_TRUE(t.k().com.istOffen());
                 t.leitung->schliesse();
                 ASSERT_TRUE(QFile::remove(t.wurzel.filePath(QStringLiteral("com1"))));
                 ASSERT_TRUE(QTest::qWaitFor([&] { return t.k().com.istVerloren(); }, 3000));
             }
             // At 50 ms per attempt, 150 ms leave room for about three in each round. The wait
             // keeps the event loop running, and none of the failed attempts may add a log line.
             QTest::qWait(150);
         },
         [](TestProgramm& t) {
             return QStringLiteral("line %1 lost: reading from it failed; trying to reopen it every 50 ms "
                                   "(another terminal only once the link is pointed anew)")
                 .arg(t.wurzel.filePath(QStringLiteral("com1")));
         }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Each case gets its own program with its own folder and log, so a message already given
        // in one case cannot silence the next.
        TestProgramm t;
        t.uhr.stellen(QDateTime(QDate(2026, 2, 1), QTime(8, 0, 0)));
        t.z().PWert[0] = QStringLiteral("Anlauf IO");  // no start-up request
        f.vorher(t);
        // A failed ASSERT inside a lambda leaves only that lambda, so the loop has to ask for it
        // here.
        if (testing::Test::HasFatalFailure())
            continue;
        Betrieb& betrieb = t.betrieb();
        betrieb.oeffneLeitung();
        for (int mal = 0; mal < 3; ++mal) {
            // The clock moves on to 08:00:00, 08:00:01 and 08:00:02, the same times the V answers
            // carry.
            t.uhr.stellen(QDateTime(QDate(2026, 2, 1), QTime(8, 0, mal)));
            f.ereignis(t, betrieb, mal);
        }
        // The whole list is compared, so a repeated line fails the case just as a missing or an
        // unrelated one does.
        EXPECT_EQ(t.logZeilen, QStringList{f.zeile(t)});
        EXPECT_TRUE(t.letzterFehler.isEmpty()) << t.letzterFehler.toStdString();
    }
}
