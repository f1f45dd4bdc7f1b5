#include "link/netzleitung.h"

#include <QHostAddress>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "common/ansi.h"
#include "common/uhr.h"
#include "kern/umgebung.h"
#include "link/empfangslog.h"

namespace warmex {

namespace {

QString sekunden(int ms) { return QString::number(ms / 1000.0, 'g', 3) + QStringLiteral(" s"); }

}  // namespace

NetzLeitung::NetzLeitung(Zustand& zustand, Umgebung& umgebung, EmpfangsPuffer& puffer, NetzAdresse adresse,
                         QObject* parent)
    : Schnittstelle(parent),
      m_zustand(zustand),
      m_umgebung(umgebung),
      m_puffer(puffer),
      m_adresse(std::move(adresse)),
      m_socket(this),
      m_wiederholung(this),
      m_frist(this)
{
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

void NetzLeitung::setzeZeiten(int erstePauseMs, int grenzeMs, int fristMs, int haltMs)
{
    m_halt = haltMs;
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
    if (!m_aufgenommen || m_versuch)
        return;
    m_versuch = true;
    m_warVerbunden = false;
    m_grund.clear();
    m_frist.start();
    m_socket.connectToHost(m_adresse.host, quint16(m_adresse.port));
}

void NetzLeitung::verbunden()
{
    m_frist.stop();
    m_warVerbunden = true;
    m_bytesGekommen = false;
    m_verbundenSeit.start();
    stelleSocketEin();
    const QString gegenueber
        = QStringLiteral("%1 port %2").arg(m_socket.peerAddress().toString()).arg(m_socket.peerPort());
    if (istVerloren()) {
        setzeVerloren(false, *m_umgebung.uhr);
        m_umgebung.logbuch.schreibe(QStringLiteral("network line %1 is back (%2)").arg(geraet(), gegenueber));
    } else {
        m_umgebung.logbuch.schreibe(QStringLiteral("network line %1 connected to %2").arg(geraet(), gegenueber));
    }
}

void NetzLeitung::zustandGeaendert()
{
    if (!m_aufgenommen || !m_versuch || m_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    m_versuch = false;
    m_frist.stop();
    empfange();  // what had arrived before the end still counts
    const QString grund = !m_grund.isEmpty() ? m_grund : m_socket.errorString();
    // The line worked: the next loss starts with a short pause again. A bridge that turns a
    // second client away ("Port already in use") sends bytes too, and closes at once.
    if (m_warVerbunden && m_bytesGekommen && m_verbundenSeit.elapsed() >= m_halt)
        m_pause = m_erstePause;
    const int pause = m_pause;
    m_pause = std::min(m_pause * 2, m_grenze);
    const QString weiter
        = QStringLiteral("trying again in %1, then at longer pauses up to %2").arg(sekunden(pause), sekunden(m_grenze));
    // One line for each outage, however often it is tried meanwhile.
    if (m_warVerbunden)
        m_umgebung.logbuch.schreibe(QStringLiteral("network line %1 lost: %2; %3").arg(geraet(), grund, weiter));
    else if (!istVerloren())
        m_umgebung.logbuch.schreibe(
            QStringLiteral("network line %1: cannot connect: %2; %3").arg(geraet(), grund, weiter));
    m_warVerbunden = false;
    setzeVerloren(true, *m_umgebung.uhr);
    m_wiederholung.start(pause);
}

void NetzLeitung::empfange()
{
    const QByteArray bytes = m_socket.readAll();
    if (bytes.isEmpty())
        return;
    m_bytesGekommen = true;
    nimmEmpfang(m_zustand, *m_umgebung.uhr, m_puffer, bytes);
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
    const unsigned grenzeMs = 30000;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &leerlauf, sizeof leerlauf);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &abstand, sizeof abstand);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &anzahl, sizeof anzahl);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &grenzeMs, sizeof grenzeMs);
#endif
}

}  // namespace warmex
