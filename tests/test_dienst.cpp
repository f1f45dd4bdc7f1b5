// Warmex without a window: the headless process against the controller emulator on a pseudo
// terminal, with no display variables at all, and the same runner in this process with a clock
// the test sets.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/dienst.h"
#include "common/ansi.h"
#include "common/satz.h"
#include "kern/anfrage.h"
#include "kern/simulation.h"
#include "kern/umgebung.h"
#include "link/geraetehinweis.h"
#include "tests/laufwerk.h"
#include "tests/prozesse.h"
#include "tests/pseudoterminal.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;
using namespace Qt::StringLiterals;

namespace {

/// Every archive answer in the emulator's trace, by the name of its daily file: the bytes of the
/// lines A001 to A020 as sent.
std::map<QString, std::set<QByteArray>> archivAntworten(const QStringList& protokoll)
{
    std::map<QString, std::set<QByteArray>> antworten;
    QString name;
    QByteArray zeilen;
    auto fertig = [&] {
        if (!name.isEmpty())
            antworten[name].insert(zeilen);
        name.clear();
        zeilen.clear();
    };
    for (const QString& z : protokoll) {
        // Control characters sent between lines ("> <DLE>") are no lines of an answer.
        if (!z.startsWith(u"> ") || z.startsWith(u"> <"))
            continue;
        const auto satz = leseSatz(QStringView(z).sliced(2));
        if (!satz || !satz->kennung.startsWith(u'A')) {
            fertig();
            continue;
        }
        if (satz->kennung == u"A000") {
            fertig();
            const QString& d = satz->wert;
            name = u'A' + d.mid(6, 2) + d.mid(3, 2) + d.mid(0, 2) + u".csv"_s;
        } else if (!name.isEmpty()) {
            zeilen += zuAnsi(QStringView(z).sliced(2)) + "\r\n";
        }
    }
    fertig();
    return antworten;
}

}  // namespace

// The start-up "P" and the "A" at start reach the emulator, the day's file holds the lines the
// emulator sent, every event has its line on standard error, and SIGTERM ends it with status 0
// and the port closed.
TEST(OhneFenster, AnlaufArchivUndSigterm)
{
    Datenwurzel a;
    ReglerProzess regler;
    ASSERT_TRUE(
        regler.start({u"--link"_s, a.link, u"--trace"_s, u"--seed"_s, u"3"_s, u"--start"_s, u"2026-01-10T08:00:00"_s}));
    OhneFensterProzess warmex;
    ASSERT_TRUE(warmex.start(a, {u"--port"_s, a.link, u"--data-dir"_s, a.wurzel.path()}));

    const QString datei = a.archiv(u"A260109.csv"_s);
    ASSERT_TRUE(warmex.warteAufZeile(u"daily file "_s + datei + u" written"_s))
        << warmex.zeilen().join(u'\n').toStdString();
    const QStringList prot = regler.protokoll(50);
    EXPECT_EQ(prot.filter(QRegularExpression(u"^< "_s)), (QStringList{u"< P"_s, u"< A"_s}));
    const auto antworten = archivAntworten(prot);
    ASSERT_EQ(antworten.count(u"A260109.csv"_s), 1u);
    const QByteArray erwartet = *antworten.at(u"A260109.csv"_s).begin();
    EXPECT_EQ(erwartet.count("\r\n"), 17);
    EXPECT_EQ(leseBytes(datei), erwartet);

    ::kill(pid_t(warmex.p.processId()), SIGTERM);
    ASSERT_TRUE(warmex.p.waitForFinished(5000));
    EXPECT_EQ(warmex.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(warmex.p.exitCode(), 0);
    const QStringList erwarteteZeilen = {
        u"warmex: serial line "_s + a.link + u" opened at 19200,N,8,1"_s,
        u"warmex: daily archive request at 00:15, variables only as pushed"_s,
        u"warmex: request P sent (start-up)"_s,
        u"warmex: request A sent (archive at start)"_s,
        u"warmex: daily file "_s + datei + u" written"_s,
        u"warmex: stopped by SIGTERM; serial line closed"_s,
    };
    EXPECT_EQ(warmex.zeilen(), erwarteteZeilen);
    EXPECT_EQ(warmex.p.readAllStandardOutput(), "") << "nothing on standard output";
}

// Without a window the value history is kept as well: a polled V answer becomes a row.
TEST(OhneFenster, VerlaufWirdAufgezeichnet)
{
    Datenwurzel a;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, a.link, u"--seed"_s, u"5"_s}));
    OhneFensterProzess warmex;
    ASSERT_TRUE(warmex.start(
        a, {u"--port"_s, a.link, u"--data-dir"_s, a.wurzel.path(), u"--poll"_s, u"1"_s, u"--archive-at"_s, u"off"_s}));
    const QDir verlauf(a.wurzel.filePath(u"Verlauf"_s));
    EXPECT_TRUE(warteBis([&] {
        const QStringList tage = verlauf.entryList({u"*.csv"_s}, QDir::Files);
        return !tage.isEmpty() && leseBytes(verlauf.filePath(tage.first())).count("\r\n") >= 2;
    })) << warmex.zeilen().join(u'\n').toStdString();
    ::kill(pid_t(warmex.p.processId()), SIGTERM);
    EXPECT_TRUE(warmex.p.waitForFinished(5000));
}

// The window mode without a display says so in one line instead of aborting, and a wrong option
// is named first. A display that is named but has no server behind it is the same: status 2 and
// one line, no abort and no core dump.
TEST(OhneFenster, FenstermodusOhneAnzeige)
{
    // :99 as a user would mistype it, unless a server of this machine has it.
    int frei = 99;
    while (QFileInfo::exists(u"/tmp/.X11-unix/X%1"_s.arg(frei)))
        ++frei;
    const QString tot = u":%1"_s.arg(frei);
    struct Fall {
        QStringList args;
        QString anzeige;
        int status;
        QString meldung;
    };
    const Fall faelle[] = {
        {{}, {}, 2, u"warmex: no display: DISPLAY and WAYLAND_DISPLAY are not set; --headless runs without a window"_s},
        {{u"--unbekannt"_s}, {}, 1, u"unbekannt"_s},
        {{}, tot, 2, u"warmex: no display: cannot open DISPLAY=%1; --headless runs without a window"_s.arg(tot)},
        {{u"--simulation"_s}, tot, 2, u"warmex: no display: cannot open DISPLAY=%1; --headless"_s.arg(tot)},
        {{u"--unbekannt"_s}, tot, 1, u"unbekannt"_s},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.anzeige.toStdString() + ' ' + f.args.join(u' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        if (!f.anzeige.isEmpty())
            env.insert(u"DISPLAY"_s, f.anzeige);
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("WARMEX_BIN"), f.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        const QByteArray fehler = p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << fehler.constData();
        EXPECT_EQ(p.exitCode(), f.status) << fehler.constData();
        EXPECT_TRUE(fehler.contains(f.meldung.toLocal8Bit())) << fehler.constData();
        if (f.status == 2) {
            EXPECT_EQ(fehler.count('\n'), 1) << "one line, nothing of the platform's own:\n" << fehler.constData();
        }
    }
}

// A second Warmex on the same line attaches to the first one's: the request it makes at start
// goes out on the line, and the first one goes on with its line.
TEST(OhneFenster, ZweiterWarmexAufDerselbenLeitung)
{
    Datenwurzel a, b;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, a.link, u"--trace"_s}));
    OhneFensterProzess erster;
    ASSERT_TRUE(erster.start(a, {u"--port"_s, a.link, u"--data-dir"_s, a.wurzel.path(), u"--poll"_s, u"1"_s}));
    ASSERT_TRUE(erster.warteAufZeile(u"opened"_s));
    ASSERT_TRUE(warteBis([&] { return regler.protokoll(50).count(u"< P"_s) == 1; }, 5000));
    OhneFensterProzess zweiter;
    ASSERT_TRUE(zweiter.start(b, {u"--port"_s, regler.pfad, u"--data-dir"_s, b.wurzel.path()}));
    ASSERT_TRUE(zweiter.warteAufZeile(u"warmex: line "_s + regler.pfad + u" attached through "_s))
        << zweiter.alles().toStdString();
    EXPECT_TRUE(zweiter.alles().contains(u" of Warmex (PID %1)"_s.arg(erster.p.processId())));
    EXPECT_TRUE(warteBis([&] { return regler.protokoll(50).count(u"< P"_s) == 2; }, 5000))
        << "the second one's start-up request";
    const qsizetype vorher = regler.protokoll(50).count(u"< V"_s);
    EXPECT_TRUE(warteBis([&] { return regler.protokoll(50).count(u"< V"_s) > vorher + 1; }, 5000))
        << "the first one polls on";
    EXPECT_TRUE(erster.zeilen().filter(u"lost"_s).isEmpty()) << erster.alles().toStdString();
}

// A port that cannot be opened ends the start at once with a message and a non-zero status,
// without any window to show it in.
TEST(OhneFenster, PortFehltBeimStart)
{
    Datenwurzel a;
    OhneFensterProzess warmex;
    const QString fehlt = a.wurzel.filePath(u"kein.tty"_s);
    ASSERT_TRUE(warmex.start(a, {u"--port"_s, fehlt, u"--data-dir"_s, a.wurzel.path()}));
    ASSERT_TRUE(warmex.p.waitForFinished(5000));
    EXPECT_EQ(warmex.p.exitCode(), 1);
    // Then the serial devices of this machine, whichever they are, and where to choose one.
    const QStringList zeilen = warmex.zeilen();
    EXPECT_EQ(zeilen.value(0),
              u"warmex: cannot open serial line "_s + fehlt + u": Fehler (1): No such file or directory"_s);
    EXPECT_EQ(zeilen.value(zeilen.size() - 1),
              u"warmex: choose one with --port DEVICE or port=DEVICE in "_s + a.konfig());
}

// A device this user may not open: the group that owns it and the command that lets the user
// in, in the box (whose lines go to standard error too) and in the log without a window. As root
// the program runs as nobody, for whom the device is closed; otherwise it is closed to its owner.
TEST(OhneFenster, GesperrtesGeraetNenntGruppe)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    const QString geraet = pty.slave();
    const QByteArray pfad = QFile::encodeName(geraet);
    const bool alsRoot = ::geteuid() == 0;
    QString benutzer = u"nobody"_s;
    if (alsRoot) {
        if (const group* g = ::getgrnam("dialout")) {
            ASSERT_EQ(::chown(pfad.constData(), uid_t(-1), g->gr_gid), 0);
        }
        ASSERT_EQ(::chmod(pfad.constData(), 0660), 0);
    } else {
        benutzer = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        ASSERT_EQ(::chmod(pfad.constData(), 0060), 0);
    }
    const QString gruppe = QFileInfo(geraet).group();
    ASSERT_FALSE(gruppe.isEmpty());
    // A folder the program may use whoever it runs as.
    QTemporaryDir wurzel;
    for (const QString& ordner : {wurzel.path(), wurzel.filePath(u"Archiv"_s), wurzel.filePath(u"Jahr"_s)}) {
        ASSERT_TRUE(QDir().mkpath(ordner));
        ASSERT_EQ(::chmod(QFile::encodeName(ordner).constData(), 0777), 0);
    }
    // The build folder may be closed to other users (a checkout in a private temporary folder):
    // the program runs from a copy in the open one.
    QString programm = qEnvironmentVariable("WARMEX_BIN");
    if (alsRoot) {
        const QString kopie = wurzel.filePath(u"warmex"_s);
        ASSERT_TRUE(QFile::copy(programm, kopie));
        ASSERT_EQ(::chmod(QFile::encodeName(kopie).constData(), 0755), 0);
        programm = kopie;
    }
    struct Fall {
        const char* name;
        bool fenster;
        QStringList zeilen;
    };
    const Fall faelle[] = {
        {"ohne Fenster",
         false,
         {u"warmex: cannot open serial line "_s + geraet + u": Fehler (2): "_s,
          u"warmex: %1 belongs to the group %2; add the user with `sudo usermod -aG %2 %3`, then log in again"_s.arg(
              geraet, gruppe, benutzer)}},
        {"Fenster",
         true,
         {u"warmex: cannot open serial line "_s + geraet + u": Fehler (2): "_s,
          u"warmex: %1 belongs to the group %2; add the user with `sudo usermod -aG %2 %3`, then log in again"_s.arg(
              geraet, gruppe, benutzer)}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        if (f.fenster)
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, wurzel.path());
        env.insert(u"HOME"_s, wurzel.path());
        p.setProcessEnvironment(env);
        if (alsRoot) {
            p.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(99);
            });
        }
        QStringList args{u"--port"_s, geraet, u"--data-dir"_s, wurzel.path()};
        if (!f.fenster)
            args.prepend(u"--headless"_s);
        p.start(programm, args);
        ASSERT_TRUE(p.waitForStarted(5000));
        QByteArray fehler;
        auto zeilen = [&] {
            fehler += p.readAllStandardError();
            return QString::fromLocal8Bit(fehler).split(u'\n', Qt::SkipEmptyParts);
        };
        // The window's box waits for its OK; the lines stand on standard error before it shows.
        EXPECT_TRUE(warteBis([&] { return zeilen().contains(f.zeilen.constLast()); }, 10000))
            << zeilen().join(u'\n').toStdString();
        // The first line ends in the system's text: "Permission denied", or a lock file in
        // /run/lock the user may not take over.
        QStringList alle = zeilen();
        const auto ab = std::find_if(alle.begin(), alle.end(),
                                     [&](const QString& z) { return z.startsWith(f.zeilen.constFirst()); });
        ASSERT_NE(ab, alle.end()) << alle.join(u'\n').toStdString();
        alle.erase(alle.begin(), ab);
        alle[0].truncate(f.zeilen.constFirst().size());
        EXPECT_EQ(alle.mid(0, f.zeilen.size()), f.zeilen);
        if (!f.fenster) {
            EXPECT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(5000));
            EXPECT_EQ(p.exitCode(), 1);
        }
        p.kill();
        p.waitForFinished(5000);
    }
}

// What the hint says of a device by its owner and rights, to the user nobody: of a device only
// root may open, who owns it and that this user may not, for joining root's group is no remedy;
// of one every user may read but only its group write, the group to join, since the line is
// read and written.
TEST(OhneFenster, GeraeteHinweisNachBesitzUndRechten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a device to root and run the program as nobody";
    const group* dialout = ::getgrnam("dialout");
    if (!dialout)
        GTEST_SKIP() << "no group dialout on this machine";
    QTemporaryDir wurzel;
    for (const QString& ordner : {wurzel.path(), wurzel.filePath(u"Archiv"_s), wurzel.filePath(u"Jahr"_s)}) {
        ASSERT_TRUE(QDir().mkpath(ordner));
        ASSERT_EQ(::chmod(QFile::encodeName(ordner).constData(), 0777), 0);
    }
    // The build folder may be closed to nobody.
    const QString programm = wurzel.filePath(u"warmex"_s);
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("WARMEX_BIN"), programm));
    ASSERT_EQ(::chmod(QFile::encodeName(programm).constData(), 0755), 0);

    struct Fall {
        const char* name;
        gid_t gruppe;
        mode_t rechte;
        const char* hinweis;  // %1 the device
    };
    const Fall faelle[] = {
        {"root:root rw-rw----", 0, 0660, "warmex: %1 belongs to root:root; the user nobody may not open it"},
        {"root:dialout rw-rw-r--", dialout->gr_gid, 0664,
         "warmex: %1 belongs to the group dialout; add the user with `sudo usermod -aG dialout nobody`, then log in "
         "again"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        PseudoTerminal pty;
        ASSERT_TRUE(pty.ok());
        const QByteArray pfad = QFile::encodeName(pty.slave());
        ASSERT_EQ(::chown(pfad.constData(), 0, f.gruppe), 0);
        ASSERT_EQ(::chmod(pfad.constData(), f.rechte), 0);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"XDG_CONFIG_HOME"_s, wurzel.path());
        env.insert(u"HOME"_s, wurzel.path());
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
        p.start(programm, {u"--headless"_s, u"--port"_s, pty.slave(), u"--data-dir"_s, wurzel.path()});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 1);
        QStringList zeilen = QString::fromLocal8Bit(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        const auto ab = std::find_if(zeilen.begin(), zeilen.end(),
                                     [](const QString& z) { return z.startsWith(u"warmex: cannot open serial line"); });
        ASSERT_NE(ab, zeilen.end()) << zeilen.join(u'\n').toStdString();
        zeilen.erase(zeilen.begin(), ab + 1);
        EXPECT_EQ(zeilen, QStringList{QString::fromUtf8(f.hinweis).arg(pty.slave())});
    }

    // The window's box says the same in its German words.
    GeraeteHinweis h;
    h.gesperrt = u"/dev/ttyS0"_s;
    h.besitzer = h.gruppe = u"root"_s;
    h.benutzer = u"erika"_s;
    EXPECT_EQ(hinweisText(h), QStringList{u"/dev/ttyS0 gehört root:root; der Benutzer erika darf es nicht öffnen."_s});
}

// A malformed setting names its key and file and is passed over; a malformed option ends the
// start with status 2.
TEST(OhneFenster, EinstellungenAusDerDatei)
{
    Datenwurzel a;
    const QString konf = a.wurzel.filePath(u"config/warmex/warmex.conf"_s);
    schreibeBytes(konf,
                  "[General]\nport=" + QFile::encodeName(a.wurzel.filePath(u"kein.tty"_s)) + "\narchive-at=25:00\n");
    OhneFensterProzess warmex;
    ASSERT_TRUE(warmex.start(a, {u"--data-dir"_s, a.wurzel.path()}));
    ASSERT_TRUE(warmex.p.waitForFinished(5000));
    EXPECT_EQ(
        warmex.zeilen().mid(0, 2),
        (QStringList{u"warmex: "_s + konf
                         + u": \"archive-at\" has the malformed value \"25:00\" (expected HH:MM or off); ignored"_s,
                     u"warmex: cannot open serial line "_s + a.wurzel.filePath(u"kein.tty"_s)
                         + u": Fehler (1): No such file or directory"_s}));
    EXPECT_EQ(warmex.zeilen().constLast(), u"warmex: choose one with --port DEVICE or port=DEVICE in "_s + konf);

    OhneFensterProzess falsch;
    ASSERT_TRUE(falsch.start(a, {u"--poll"_s, u"-1"_s}));
    ASSERT_TRUE(falsch.p.waitForFinished(5000));
    EXPECT_EQ(falsch.p.exitCode(), 2);
    EXPECT_EQ(falsch.zeilen().value(0),
              u"warmex: --poll: malformed value \"-1\" (expected whole seconds from 0 (off) to 86400)"_s);

    OhneFensterProzess leer;
    ASSERT_TRUE(leer.start(a, {u"--config"_s, QString()}));
    ASSERT_TRUE(leer.p.waitForFinished(5000));
    EXPECT_EQ(leer.p.exitCode(), 2);
    EXPECT_EQ(leer.zeilen().value(0), u"warmex: --config: malformed value \"\" (expected a file)"_s);
}

// The same runner in this process, on the emulator's line, with the clock set by the test: the
// day's time a minute after start sends a second "A" exactly when the clock gets there.
TEST(OhneFenster, ArchivzeitMitGestellterUhr)
{
    Datenwurzel a;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, a.link, u"--trace"_s, u"--start"_s, u"2026-01-10T10:00:00"_s}));
    TestProgramm t(true, a.link);
    t.uhr.stellen(QDateTime(QDate(2026, 1, 10), QTime(10, 0)));
    t.programm->umgebung().anfragezeiten.archivUm = QTime(10, 1);
    Dienst dienst(t.betrieb());
    ASSERT_TRUE(dienst.starte());
    auto anfragen = [&] { return regler.protokoll(50).filter(QRegularExpression(u"^< "_s)); };
    ASSERT_TRUE(warteBis([&] {
        dienst.takt();
        return anfragen().size() == 2;
    })) << anfragen().join(u' ').toStdString();
    EXPECT_EQ(anfragen(), (QStringList{u"< P"_s, u"< A"_s}));
    for (int n = 0; n < 3; ++n) {
        t.uhr.stellen(QDateTime(QDate(2026, 1, 10), QTime(10, 0, 59)));
        dienst.takt();
    }
    EXPECT_EQ(anfragen().size(), 2) << "not before its minute";
    t.uhr.stellen(QDateTime(QDate(2026, 1, 10), QTime(10, 1)));
    dienst.takt();
    EXPECT_TRUE(warteBis([&] { return anfragen().size() == 3; }, 3000));
    EXPECT_EQ(anfragen().value(2), u"< A"_s);
    dienst.beende(u"the test"_s);
    EXPECT_FALSE(t.programm->com().istOffen());
}

// A daily file with a safe name that cannot be written (here a folder stands in its place) is
// named once with the system's reason, though the cycles go on; the day is asked for again after
// the first pause and written once the way is free. Refused again later, it is named again.
TEST(OhneFenster, AbgelehnteTagesdateiEinmalGemeldet)
{
    Datenwurzel a;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start({u"--link"_s, a.link, u"--start"_s, u"2026-01-10T10:00:00"_s}));
    TestProgramm t(true, a.link);
    t.uhr.stellen(QDateTime(QDate(2026, 1, 10), QTime(10, 0)));
    t.programm->umgebung().anfragezeiten.archivUm = QTime(0, 15);
    const QString datei = QDir(t.archiv()).filePath(u"A260109.csv"_s);
    ASSERT_TRUE(QDir().mkdir(datei));
    Dienst dienst(t.betrieb());
    Fehlerausgabe fehler;
    ASSERT_TRUE(dienst.starte());
    const QString abgelehnt = u"warmex: daily file "_s + datei + u" not written: "_s;
    QByteArray text;
    const auto zeilen = [&] { return QString::fromLocal8Bit(text = fehler.bisher()).split(u'\n'); };
    ASSERT_TRUE(warteBis([&] {
        dienst.takt();
        return !zeilen().filter(abgelehnt).isEmpty();
    })) << text.constData();
    for (int n = 0; n < 5; ++n)
        dienst.takt();
    EXPECT_EQ(zeilen().filter(abgelehnt).size(), 1) << text.constData();

    ASSERT_TRUE(QDir().rmdir(datei));
    t.uhr.stellen(QDateTime(QDate(2026, 1, 10), QTime(10, 2)));
    ASSERT_TRUE(warteBis([&] {
        dienst.takt();
        return zeilen().contains(u"warmex: daily file "_s + datei + u" kept after 2 requests"_s);
    })) << text.constData();
    EXPECT_EQ(zeilen().count(u"warmex: daily file "_s + datei + u" written"_s), 1) << text.constData();
    EXPECT_EQ(zeilen()
                  .filter(u"request A sent (again, retry 1; the day was not kept: daily file A260109.csv not "
                          u"written: "_s)
                  .size(),
              1)
        << text.constData();
    EXPECT_EQ(leseBytes(datei).count("\r\n"), 17);

    ASSERT_TRUE(QFile::remove(datei) && QDir().mkdir(datei));
    SendeAnfrage(t.k(), u"A");
    EXPECT_TRUE(warteBis([&] {
        dienst.takt();
        return zeilen().filter(abgelehnt).size() == 2;
    })) << text.constData();
    dienst.beende(u"the test"_s);
}

// Polls have no line each: the start names the interval, and the log speaks only when polls go
// unanswered (once, however many follow) and when the answers come again.
TEST(OhneFenster, AbfragenOhneZeileJeAnfrage)
{
    TestProgramm t;  // on a line nobody answers
    PseudoTerminal& pty = *t.leitung;
    const QDateTime start(QDate(2026, 1, 10), QTime(10, 0));
    t.uhr.stellen(start);
    t.programm->umgebung().anfragezeiten.abfrageSekunden = 1;
    Fehlerausgabe ausgabe;
    Dienst dienst(t.betrieb());
    ASSERT_TRUE(dienst.starte());
    int sekunde = 0;
    auto takte = [&](int n) {
        for (int i = 0; i < n; ++i) {
            t.uhr.stellen(start.addSecs(++sekunde));
            dienst.takt();
        }
    };
    takte(7);
    EXPECT_EQ(pty.lies(300), "PVVVVVV");
    ASSERT_TRUE(pty.schreibe(zuAnsi(simAntwortText(u"V"))));
    ASSERT_TRUE(warteBis([&] { return t.puffer().text().contains(u"V016"_s); }, 3000));
    // The sample answer stops at V016, so it counts with the first quiet cycle.
    takte(4);
    EXPECT_EQ(pty.lies(300), "VVVV");
    dienst.beende(u"the test"_s);
    EXPECT_EQ(
        QString::fromLocal8Bit(ausgabe.text()).split(u'\n', Qt::SkipEmptyParts),
        (QStringList{u"warmex: serial line "_s + pty.slave() + u" opened at 19200,N,8,1"_s,
                     u"warmex: daily archive request off, variables every 1 s"_s,
                     u"warmex: request P sent (start-up)"_s, u"warmex: no answer to the last 3 polled V requests"_s,
                     u"warmex: the controller answers the polled V requests again"_s,
                     u"warmex: no answer to the last 3 polled V requests"_s,
                     u"warmex: stopped by the test; serial line closed"_s}));

    // The simulated controller answers every poll with the same sample: never "no answer".
    TestProgramm sim;
    sim.uhr.stellen(start);
    sim.programm->umgebung().simulation = true;
    sim.z().SimModus = 1;
    sim.programm->umgebung().anfragezeiten.abfrageSekunden = 1;
    Fehlerausgabe simAusgabe;
    Dienst simDienst(sim.betrieb());
    ASSERT_TRUE(simDienst.starte());
    for (int n = 1; n <= 8; ++n) {
        sim.uhr.stellen(start.addSecs(n));
        simDienst.takt();
    }
    simDienst.beende(u"the test"_s);
    const QString simText = QString::fromLocal8Bit(simAusgabe.text());
    EXPECT_TRUE(simText.contains(u"variables every 1 s"_s)) << simText.toStdString();
    EXPECT_FALSE(simText.contains(u"no answer"_s)) << simText.toStdString();
}

// Killed without warning again and again while daily files are being written, at the line's real
// pace: every daily file left behind is one whole answer as the emulator sent it, never a part
// of one and never empty.
TEST(OhneFenster, SigkillLaesstNurGanzeTagesdateien)
{
    Datenwurzel a;
    ReglerProzess regler;
    // A simulated day of six seconds, so that each start finds a new day to fetch.
    ASSERT_TRUE(
        regler.start({u"--link"_s, a.link, u"--trace"_s, u"--seed"_s, u"5"_s, u"--start"_s, u"2026-02-01T00:00:30"_s,
                      u"--day-minutes"_s, u"0.1"_s, u"--baud-pace"_s, u"--push"_s, u"3"_s}));
    for (int runde = 0; runde < 8; ++runde) {
        OhneFensterProzess warmex;
        ASSERT_TRUE(warmex.start(a, {u"--port"_s, a.link, u"--data-dir"_s, a.wurzel.path()}));
        ASSERT_TRUE(warmex.warteAufZeile(u" written"_s)) << runde << warmex.zeilen().join(u'\n').toStdString();
        // Killed right on the first file, or a little later, in the middle of the next cycles.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < runde * 90)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ::kill(pid_t(warmex.p.processId()), SIGKILL);
        ASSERT_TRUE(warmex.p.waitForFinished(5000));

        const auto antworten = archivAntworten(regler.protokoll(50));
        const QStringList dateien = QDir(a.wurzel.filePath(u"Archiv"_s)).entryList({u"A*.csv"_s}, QDir::Files);
        ASSERT_FALSE(dateien.isEmpty());
        for (const QString& name : dateien) {
            const QByteArray inhalt = leseBytes(a.archiv(name));
            EXPECT_EQ(inhalt.count("\r\n"), 17) << runde << ' ' << name.toStdString();
            ASSERT_TRUE(antworten.count(name)) << name.toStdString();
            EXPECT_TRUE(antworten.at(name).count(inhalt))
                << runde << ' ' << name.toStdString() << " is no answer the emulator sent:\n"
                << inhalt.toStdString();
        }
    }
}

// SIGTERM, SIGINT or SIGHUP right after an archive answer came, before a cycle could find it
// whole: the day is written before the program ends, with status 0.
TEST(OhneFenster, StoppsignalSchreibtDenTagDerEbenKam)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (const int nachMs : {50, 200}) {
            SCOPED_TRACE(::testing::Message() << ::strsignal(signal) << " after " << nachMs << " ms");
            Datenwurzel a;
            PseudoTerminal pty;
            ASSERT_TRUE(pty.ok());
            OhneFensterProzess warmex;
            ASSERT_TRUE(warmex.start(
                a, {u"--port"_s, pty.slave(), u"--data-dir"_s, a.wurzel.path(), u"--archive-at"_s, u"off"_s}));
            ASSERT_TRUE(warmex.warteAufZeile(u"request P sent"_s)) << warmex.alles().toStdString();
            ASSERT_TRUE(pty.schreibe(zuAnsi(simAntwortText(u"A"))));
            QThread::msleep(nachMs);
            ::kill(pid_t(warmex.p.processId()), signal);
            ASSERT_TRUE(warmex.p.waitForFinished(5000));
            EXPECT_EQ(warmex.p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(warmex.p.exitCode(), 0);
            EXPECT_EQ(leseBytes(a.archiv(u"A110631.csv"_s)),
                      leseBytes(QDir(qEnvironmentVariable("WARMEX_TESTDATA")).filePath(u"A110631.csv"_s)))
                << warmex.alles().toStdString();
        }
    }
}

// The disk is full when the day is asked for: the failure is told with its reason, the day is
// asked for again after the first pause, and once there is room it lands whole.
TEST(OhneFenster, TagNachVollerPlatteNachgeholt)
{
    KleinesLaufwerk lw(Dateisystem::Tmpfs);
    if (!lw.fehlt().empty())
        GTEST_SKIP() << lw.fehlt();
    for (const char* ordner : {"Archiv", "Jahr"})
        ASSERT_TRUE(QDir(lw.pfad(QString())).mkdir(QString::fromLatin1(ordner)));
    lw.fuelle();
    Datenwurzel a;
    ReglerProzess regler;
    ASSERT_TRUE(
        regler.start({u"--link"_s, a.link, u"--trace"_s, u"--seed"_s, u"3"_s, u"--start"_s, u"2026-01-10T08:00:00"_s}));
    OhneFensterProzess warmex;
    ASSERT_TRUE(warmex.start(a, {u"--port"_s, a.link, u"--data-dir"_s, lw.pfad(QString())}));
    const QString datei = lw.pfad(u"Archiv/A260109.csv"_s);
    ASSERT_TRUE(warmex.warteAufZeile(u"daily file "_s + datei + u" not written: No space left on device"_s))
        << warmex.alles().toStdString();
    for (const QString& f : QDir(lw.pfad(QString())).entryList({u"fuellung*"_s}, QDir::Files))
        ASSERT_TRUE(QFile::remove(lw.pfad(f)));
    ASSERT_TRUE(warmex.warteAufZeile(u"daily file "_s + datei + u" written"_s, 90000)) << warmex.alles().toStdString();
    EXPECT_FALSE(warmex.zeilen()
                     .filter(u"request A sent (again, retry 1; the day was not kept: daily file A260109.csv "
                             u"not written: No space left on device)"_s)
                     .isEmpty())
        << warmex.alles().toStdString();
    ASSERT_TRUE(warmex.warteAufZeile(u"daily file "_s + datei + u" kept after 2 requests"_s, 3000))
        << warmex.alles().toStdString();
    const auto antworten = archivAntworten(regler.protokoll(50));
    ASSERT_EQ(antworten.count(u"A260109.csv"_s), 1u);
    EXPECT_EQ(antworten.at(u"A260109.csv"_s).count(leseBytes(datei)), 1u) << "one of the day's answers, byte for byte";
    ::kill(pid_t(warmex.p.processId()), SIGTERM);
    EXPECT_TRUE(warmex.p.waitForFinished(5000));
}

namespace {

/// Passes the bytes between the emulator's line and a pseudo terminal of Warmex's, both ways, on
/// a thread of its own, and notes when the last byte of each V answer (the line end of its V016)
/// went to Warmex: the emulator's trace tells when an answer is queued, not when it is through.
class Zwischenstecker {
public:
    Zwischenstecker(const QString& reglerLeitung, PseudoTerminal& warmex) : m_warmex(warmex)
    {
        m_regler = ::open(QFile::encodeName(reglerLeitung).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        if (m_regler >= 0 && ::tcgetattr(m_regler, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(m_regler, TCSANOW, &t);
        }
        m_faden = std::thread([this] { laufe(); });
    }
    ~Zwischenstecker()
    {
        m_ende = true;
        m_faden.join();
        if (m_regler >= 0)
            ::close(m_regler);
    }
    [[nodiscard]] bool ok() const { return m_regler >= 0; }
    /// Controller stamp ("dd.mm.yy;hh:mm:ss") and PC time of each V answer's last byte.
    std::vector<std::pair<QString, QDateTime>> letzteZeichen()
    {
        std::lock_guard lock(m_sperre);
        return m_letzte;
    }

private:
    void laufe()
    {
        QByteArray zeile;
        while (!m_ende) {
            if (const QByteArray anfragen = m_warmex.lies(10); !anfragen.isEmpty()) [[maybe_unused]]
                const ssize_t n = ::write(m_regler, anfragen.constData(), size_t(anfragen.size()));
            pollfd p{m_regler, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            char puffer[256];
            const ssize_t n = ::read(m_regler, puffer, sizeof puffer);
            for (ssize_t i = 0; i < n; ++i) {
                m_warmex.schreibe(QByteArray(1, puffer[i]));
                zeile += puffer[i];
                if (puffer[i] != '\n')
                    continue;
                if (const qsizetype k = zeile.indexOf(";V016;"); k >= 17) {
                    std::lock_guard lock(m_sperre);
                    m_letzte.emplace_back(QString::fromLatin1(zeile.mid(k - 17, 17)), QDateTime::currentDateTime());
                }
                zeile.clear();
            }
        }
    }

    PseudoTerminal& m_warmex;
    int m_regler = -1;
    std::atomic<bool> m_ende = false;
    std::mutex m_sperre;
    std::vector<std::pair<QString, QDateTime>> m_letzte;
    std::thread m_faden;
};

}  // namespace

// The emulator pushing framed V answers byte by byte at the line's pace, with control characters
// between lines: the main window shows every answer in the cycle after its last byte, the value
// history records each once, and the day's file is the emulator's answer byte for byte.
TEST(OhneFenster, JedeAntwortImZyklusNachIhremLetztenZeichen)
{
    Datenwurzel a;
    ReglerProzess regler;
    // An answer sent byte by byte takes almost three seconds here; pushed every five, it stands
    // alone on the line, and an answer it follows has long been complete.
    ASSERT_TRUE(regler.start({u"--link"_s, a.link, u"--trace"_s, u"--seed"_s, u"13"_s, u"--push"_s, u"5"_s,
                              u"--chunks"_s, u"1"_s, u"--baud-pace"_s, u"--control-chars"_s}));
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    Zwischenstecker stecker(a.link, pty);
    ASSERT_TRUE(stecker.ok());
    WarmexProzess warmex;
    ASSERT_TRUE(
        warmex.start({u"--port"_s, pty.slave(), u"--data-dir"_s, a.wurzel.path(), u"--archive-at"_s, u"00:15"_s}));
    std::map<QString, QDateTime> gezeigt;  // controller stamp -> when the window first showed it
    QDateTime ab;  // the first value shown: what came before lay waiting on the line, in one piece
    QElapsedTimer dauer;
    dauer.start();
    while (stecker.letzteZeichen().size() < 9 && dauer.elapsed() < 70000) {
        const QJsonObject s = warmex.status();
        const QString stempel = s.value(u"Text2"_s).toString() + u';' + s.value(u"Text3"_s).toString();
        gezeigt.try_emplace(stempel, QDateTime::currentDateTime());
        if (!ab.isValid() && !s.value(u"Text3"_s).toString().isEmpty())
            ab = QDateTime::currentDateTime().addSecs(1);
        QThread::msleep(40);
    }
    const auto letzte = stecker.letzteZeichen();
    ASSERT_GE(letzte.size(), 9u);
    int geprueft = 0;
    for (const auto& [s, ankunft] : letzte) {
        if (&s == &letzte.back().first)
            break;  // its cycle may not have come yet
        if (ankunft < ab)
            continue;  // it lay waiting on the line before the window was up
        ++geprueft;
        ASSERT_TRUE(gezeigt.count(s)) << "never shown: " << s.toStdString();
        EXPECT_LE(ankunft.msecsTo(gezeigt.at(s)), 1150) << s.toStdString();
    }
    EXPECT_GE(geprueft, 6);

    std::map<QString, int> zeilen;  // controller stamp -> rows
    const QDir verlauf(a.wurzel.filePath(u"Verlauf"_s));
    for (const QString& tag : verlauf.entryList({u"*.csv"_s}, QDir::Files))
        for (const QByteArray& zeile : leseBytes(verlauf.filePath(tag)).split('\n').mid(1))
            if (const QStringList f = QString::fromUtf8(zeile).split(u';'); f.size() > 3)
                ++zeilen[f[1] + u';' + f[2]];
    for (std::size_t i = 0; i + 1 < letzte.size(); ++i) {
        if (letzte[i].second >= ab) {
            EXPECT_EQ(zeilen[letzte[i].first], 1) << letzte[i].first.toStdString();
        }
    }

    const auto antworten = archivAntworten(regler.protokoll(50));
    const QStringList dateien = QDir(a.wurzel.filePath(u"Archiv"_s)).entryList({u"A*.csv"_s}, QDir::Files);
    ASSERT_EQ(dateien.size(), 1);
    ASSERT_TRUE(antworten.count(dateien.first()));
    EXPECT_TRUE(antworten.at(dateien.first()).count(leseBytes(a.archiv(dateien.first()))))
        << leseBytes(a.archiv(dateien.first())).toStdString();
}
