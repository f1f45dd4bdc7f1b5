#pragma once

// ser2net in front of the controller emulator, as a serial-to-network bridge of the machine's
// own: the far end of a network line.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/freierport.h"
#include "tests/prozesse.h"

namespace warmex::test {

using namespace Qt::StringLiterals;

/// The ser2net program, or "" when it is not installed.
inline QString ser2netProgramm()
{
    return QStandardPaths::findExecutable(u"ser2net"_s, {u"/usr/sbin"_s, u"/usr/bin"_s});
}

/// True when something listens on `port` of the IPv4 address `adresse` (read from the kernel's
/// table of the network namespace that `tabelle` belongs to, so that no connection is made to find
/// out).
inline bool lauschtAuf(int port, const QString& adresse = u"127.0.0.1"_s, const QString& tabelle = u"/proc/net/tcp"_s)
{
    QFile f(tabelle);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The table writes the address as the number in memory, in hexadecimal: 127.0.0.1 is 0100007F.
    QByteArray hex;
    for (const QString& teil : adresse.split(u'.'))
        hex.prepend(QByteArray::number(teil.toInt(), 16).toUpper().rightJustified(2, '0'));
    const QByteArray gesucht = hex + ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& zeile : f.readAll().split('\n')) {
        const QList<QByteArray> teile = zeile.simplified().split(' ');
        if (teile.size() > 3 && teile[1] == gesucht && teile[3] == "0A")
            return true;
    }
    return false;
}

/// ser2net with a configuration of its own: raw TCP on `adresse`:`port`, the serial side the
/// device `geraet` at 19200,N,8,1 without modem lines; in the network namespace `netzraum` when
/// one is named.
struct Ser2net {
    QTemporaryDir ordner;
    QProcess p;
    int port = freierPort();
    QString geraet;
    QString adresse = u"127.0.0.1"_s;
    QString netzraum;

    bool start()
    {
        const QString konfig = ordner.filePath(u"ser2net.yaml"_s);
        QFile f(konfig);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral("connection: &warmex\n"
                               "  accepter: tcp,%3,%1\n"
                               "  connector: serialdev,%2,19200n81,local\n"
                               "  options:\n"
                               "    mdns: false\n")
                    .arg(port)
                    .arg(geraet, adresse)
                    .toUtf8());
        f.close();
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList args{u"-n"_s, u"-u"_s, u"-c"_s, konfig, u"-P"_s, ordner.filePath(u"ser2net.pid"_s)};
        // `ip netns exec` runs the program in place of itself, so the process is ser2net.
        if (netzraum.isEmpty())
            p.start(ser2netProgramm(), args);
        else
            p.start(u"ip"_s, QStringList{u"netns"_s, u"exec"_s, netzraum, ser2netProgramm()} + args);
        if (!p.waitForStarted(5000))
            return false;
        const QString tabelle = u"/proc/%1/net/tcp"_s.arg(p.processId());
        return warteBis([&] { return lauschtAuf(port, adresse, tabelle) || p.state() == QProcess::NotRunning; }, 5000)
               && p.state() == QProcess::Running;
    }
    void stop()
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    [[nodiscard]] QString url() const { return u"tcp://127.0.0.1:"_s + QString::number(port); }
    ~Ser2net() { stop(); }
};

/// The emulator on its link, with ser2net in front of it.
class Netzleitung : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ser2netProgramm().isEmpty())
            GTEST_SKIP() << "ser2net is not installed (scripts/deps.sh installs it)";
    }
    void starteBeide(const QString& beginn)
    {
        ASSERT_TRUE(regler.start(
            {u"--link"_s, wurzel.link, u"--trace"_s, u"--push"_s, u"1"_s, u"--seed"_s, u"7"_s, u"--start"_s, beginn}));
        bruecke.geraet = wurzel.link;
        ASSERT_TRUE(bruecke.start()) << bruecke.p.readAll().toStdString();
    }

    Datenwurzel wurzel;
    ReglerProzess regler;
    Ser2net bruecke;
};

}  // namespace warmex::test
