#include "link/netzleitung.h"

#include <QHostAddress>
#include <algorithm>
#include <cctype>
#include <utility>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "common/ansi.h"
#include "common/uhr.h"
#include "kern/umgebung.h"

namespace warmex {

namespace {

// Three significant digits without trailing zeros: 1000 ms reads "1 s", 1500 ms "1.5 s".
QString sekunden(int ms) { return QString::number(ms / 1000.0, 'g', 3) + QStringLiteral(" s"); }

/// A record's start as the controller sends it ("V001;"), unlike a bridge's own text.
bool wieEinSatz(const QByteArray& bytes)
{
    for (qsizetype i = 0; i + 4 < bytes.size(); ++i) {
        if (QByteArrayView("PVA").contains(bytes[i]) && std::isdigit(static_cast<unsigned char>(bytes[i + 1]))
            && std::isdigit(static_cast<unsigned char>(bytes[i + 2]))
            && std::isdigit(static_cast<unsigned char>(bytes[i + 3])) && bytes[i + 4] == ';')
            return true;
    }
    return false;
}

/// The bridge's text for one log line: printable, short.
QString brueckenText(const QByteArray& bytes)
{
    QString text = QString::fromLatin1(bytes.left(200)).simplified();
    for (QChar& c : text)
        if (!c.isPrint())
            c = u'?';
    return text;
}

}  // namespace

NetzLeitung::NetzLeitung(Umgebung& umgebung, NetzAdresse adresse, QObject* parent)
    : Schnittstelle(parent),
      m_umgebung(umgebung),
      m_adresse(std::move(adresse)),
      m_socket(this),
      m_wiederholung(this),
      m_frist(this),
      m_probe(this)
{
    m_probe.setSingleShot(true);
    m_probe.setInterval(5000);
    // A connection that held this long works, bytes or none (a controller that only answers).
    connect(&m_probe, &QTimer::timeout, this, &NetzLeitung::bestaetige);
    m_wiederholung.setSingleShot(true);
    m_frist.setSingleShot(true);
    m_frist.setInterval(10000);
    connect(&m_socket, &QTcpSocket::connected, this, &NetzLeitung::verbunden);
    connect(&m_socket, &QTcpSocket::readyRead, this, &NetzLeitung::empfange);
    // The error and the state change of a failed attempt come in either order; the attempt is
    // judged once both are there.
    connect(&m_socket, &QTcpSocket::stateChanged, this, &NetzLeitung::zustandGeaendert, Qt::QueuedConnection);
    connect(&m_wiederholung, &QTimer::timeout, this, &NetzLeitung::verbinde);
    connect(&m_frist, &QTimer::timeout, this, [this] {
        if (m_socket.state() == QAbstractSocket::ConnectedState)
            return;
        m_grund = QStringLiteral("no answer within %1").arg(sekunden(m_frist.interval()));
        m_socket.abort();
    });
}

NetzLeitung::~NetzLeitung()
{
    m_aufgenommen = false;
    m_wiederholung.stop();
    m_frist.stop();
    m_socket.abort();
}

void NetzLeitung::setzeZeiten(int erstePauseMs, int grenzeMs, int fristMs)
{
    m_erstePause = erstePauseMs;
    m_grenze = std::max(erstePauseMs, grenzeMs);
    m_pause = m_erstePause;
    m_frist.setInterval(fristMs);
}

std::int16_t NetzLeitung::ComPortAuf()
{
    if (inStartSimulation(m_umgebung.simulation) || m_aufgenommen)
        return 0;
    m_aufgenommen = true;
    setzeVerloren(false, *m_umgebung.uhr);
    m_pause = m_erstePause;
    m_umgebung.logbuch.schreibe(QStringLiteral("network line %1: connecting").arg(geraet()));
    verbinde();
    return 1;
}

void NetzLeitung::ComPortZu()
{
    m_aufgenommen = false;
    m_wiederholung.stop();
    m_frist.stop();
    m_probe.stop();
    m_probeBytes.clear();
    m_abgewiesen.clear();
    setzeVerloren(false, *m_umgebung.uhr);
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        // What was written still goes out before the connection closes.
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            (void)m_socket.waitForDisconnected(1000);
    }
    m_socket.abort();
    m_versuch = false;
    m_warVerbunden = false;
}

void NetzLeitung::ComSende(QStringView zeichen)
{
    if (!istOffen())
        return;
    if (m_socket.write(zuAnsi(zeichen)) > 0)
        (void)m_socket.flush();
}

bool NetzLeitung::istOffen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

QString NetzLeitung::geraet() const { return m_umgebung.portGeraete[1]; }

void NetzLeitung::verbinde()
{
    // m_versuch stays set while connected, so a further call does not disturb a working
    // connection.
    if (!m_aufgenommen || m_versuch)
        return;
    m_versuch = true;
    m_warVerbunden = false;
    m_grund.clear();
    // Started ahead of connectToHost, so the deadline covers the name lookup as well.
    m_frist.start();
    m_socket.connectToHost(m_adresse.host, quint16(m_adresse.port));
}

void NetzLeitung::verbunden()
{
    m_frist.stop();
    stelleSocketEin();
    // On probation until a record-like byte arrives or the connection has held a while.
    m_probeBytes.clear();
    m_probe.start();
}

void NetzLeitung::bestaetige()
{
    m_probe.stop();
    if (m_warVerbunden || m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    m_warVerbunden = true;
    m_abgewiesen.clear();
    if (istVerloren()) {
        setzeVerloren(false, *m_umgebung.uhr);
        m_umgebung.logbuch.schreibe(zurueckZeile());
    } else {
        m_umgebung.logbuch.schreibe(QStringLiteral("network line %1 connected to %2 port %3")
                                        .arg(geraet(), m_socket.peerAddress().toString())
                                        .arg(m_socket.peerPort()));
    }
    const QByteArray bytes = std::exchange(m_probeBytes, {});
    if (!bytes.isEmpty()) {
        m_pause = m_erstePause;
        Q_EMIT empfangen(bytes);
    }
}

void NetzLeitung::zustandGeaendert()
{
    if (!m_aufgenommen || !m_versuch || m_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    m_versuch = false;
    m_frist.stop();
    empfange();  // what had arrived before the end still counts
    const bool abgewiesen = m_probe.isActive();
    m_probe.stop();
    QString grund = !m_grund.isEmpty() ? m_grund : m_socket.errorString();
    if (abgewiesen) {
        // Closed by the bridge at once, without the controller's bytes: refused, not lost.
        const QString text = brueckenText(m_probeBytes);
        m_probeBytes.clear();
        grund = text.isEmpty() ? QStringLiteral("closed by the bridge at once")
                               : QStringLiteral("refused by the bridge: %1").arg(text);
    }
    const int pause = m_pause;
    m_pause = std::min(m_pause * 2, m_grenze);
    const QString weiter
        = QStringLiteral("trying again in %1, then at longer pauses up to %2").arg(sekunden(pause), sekunden(m_grenze));
    // One line for each outage, however often it is tried meanwhile.
    if (m_warVerbunden)
        m_umgebung.logbuch.schreibe(verlorenZeile(grund, weiter));
    else if (!istVerloren() || (abgewiesen && grund != m_abgewiesen))
        m_umgebung.logbuch.schreibe(
            QStringLiteral("network line %1: cannot connect: %2; %3").arg(geraet(), grund, weiter));
    if (abgewiesen)
        m_abgewiesen = grund;
    m_warVerbunden = false;
    setzeVerloren(true, *m_umgebung.uhr);
    m_wiederholung.start(pause);
}

void NetzLeitung::empfange()
{
    const QByteArray bytes = m_socket.readAll();
    if (bytes.isEmpty())
        return;
    if (m_probe.isActive()) {
        m_probeBytes += bytes;
        if (wieEinSatz(m_probeBytes) || m_probeBytes.size() > 4096)
            bestaetige();
        return;
    }
    // The bridge passes the controller's bytes on: the line works, and the next loss starts
    // with a short pause again.
    m_pause = m_erstePause;
    Q_EMIT empfangen(bytes);
}

void NetzLeitung::stelleSocketEin()
{
    // A request is a single byte; it goes out at once.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const int fd = int(m_socket.socketDescriptor());
    if (fd < 0)
        return;
    // Probes after 10 s of silence, three of them 5 s apart; data unacknowledged for 30 s ends
    // the connection too.
    const int leerlauf = 10, abstand = 5, anzahl = 3;
    // In milliseconds, whereas the keep-alive times above are in seconds.
    const unsigned grenzeMs = 30000;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &leerlauf, sizeof leerlauf);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &abstand, sizeof abstand);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &anzahl, sizeof anzahl);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &grenzeMs, sizeof grenzeMs);
#endif
}

}  // namespace warmex
