// Pushes a flood of controller answers into a pseudo terminal as fast as another program reads
// it, and times that program: the same bytes as BM_Leitung, for a side-by-side run against
// another serial terminal (scripts/bench-cutecom.sh).
//
//   bench_flut BYTES     prints the terminal's device on the first line, then reads the reader's
//                        process id from standard input, waits until that process holds the
//                        device open, pushes, and prints one line of figures.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "common/ansi.h"
#include "kern/simulation.h"

namespace {

/// A field of /proc/PID/status in bytes ("VmRSS", "VmHWM").
qint64 speicher(int pid, const char* feld)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& zeile : f.readAll().split('\n')) {
        if (zeile.startsWith(QByteArray(feld) + ':'))
            return zeile.mid(qstrlen(feld) + 1).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return 0;
}

/// User and system CPU seconds the process has used so far.
double cpu(int pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> felder = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (felder.size() < 13)
        return 0;
    return double(felder[11].toLongLong() + felder[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

bool haeltOffen(int pid, const QString& geraet)
{
    for (int fd = 0; fd < 256; ++fd) {
        if (QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd)).symLinkTarget() == geraet)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const qsizetype menge = argc > 1 ? qsizetype(std::atoll(argv[1])) : qsizetype(32) << 20;
    QByteArray senden;
    const QByteArray block = warmex::zuAnsi(warmex::simAntwortText(u"V") + warmex::simAntwortText(u"P"));
    while (senden.size() < menge)
        senden += block;
    senden.truncate(menge);

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return 1;
    const QString geraet = QString::fromLocal8Bit(ptsname(master));
    // Held open, never read: it tells how much the reader has not taken yet.
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    std::printf("%s\n", geraet.toLocal8Bit().constData());
    std::fflush(stdout);

    std::string zeile;
    if (!std::getline(std::cin, zeile))
        return 1;
    const int pid = std::atoi(zeile.c_str());
    QElapsedTimer warten;
    warten.start();
    while (!haeltOffen(pid, geraet)) {
        if (warten.elapsed() > 30'000) {
            std::printf("error: process %d did not open %s\n", pid, geraet.toLocal8Bit().constData());
            return 1;
        }
        QThread::msleep(50);
    }
    QThread::msleep(1000);  // let it settle after opening

    const qint64 ruhe = speicher(pid, "VmRSS");
    QFile hwm(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (hwm.open(QIODevice::WriteOnly))
        hwm.write("5");  // the peak starts afresh from here
    hwm.close();
    const double cpuVorher = cpu(pid);
    QElapsedTimer uhr;
    uhr.start();
    qsizetype fertig = 0;
    while (fertig < senden.size()) {
        const ssize_t n = write(master, senden.constData() + fertig, size_t(senden.size() - fertig));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        fertig += n;
    }
    // Done once the reader has taken the last byte.
    for (;;) {
        int offen = 0;
        if (ioctl(slave, FIONREAD, &offen) != 0 || offen == 0)
            break;
        QThread::usleep(500);
    }
    const double gelesen = double(uhr.nsecsElapsed()) / 1e9;
    // A reader may show what it has read later; it is done once it has gone quiet (less than
    // 10 ms of CPU in 250 ms), and the time it took for that is what the figures count.
    double zuletzt = cpu(pid);
    double ruhigSeit = gelesen;
    for (;;) {
        QThread::msleep(250);
        const double jetzt = cpu(pid);
        if (jetzt - zuletzt < 0.010)
            break;
        zuletzt = jetzt;
        ruhigSeit = double(uhr.nsecsElapsed()) / 1e9;
    }
    std::printf("seconds=%.3f read_s=%.3f cpu_s=%.3f peak_B_per_B=%.2f idle_MB=%.0f\n", ruhigSeit, gelesen,
                zuletzt - cpuVorher, double(speicher(pid, "VmHWM") - ruhe) / double(menge), double(ruhe) / 1e6);
    std::fflush(stdout);
    close(slave);
    close(master);
    return 0;
}
