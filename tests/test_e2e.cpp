// Warmex and the controller emulator together, each as its own process, over a pseudo terminal:
// the program's whole serial path runs for real.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>

#include "common/ansi.h"
#include "common/satz.h"
#include "kern/simulation.h"
#include "tests/laufwerk.h"
#include "tests/prozesse.h"
#include "tests/pseudoterminal.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

struct Aufbau : Datenwurzel {
    QStringList reglerArgs(const QString& beginn) const
    {
        return {u"--link"_s, link, u"--trace"_s, u"--push"_s, u"1"_s, u"--seed"_s, u"7"_s, u"--start"_s, beginn};
    }
    QStringList warmexArgs() const { return {u"--port"_s, link, u"--data-dir"_s, wurzel.path()}; }
};

}  // namespace

// The start-up "P" reaches the emulator, its pushed V records move the main window, and an "A"
// request leaves the emulator's archive lines in the day's file byte for byte.
TEST(EndeZuEnde, AnlaufPushUndArchiv)
{
    Aufbau a;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start(a.reglerArgs(u"2026-01-10T08:00:00"_s)));
    WarmexProzess warmex;
    ASSERT_TRUE(warmex.start(a.warmexArgs()));

    QStringList prot;
    ASSERT_TRUE(warteBis([&] {
        prot = regler.protokoll(50);
        return prot.contains(u"< P"_s);
    })) << "the start-up request did not reach the emulator";
    EXPECT_EQ(prot.filter(u"< "_s).value(0), u"< P");

    // The P answer and the pushed V records show in the main window.
    QJsonObject s;
    ASSERT_TRUE(warteBis([&] {
        s = warmex.status();
        return s.value(u"Text2"_s).toString() == u"10.01.26" && s.value(u"Text9"_s).toString() == u"07:00:00";
    })) << QJsonDocument(s).toJson().toStdString();
    const QString ersteZeit = s.value(u"Text3"_s).toString();
    ASSERT_TRUE(warteBis([&] {
        s = warmex.status();
        return s.value(u"Text3"_s).toString() != ersteZeit;
    })) << "the controller time did not move";
    prot = regler.protokoll(50);
    EXPECT_TRUE(werte(prot, u"V001", true).contains(s.value(u"Text3"_s).toString()));
    EXPECT_TRUE(werte(prot, u"V001").contains(s.value(u"Text6"_s).toString()));
    EXPECT_TRUE(werte(prot, u"V002").contains(s.value(u"Text7"_s).toString()));
    EXPECT_TRUE(prot.filter(u"< "_s).size() == 1) << "only the start-up request so far";

    // "A": the day before the controller's date, its lines as sent.
    warmex.befehl("A");
    const QString datei = a.wurzel.filePath(u"Archiv/A260109.csv"_s);
    ASSERT_TRUE(warteBis([&] { return QFileInfo(datei).size() > 0; })) << "no daily file";
    prot = regler.protokoll(50);
    const qsizetype ab = prot.lastIndexOf(u"< A"_s);
    ASSERT_GE(ab, 0);
    QByteArray erwartet;
    int zeilen = 0;
    for (qsizetype i = ab + 1; i < prot.size() && zeilen < 17; ++i) {
        const auto satz = leseSatz(QStringView(prot[i]).sliced(2));
        if (satz && satz->kennung.startsWith(u'A') && satz->kennung != u"A000") {
            erwartet += zuAnsi(prot[i].sliced(2)) + "\r\n";
            ++zeilen;
        }
    }
    EXPECT_EQ(zeilen, 17);
    EXPECT_TRUE(erwartet.contains("\xB0"
                                  "C]"));
    EXPECT_TRUE(warteBis([&] { return leseBytes(datei) == erwartet; }, 3000)) << leseBytes(datei).toStdString();
}

// A logout or a shutdown (SIGTERM, SIGINT, SIGHUP) 0.2 s after an archive answer came ends the
// window as "Ende" does: status 0, and the day that came is written.
TEST(EndeZuEnde, StoppsignalBeendetDasFensterWieEnde)
{
    const std::pair<int, QString> signale[] = {{SIGTERM, u"SIGTERM"_s}, {SIGINT, u"SIGINT"_s}, {SIGHUP, u"SIGHUP"_s}};
    for (const auto& [signal, name] : signale) {
        SCOPED_TRACE(name.toStdString());
        Datenwurzel a;
        PseudoTerminal pty;
        ASSERT_TRUE(pty.ok());
        WarmexProzess warmex;
        ASSERT_TRUE(warmex.start({u"--port"_s, pty.slave(), u"--data-dir"_s, a.wurzel.path()}));
        ASSERT_EQ(pty.lies(10000, 1), "P");
        ASSERT_TRUE(pty.schreibe(zuAnsi(simAntwortText(u"A"))));
        QThread::msleep(200);
        ::kill(pid_t(warmex.p.processId()), signal);
        ASSERT_TRUE(warmex.p.waitForFinished(5000));
        const QString fehler = QString::fromLocal8Bit(warmex.p.readAllStandardError());
        EXPECT_EQ(warmex.p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(warmex.p.exitCode(), 0);
        EXPECT_EQ(leseBytes(a.archiv(u"A110631.csv"_s)),
                  leseBytes(QDir(qEnvironmentVariable("WARMEX_TESTDATA")).filePath(u"A110631.csv"_s)))
            << fehler.toStdString();
        EXPECT_TRUE(fehler.contains(u"warmex: stopped by "_s + name + u"; serial line closed"_s))
            << fehler.toStdString();
    }
}

// The emulator killed and started again on the same link: Warmex opens the line again by itself
// and talks to the new one in both directions.
TEST(EndeZuEnde, NeustartDesReglersAufDemselbenLink)
{
    Aufbau a;
    auto erster = std::make_unique<ReglerProzess>();
    ASSERT_TRUE(erster->start(a.reglerArgs(u"2026-01-10T08:00:00"_s)));
    WarmexProzess warmex;
    ASSERT_TRUE(warmex.start(a.warmexArgs()));
    ASSERT_TRUE(warteBis([&] { return warmex.status().value(u"Text2"_s).toString() == u"10.01.26"; }));

    erster.reset();  // SIGKILL: no clean stop, the link stays behind
    ReglerProzess zweiter;
    ASSERT_TRUE(zweiter.start(a.reglerArgs(u"2026-07-15T12:00:00"_s)));
    QJsonObject s;
    ASSERT_TRUE(warteBis(
        [&] {
            s = warmex.status();
            return s.value(u"Text2"_s).toString() == u"15.07.26";
        },
        15000))
        << "no values from the new emulator: " << QJsonDocument(s).toJson().toStdString();

    warmex.befehl("V");
    EXPECT_TRUE(warteBis([&] { return zweiter.protokoll(50).contains(u"< V"_s); }, 5000));
}

// A simulated week of archive answers, sent byte by byte at the line's pace with control
// characters between lines and V records pushed in between: every day's file holds exactly the
// lines the emulator sent for that day.
TEST(EndeZuEnde, EineWocheArchivAntwortenZeichenweise)
{
    Aufbau a;
    ReglerProzess regler;
    // No pushes: a pushed answer's STX that a late read takes together with the end of an archive
    // answer drops that end, as the receive logger does with whatever precedes an STX in a read.
    ASSERT_TRUE(
        regler.start({u"--link"_s, a.link, u"--trace"_s, u"--seed"_s, u"11"_s, u"--start"_s, u"2026-03-01T00:00:30"_s,
                      u"--day-minutes"_s, u"0.1"_s, u"--chunks"_s, u"1"_s, u"--baud-pace"_s, u"--control-chars"_s}));
    WarmexProzess warmex;
    ASSERT_TRUE(warmex.start(a.warmexArgs()));
    ASSERT_TRUE(warteBis([&] { return regler.protokoll(50).contains(u"< P"_s); }));

    // Each request is answered for the day before the emulator's date; a simulated day lasts 6 s.
    std::map<QString, QByteArray> tage;
    QStringList prot;
    for (int versuch = 0; versuch < 20 && tage.size() < 7; ++versuch) {
        warmex.befehl("A");
        QString datum;
        QByteArray zeilen;
        // The emulator traces the request and then each line: a pause in its trace (a busy
        // machine) is no end of the answer.
        ASSERT_TRUE(warteBis([&] {
            prot = regler.protokoll(50);
            if (prot.count(u"< A"_s) <= versuch)
                return false;
            datum.clear();
            zeilen.clear();
            for (qsizetype k = prot.lastIndexOf(u"< A"_s) + 1; k < prot.size(); ++k) {
                const auto satz = leseSatz(QStringView(prot[k]).sliced(2));
                if (!satz || !satz->kennung.startsWith(u'A'))
                    continue;
                if (satz->kennung == u"A000")
                    datum = satz->wert;
                else
                    zeilen += zuAnsi(prot[k].sliced(2)) + "\r\n";
            }
            return zeilen.count("\r\n") == 17;
        })) << datum.toStdString()
            << ":\n"
            << zeilen.toStdString();
        const QString name = u'A' + datum.mid(6, 2) + datum.mid(3, 2) + datum.mid(0, 2) + u".csv"_s;
        const QString pfad = a.wurzel.filePath(u"Archiv/"_s + name);
        EXPECT_TRUE(warteBis([&] { return leseBytes(pfad) == zeilen; }, 15000)) << name.toStdString() << ":\n"
                                                                                << leseBytes(pfad).toStdString();
        tage[name] = zeilen;
    }
    ASSERT_EQ(tage.size(), 7u);
    for (const auto& [name, inhalt] : tage)
        EXPECT_EQ(leseBytes(a.wurzel.filePath(u"Archiv/"_s + name)), inhalt) << name.toStdString();
    EXPECT_EQ(QDir(a.wurzel.filePath(u"Archiv"_s)).entryList(QDir::Files).size(), qsizetype(tage.size()));
}

// A data folder the program may read but not write (the service's, seen from a desktop user):
// one line at start says so, and no row of the value history is tried there, however many
// answers come. As root, whom no mode bits stop, the folder is a file system mounted read-only.
TEST(EndeZuEnde, NurLesbarerDatenordner)
{
    std::unique_ptr<KleinesLaufwerk> laufwerk;
    QTemporaryDir eigenes;
    QString ordner = eigenes.path();
    if (::geteuid() == 0) {
        laufwerk = std::make_unique<KleinesLaufwerk>(Dateisystem::Tmpfs);
        if (!laufwerk->fehlt().empty())
            GTEST_SKIP() << laufwerk->fehlt();
        ordner = QFileInfo(laufwerk->pfad(u"Archiv"_s)).absolutePath();
    }
    ASSERT_TRUE(QDir(ordner).mkpath(u"Archiv"_s));
    schreibeBytes(ordner + u"/Archiv/A260109.csv"_s, "01.01.26;00:15:00;A000;09.01.26;Datum\r\n");
    if (laufwerk) {
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(ordner).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(ordner + u"/Archiv"_s).constData(), 0555), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(ordner).constData(), 0555), 0);
    }
    WarmexProzess warmex;
    ASSERT_TRUE(warmex.start({u"--simulation"_s, u"--data-dir"_s, ordner}));
    for (const char* anfrage : {"V", "P", "A", "V"}) {
        warmex.befehl(anfrage);
        EXPECT_FALSE(warmex.status().isEmpty());
        QTest::qWait(1100);  // a cycle in between: each answer is taken
    }
    warmex.p.kill();
    warmex.p.waitForFinished(5000);
    const QStringList zeilen = QString::fromLocal8Bit(warmex.p.readAllStandardError()).split(u'\n');
    EXPECT_EQ(zeilen.filter(u"data folder"_s),
              QStringList{u"warmex: data folder %1 cannot be written (read-only, or another user's): no daily files "
                          u"and no value history are written there"_s.arg(ordner)})
        << zeilen.join(u'\n').toStdString();
    EXPECT_TRUE(zeilen.filter(u"history file"_s).isEmpty()) << zeilen.join(u'\n').toStdString();
    EXPECT_EQ(QDir(ordner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"Archiv"_s});
    EXPECT_EQ(QDir(ordner + u"/Archiv"_s).entryList(QDir::Files), QStringList{u"A260109.csv"_s});
    if (!laufwerk) {
        ::chmod(QFile::encodeName(ordner).constData(), 0755);
        ::chmod(QFile::encodeName(ordner + u"/Archiv"_s).constData(), 0755);
    }
}
