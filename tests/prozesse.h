#pragma once

// The built programs as separate processes: the controller emulator and Warmex itself.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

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
        while (pause.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

}  // namespace warmex::test
