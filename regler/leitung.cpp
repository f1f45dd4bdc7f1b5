/*
 * Provides the two kinds of line: a pseudo terminal and a real serial port, both at 19200 baud
 * with bytes passed unchanged. Each is created by its oeffne(), which returns nothing and fills in
 * `fehler` on failure. Incoming bytes arrive through the Qt event loop and leave as empfangen(), a
 * lost line as verloren(). Only the pseudo terminal can tell how much output is unread; the serial
 * port keeps the base class's defaults for that.
 */
#include "regler/leitung.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace warmex::regler {

namespace {

// Reads errno, so call it directly after the failed system call, before another call can overwrite
// it.
QString systemFehler(const char* was)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(was), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

std::unique_ptr<PtyLeitung> PtyLeitung::oeffne(QString& fehler)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    termios roh{};
    // Raw mode turns off echo, line buffering and the translation of CR and LF, which would
    // otherwise alter the records.
    cfmakeraw(&roh);
    cfsetispeed(&roh, B19200);
    cfsetospeed(&roh, B19200);
    if (::openpty(&master, &slave, name, &roh, nullptr) != 0) {
        fehler = systemFehler("openpty");
        return nullptr;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The constructor is private, so std::make_unique cannot be used. From here the object owns
    // both descriptors.
    return std::unique_ptr<PtyLeitung>(new PtyLeitung(master, slave, QString::fromLocal8Bit(name)));
}

PtyLeitung::PtyLeitung(int master, int slave, QString pfad)
    : m_master(master), m_slave(slave), m_pfad(std::move(pfad)), m_lesen(master, QSocketNotifier::Read, this)
{
    connect(&m_lesen, &QSocketNotifier::activated, this, &PtyLeitung::lies);
}

PtyLeitung::~PtyLeitung()
{
    // Stop watching before closing, or the notifier would be left on a descriptor number that the
    // system may hand out again.
    m_lesen.setEnabled(false);
    ::close(m_master);
    ::close(m_slave);
}

// Reads until nothing is left and reports it as one block. This relies on O_NONBLOCK: on a
// blocking master the last read would hang the event loop.
void PtyLeitung::lies()
{
    QByteArray bytes;
    char puffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, puffer, sizeof puffer);
        if (n > 0) {
            bytes.append(puffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // With our own slave handle open this does not happen; if it does, stop listening
        // instead of spinning on a dead descriptor.
        m_lesen.setEnabled(false);
        // Bytes gathered in this pass are still emitted after this signal, so a receiver must not
        // delete the line directly from its slot.
        Q_EMIT verloren(n == 0 ? QStringLiteral("end of file") : systemFehler("read"));
        break;
    }
    if (!bytes.isEmpty())
        Q_EMIT empfangen(bytes);
}

qint64 PtyLeitung::schreibe(QByteArrayView bytes)
{
    for (;;) {
        const ssize_t n = ::write(m_master, bytes.data(), static_cast<size_t>(bytes.size()));
        if (n >= 0) {
            // Counts what the line accepted, which can be less than was offered; the caller must
            // send the rest again.
            m_geschrieben += n;
            return n;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}

qint64 PtyLeitung::unGelesen() const
{
    int wartend = 0;
    // What the master wrote waits as input on the slave side, so it is asked there. A failed query
    // counts as nothing waiting.
    return ::ioctl(m_slave, FIONREAD, &wartend) == 0 ? wartend : 0;
}

// Flushes the slave's input, which is our own output; bytes coming from the program stay, and so
// does the count in geschrieben().
void PtyLeitung::verwirfUngelesenes() { ::tcflush(m_slave, TCIFLUSH); }

std::unique_ptr<GeraetLeitung> GeraetLeitung::oeffne(const QString& geraet, QString& fehler)
{
    std::unique_ptr<GeraetLeitung> l(new GeraetLeitung);
    QSerialPort& p = l->m_port;
    p.setPortName(geraet);
    p.setBaudRate(QSerialPort::Baud19200);
    p.setDataBits(QSerialPort::Data8);
    p.setParity(QSerialPort::NoParity);
    p.setStopBits(QSerialPort::OneStop);
    p.setFlowControl(QSerialPort::NoFlowControl);
    if (!p.open(QIODevice::ReadWrite)) {
        fehler = QStringLiteral("%1: %2").arg(geraet, p.errorString());
        return nullptr;
    }
    l->m_pfad = geraet;
    // The plain pointer stays valid after the return, since only the ownership moves, not the
    // object.
    GeraetLeitung* self = l.get();
    connect(&p, &QSerialPort::readyRead, self, [self] { Q_EMIT self->empfangen(self->m_port.readAll()); });
    // Connected after opening, so a failed open is reported through `fehler` alone. Other error
    // codes do not count as a lost line.
    connect(&p, &QSerialPort::errorOccurred, self, [self](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError || e == QSerialPort::WriteError)
            Q_EMIT self->verloren(self->m_port.errorString());
    });
    return l;
}

qint64 GeraetLeitung::schreibe(QByteArrayView bytes)
{
    if (!m_port.isOpen())
        return -1;
    // QSerialPort buffers everything; pacing, when wanted, is done by the sender above.
    return m_port.write(bytes.data(), bytes.size());
}

}  // namespace warmex::regler
