#pragma once

// The built programs as separate processes: the controller emulator and Warmex itself.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "common/satz.h"

namespace warmex::test {

/// warmex-regler; its first output line is the path of its line, then its trace (with --trace).
struct ReglerProzess {
    QProcess p;
    QString pfad;
    QByteArray ausgabe;

    bool start(const QStringList& args)
    {
        p.start(qEnvironmentVariable("WARMEX_REGLER"), args);
        if (!p.waitForStarted(5000))
            return false;
        while (!ausgabe.contains('\n') && p.waitForReadyRead(5000))
            ausgabe += p.readAllStandardOutput();
        const qsizetype nl = ausgabe.indexOf('\n');
        if (nl < 0)
            return false;
        pfad = QString::fromUtf8(ausgabe.left(nl));
        ausgabe.remove(0, nl + 1);
        return true;
    }
    /// The trace lines printed so far (waits briefly for more).
    QStringList protokoll(int warteMs = 300)
    {
        while (p.waitForReadyRead(warteMs))
            ausgabe += p.readAllStandardOutput();
        ausgabe += p.readAllStandardOutput();
        return QString::fromUtf8(ausgabe).split(u'\n', Qt::SkipEmptyParts);
    }
    ~ReglerProzess()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

/// Warmex under the offscreen platform with --control: requests and "status" through its
/// standard input.
struct WarmexProzess {
    QProcess p;

    bool start(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(qEnvironmentVariable("WARMEX_BIN"), QStringList{QStringLiteral("--control")} + args);
        return p.waitForStarted(5000);
    }
    void befehl(const QByteArray& zeile)
    {
        p.write(zeile + '\n');
        p.waitForBytesWritten(1000);
    }
    /// The main window's texts by object name (empty when no answer came).
    QJsonObject status()
    {
        (void)p.readAllStandardOutput();
        befehl("status");
        QByteArray da;
        QElapsedTimer t;
        t.start();
        while (!da.contains('\n') && t.elapsed() < 3000 && p.waitForReadyRead(500))
            da += p.readAllStandardOutput();
        return QJsonDocument::fromJson(da.left(da.indexOf('\n'))).object();
    }
    ~WarmexProzess()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

/// A data folder of its own for one run: Archiv/, Jahr/ and a settings folder (config/warmex/),
/// and the place of the emulator's link to its line.
struct Datenwurzel {
    QTemporaryDir wurzel;
    QString link = wurzel.filePath(QStringLiteral("regler.tty"));

    Datenwurzel()
    {
        for (const char* ordner : {"Archiv", "Jahr", "config/warmex"})
            QDir(wurzel.path()).mkpath(QString::fromLatin1(ordner));
    }
    [[nodiscard]] QString archiv(const QString& name) const
    {
        return wurzel.filePath(QStringLiteral("Archiv/") + name);
    }
    /// The settings file a start without --config reads.
    [[nodiscard]] QString konfig() const { return wurzel.filePath(QStringLiteral("config/warmex/warmex.conf")); }
};

/// The values (or, with `zeit`, the times) of the records `kennung` in the emulator's trace.
inline QStringList werte(const QStringList& protokoll, QStringView kennung, bool zeit = false)
{
    QStringList w;
    for (const QString& z : protokoll)
        if (z.startsWith(u"> "))
            if (const auto s = leseSatz(QStringView(z).sliced(2)); s && s->kennung == kennung)
                w += zeit ? s->zeit : s->wert;
    return w;
}

/// Asks `bedingung` every 200 ms until it holds or `ms` have passed.
inline bool warteBis(const std::function<bool()>& bedingung, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (bedingung())
            return true;
        if (t.elapsed() > ms)
            return false;
        QElapsedTimer pause;
        pause.start();
        // processEvents returns as soon as nothing is pending: without the sleep this loop
        // would keep a core busy for the whole wait.
        while (pause.elapsed() < 200) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
    }
}

/// `warmex --headless` with no display of any kind, the settings folder of `wurzel` and no
/// MQTT password from the environment unless `dazu` brings one, so that the user's own stay out
/// of the test.
struct OhneFensterProzess {
    QProcess p;
    QByteArray fehler;

    bool start(const Datenwurzel& wurzel, const QStringList& args, const QProcessEnvironment& dazu = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "WARMEX_MQTT_PASSWORD"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), wurzel.wurzel.filePath(QStringLiteral("config")));
        env.insert(dazu);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(qEnvironmentVariable("WARMEX_BIN"), QStringList{QStringLiteral("--headless")} + args);
        return p.waitForStarted(5000);
    }
    /// The lines on standard error so far.
    QStringList zeilen()
    {
        fehler += p.readAllStandardError();
        return QString::fromLocal8Bit(fehler).split(u'\n', Qt::SkipEmptyParts);
    }
    bool warteAufZeile(const QString& teil, int ms = 15000)
    {
        return warteBis([&] { return !zeilen().filter(teil).isEmpty(); }, ms);
    }
    QString alles() { return zeilen().join(u'\n'); }
    ~OhneFensterProzess()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

}  // namespace warmex::test
