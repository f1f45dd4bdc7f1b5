#pragma once

// A real X display with a window manager, for what the offscreen platform cannot show: the focus
// going to another program's window and coming back.
//
// A test that needs it begins with AUF_ECHTER_ANZEIGE(). In the ordinary test process (offscreen)
// that starts Xvfb and openbox, runs this one test again in a child process on that display and
// takes over the child's result; in the child it returns at once and the test body runs. Without
// Xvfb or openbox the test is skipped (scripts/deps.sh installs both).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "views/platzierung.h"
#include "views/widgets/fensterplatzieren.h"

namespace warmex::test {

struct EchteAnzeige {
    /// This process runs on the display: the test body follows.
    bool hier = false;
    /// Why the test cannot run here (it is skipped).
    std::string fehlt;
    /// The child's result and everything it printed.
    bool bestanden = false;
    bool uebersprungen = false;
    std::string ausgabe;
};

namespace detail {

inline constexpr auto KindVariable = "WARMEX_ECHTE_ANZEIGE";

/// Reads from `p` until `text` has arrived or `ms` have passed; gives all it read.
inline QByteArray liesBis(QProcess& p, const QByteArray& text, int ms)
{
    QByteArray da;
    QElapsedTimer t;
    t.start();
    while (!da.contains(text) && t.elapsed() < ms) {
        p.waitForReadyRead(100);
        da += p.readAll();
    }
    return da;
}

inline void beende(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// Focus goes to new windows and back to the window focused before when one closes; the mouse
// pointer, which may rest anywhere on the screen, takes no part in it.
inline constexpr auto OpenboxEinstellungen = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
</openbox_config>
)";

}  // namespace detail

/// See the head of this file.
inline EchteAnzeige echteAnzeige()
{
    EchteAnzeige e;
    if (qEnvironmentVariableIsSet(detail::KindVariable)) {
        e.hier = true;
        return e;
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty()) {
        e.fehlt = "needs Xvfb and openbox (Debian packages xvfb and openbox, installed by scripts/deps.sh)";
        return e;
    }

    QTemporaryDir ordner;
    const QString einstellungen = ordner.filePath(QStringLiteral("rc.xml"));
    {
        QFile f(einstellungen);
        if (!f.open(QIODevice::WriteOnly) || f.write(detail::OpenboxEinstellungen) < 0) {
            e.fehlt = "cannot write the window manager's settings";
            return e;
        }
    }

    // Xvfb picks a free display itself and writes its number once it takes connections.
    QProcess x;
    x.setProcessChannelMode(QProcess::SeparateChannels);
    x.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QByteArray nummer = detail::liesBis(x, "\n", 10000).trimmed();
    if (nummer.isEmpty()) {
        detail::beende(x);
        e.fehlt = "Xvfb did not start: " + x.readAllStandardError().toStdString();
        return e;
    }
    const QString anzeige = QStringLiteral(":") + QString::fromLatin1(nummer);

    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("DISPLAY"), anzeige);
    umgebung.insert(QStringLiteral("XDG_CONFIG_HOME"), ordner.filePath(QStringLiteral("config")));
    umgebung.insert(QStringLiteral("XDG_CACHE_HOME"), ordner.filePath(QStringLiteral("cache")));
    umgebung.remove(QStringLiteral("XAUTHORITY"));

    // openbox runs its start-up command once it manages the screen.
    QProcess wm;
    wm.setProcessEnvironment(umgebung);
    wm.setProcessChannelMode(QProcess::MergedChannels);
    wm.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), einstellungen,
                       QStringLiteral("--startup"), QStringLiteral("echo openbox-bereit")});
    if (!detail::liesBis(wm, "openbox-bereit", 10000).contains("openbox-bereit")) {
        detail::beende(wm);
        detail::beende(x);
        e.fehlt = "openbox did not start on " + anzeige.toStdString();
        return e;
    }

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess kind;
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    umgebung.insert(QString::fromLatin1(detail::KindVariable), QStringLiteral("1"));
    kind.setProcessEnvironment(umgebung);
    kind.setProcessChannelMode(QProcess::MergedChannels);
    kind.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool fertig = kind.waitForFinished(120000);
    if (!fertig)
        detail::beende(kind);
    e.ausgabe = kind.readAll().toStdString();
    e.bestanden = fertig && kind.exitStatus() == QProcess::NormalExit && kind.exitCode() == 0;
    e.uebersprungen = e.ausgabe.find("[  SKIPPED ]") != std::string::npos;
    detail::beende(wm);
    detail::beende(x);
    return e;
}

/// Waits until `w` is the active window. (QTest::qWaitForWindowActive also takes a window for
/// active while its transient parent has the focus.)
inline bool wirdAktiv(const QWidget& w, int ms = 10000)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, ms);
}

/// How far, in pixels, a window's frame stands from where centring puts it.
inline int abstandZurMitte(const QWidget& w)
{
    const QSize aussen = w.frameGeometry().size();
    const Platz p = platzFuer(1, aussen.width(), aussen.height(), bildschirmVon(*w.screen()));
    return (w.frameGeometry().topLeft() - (w.screen()->geometry().topLeft() + QPoint(p.x, p.y))).manhattanLength();
}

/// Saves the whole display, window frames included, beside the other screenshots.
inline void speichereAnzeige(const QString& name)
{
    const QDir ordner(qEnvironmentVariable("WARMEX_BUILD", QDir::tempPath()) + QStringLiteral("/screenshots"));
    QDir().mkpath(ordner.path());
    QGuiApplication::primaryScreen()->grabWindow(0).save(ordner.filePath(name + QStringLiteral(".png")));
}

/// Another program takes the focus and ends again: the warmex built beside the tests, in its
/// simulation, on the same display. Returns once it has ended, after this program had turned
/// inactive; an empty text, or what went wrong.
inline std::string fokusBeiEinemAnderenProgramm()
{
    QTemporaryDir daten;
    QDir(daten.path()).mkpath(QStringLiteral("Archiv"));
    QProcess andere;
    andere.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    andere.start(qEnvironmentVariable("WARMEX_BIN"),
                 {QStringLiteral("--simulation"), QStringLiteral("--data-dir"), daten.path()});
    if (!andere.waitForStarted(5000))
        return "warmex did not start";
    const bool inaktiv
        = QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationInactive; }, 10000);
    andere.kill();
    andere.waitForFinished(5000);
    return inaktiv ? std::string() : "the other program's window never took the focus";
}

}  // namespace warmex::test

/// Runs the test on a real display with a window manager (see echteanzeige.h).
#define AUF_ECHTER_ANZEIGE()                                                                                           \
    do {                                                                                                               \
        const ::warmex::test::EchteAnzeige anzeige_ = ::warmex::test::echteAnzeige();                                  \
        if (anzeige_.hier)                                                                                             \
            break;                                                                                                     \
        if (!anzeige_.fehlt.empty())                                                                                   \
            GTEST_SKIP() << anzeige_.fehlt;                                                                            \
        ASSERT_TRUE(anzeige_.bestanden) << "on the display:\n" << anzeige_.ausgabe;                                    \
        if (anzeige_.uebersprungen)                                                                                    \
            GTEST_SKIP() << anzeige_.ausgabe;                                                                          \
        return;                                                                                                        \
    } while (false)
