#pragma once

// A pseudo terminal for tests that play the controller: the test holds the master side, the
// program opens the slave device (or a symbolic link to it) with its own serial port code.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace warmex::test {

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            schliesse();
            return;
        }
        char name[128] = {};
        if (::ptsname_r(m_master, name, sizeof name) != 0) {
            schliesse();
            return;
        }
        m_slave = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() { schliesse(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    [[nodiscard]] bool ok() const { return m_master >= 0; }
    /// The device the program opens, for example /dev/pts/7.
    [[nodiscard]] const QString& slave() const { return m_slave; }

    /// Plays the controller: puts `bytes` on the line.
    bool schreibe(const QByteArray& bytes)
    {
        qsizetype fertig = 0;
        while (fertig < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + fertig, size_t(bytes.size() - fertig));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            fertig += n;
        }
        return true;
    }

    /// Everything the program sent within `ms` milliseconds; stops early once `erwartet` bytes
    /// have come (0: wait the whole time).
    QByteArray lies(int ms, qsizetype erwartet = 0)
    {
        QByteArray aus;
        QDeadlineTimer frist(ms);
        while (!frist.hasExpired() && (erwartet == 0 || aus.size() < erwartet)) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, int(frist.remainingTime())) <= 0 || !(p.revents & POLLIN))
                break;
            char puffer[4096];
            const ssize_t n = ::read(m_master, puffer, sizeof puffer);
            if (n <= 0)
                break;
            aus.append(puffer, n);
        }
        return aus;
    }

    /// The controller goes away: the master side closes, the slave reports a hang-up.
    void schliesse()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    QString m_slave;
};

}  // namespace warmex::test
