#include "link/geteilteleitung.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <algorithm>
#include <vector>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "common/ansi.h"
#include "kern/umgebung.h"
#include "link/netzadresse.h"

namespace warmex {

namespace {

// The program behind the other end of a local socket: its unit when it runs as a Warmex
// service, else "Warmex (PID n)".
QString besitzerName(qintptr socket)
{
#ifdef Q_OS_LINUX
    ucred cred{};
    socklen_t laenge = sizeof cred;
    if (::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &cred, &laenge) != 0)
        return QStringLiteral("Warmex");
    QFile cgroup(QStringLiteral("/proc/%1/cgroup").arg(cred.pid));
    if (cgroup.open(QIODevice::ReadOnly)) {
        const QString einheit = QString::fromLocal8Bit(cgroup.read(4096)).trimmed().section(u'/', -1);
        if (einheit.startsWith(QStringLiteral("warmex")) && einheit.endsWith(QStringLiteral(".service")))
            return QStringLiteral("%1 (PID %2)").arg(einheit).arg(cred.pid);
    }
    return QStringLiteral("Warmex (PID %1)").arg(cred.pid);
#else
    Q_UNUSED(socket);
    return QStringLiteral("Warmex");
#endif
}

#ifdef Q_OS_LINUX
/// The owner's first line and the descriptors passed along with it, read within `ms`.
struct ErsteZeile {
    QByteArray zeile;
    std::vector<int> handles;
};

ErsteZeile leseErsteZeile(int fd, int ms, bool hierSelbst)
{
    ErsteZeile e;
    QDeadlineTimer frist(ms);
    // A byte at a time, so that nothing after the line is taken from the socket's own reading.
    while (e.zeile.size() < 512 && !frist.hasExpired()) {
        // An owner in this very program (two lines of one process) answers from the event loop.
        if (hierSelbst)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        pollfd p{fd, POLLIN, 0};
        const int bereit = ::poll(&p, 1, hierSelbst ? 0 : int(frist.remainingTime()));
        if (bereit < 0 && errno == EINTR)
            continue;
        if (bereit == 0 && hierSelbst)
            continue;
        if (bereit <= 0)
            break;
        char c = 0;
        iovec iov{&c, 1};
        alignas(cmsghdr) char steuerung[CMSG_SPACE(sizeof(int) * 4)] = {};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = steuerung;
        msg.msg_controllen = sizeof steuerung;
        const ssize_t n = ::recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        for (cmsghdr* h = CMSG_FIRSTHDR(&msg); h; h = CMSG_NXTHDR(&msg, h)) {
            if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS)
                continue;
            const size_t anzahl = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < anzahl; ++i) {
                int handle = -1;
                std::memcpy(&handle, CMSG_DATA(h) + i * sizeof(int), sizeof(int));
                e.handles.push_back(handle);
            }
        }
        if (c == '\n')
            break;
        e.zeile.append(c);
    }
    return e;
}

/// A connection to the local socket `pfad` ("@name" in the abstract namespace), or -1.
int verbinde(const QString& pfad)
{
    const QByteArray name = QFile::encodeName(pfad.startsWith(u'@') ? pfad.mid(1) : pfad);
    sockaddr_un a{};
    if (name.size() + 1 >= qsizetype(sizeof a.sun_path))
        return -1;
    a.sun_family = AF_UNIX;
    socklen_t laenge = 0;
    if (pfad.startsWith(u'@')) {
        // As Qt names it there: without padding.
        std::memcpy(a.sun_path + 1, name.constData(), size_t(name.size()));
        laenge = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    } else {
        std::memcpy(a.sun_path, name.constData(), size_t(name.size()));
        laenge = socklen_t(sizeof a);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // An owner whose queue of connections is full is not waited for long.
    timeval frist{1, 0};
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &frist, sizeof frist);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), laenge) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Whether `handle` is the device `geraet` names: the same character device, or the same file.
bool istGeraet(int handle, const QString& geraet)
{
    struct stat offen {};
    struct stat dort {};
    if (::fstat(handle, &offen) != 0 || ::stat(QFile::encodeName(geraet).constData(), &dort) != 0)
        return false;
    if (S_ISCHR(offen.st_mode) || S_ISCHR(dort.st_mode))
        return S_ISCHR(offen.st_mode) && S_ISCHR(dort.st_mode) && offen.st_rdev == dort.st_rdev;
    return offen.st_dev == dort.st_dev && offen.st_ino == dort.st_ino;
}
#endif

}  // namespace

GeteilteLeitung::GeteilteLeitung(Umgebung& umgebung, QObject* parent)
    : Schnittstelle(parent), m_umgebung(umgebung), m_direkt(umgebung, this), m_socket(this), m_wiederholung(this)
{
    m_wiederholung.setInterval(m_direkt.wiederholIntervall());
    connect(&m_direkt, &Schnittstelle::fehler, this, [this](const QString& meldung) {
        if (m_leise)
            m_direktFehler = meldung;
        else
            Q_EMIT fehler(meldung);
    });
    connect(&m_direkt, &Schnittstelle::verlorenGeaendert, this, [this](bool verloren) {
        if (m_art != Art::Direkt)
            return;
        // A lost line is offered no more: its name may soon be another device's. Reopened
        // (through a link perhaps another device now), it is offered under its name again.
        if (verloren) {
            if (m_verteiler)
                m_verteiler->beende(QStringLiteral("the line is lost"));
            m_verteiler.reset();
            // Another Warmex may open the device once it is back: then this one attaches.
            m_wiederholung.start();
        } else
            teile();
        Q_EMIT verlorenGeaendert(verloren);
    });
    // This program's receive path first, then the programs attached to it.
    connect(&m_direkt, &Schnittstelle::empfangen, this, [this](const QByteArray& bytes) {
        Q_EMIT empfangen(bytes);
        if (m_verteiler)
            m_verteiler->verteile(bytes);
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &GeteilteLeitung::empfange);
    connect(&m_socket, &QLocalSocket::disconnected, this, &GeteilteLeitung::getrennt, Qt::QueuedConnection);
    connect(&m_wiederholung, &QTimer::timeout, this, &GeteilteLeitung::versucheWieder);
}

GeteilteLeitung::~GeteilteLeitung()
{
    // The readers go first, since the callback in m_verteiler sends through m_direkt.
    m_schliesst = true;
    m_wiederholung.stop();
    m_verteiler.reset();
    m_socket.abort();
}

void GeteilteLeitung::setzeWiederholIntervall(int ms)
{
    m_wiederholung.setInterval(ms);
    m_direkt.setzeWiederholIntervall(ms);
}

std::int16_t GeteilteLeitung::ComPortAuf()
{
    if (inStartSimulation(m_umgebung.simulation))
        return 0;
    if (m_art == Art::Direkt)
        return m_direkt.ComPortAuf();
    if (m_art == Art::Angeschlossen && !Schnittstelle::istVerloren())
        return 0;
    m_wiederholung.stop();
    setzeVerloren(false, *m_umgebung.uhr);
    m_art = Art::Keine;
    m_grund.clear();
    m_gemeldet.clear();
    // The device first: a socket of its name is looked at only when another program holds it,
    // so a listener there is never asked while the device is free.
    m_leise = true;
    m_direktFehler.clear();
    const std::int16_t auf = m_direkt.ComPortAuf();
    m_leise = false;
    if (auf == 1) {
        m_art = Art::Direkt;
        teile();
        return 1;
    }
    if (!m_direkt.istBelegt()) {
        Q_EMIT fehler(m_direktFehler);
        return 0;
    }
    if (schliesseAn()) {
        m_art = Art::Angeschlossen;
        return 1;
    }
    // The owner's rule, not a busy device: trying again would change nothing. The service
    // waits all the same: anybody may send that line from a socket of the name.
    if (nichtErlaubt() && !m_wartenWennBelegt) {
        Q_EMIT fehler(
            QStringLiteral("Fehler (%1): Permission denied (%2)").arg(int(QSerialPort::PermissionError)).arg(m_grund));
        return 0;
    }
    const QString text = m_direktFehler + (m_grund.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_grund));
    if (m_wartenWennBelegt) {
        m_art = Art::Wartet;
        setzeVerloren(true, *m_umgebung.uhr);
        m_umgebung.logbuch.schreibe(QStringLiteral("serial line %1: %2; trying again every %3 ms")
                                        .arg(geraet(), text)
                                        .arg(m_wiederholung.interval()));
        m_wiederholung.start();
        return 0;
    }
    Q_EMIT fehler(text);
    return 0;
}

std::int16_t GeteilteLeitung::oeffneNachSimulation()
{
    verlasseSimulation();
    if (m_art != Art::Keine)
        return 0;
    if (schliesseAn()) {
        m_art = Art::Angeschlossen;
        return 1;
    }
    // Opened or not, the device is this program's line from here on; one that cannot be opened
    // yet is tried again as a lost one.
    m_art = Art::Direkt;
    const std::int16_t auf = m_direkt.oeffneNachSimulation();
    if (auf == 1)
        teile();
    return auf;
}

void GeteilteLeitung::ComPortZu()
{
    m_wiederholung.stop();
    setzeVerloren(false, *m_umgebung.uhr);
    // Cleared before the socket is aborted: a getrennt still queued then finds nothing attached
    // and does not report the intended end as a loss.
    const Art art = m_art;
    m_art = Art::Keine;
    m_verteiler.reset();
    if (art == Art::Angeschlossen) {
        m_schliesst = true;
        m_socket.abort();
        m_schliesst = false;
        m_umgebung.logbuch.schreibe(QStringLiteral("detached from the line %1 of %2").arg(geraet(), m_besitzer));
    } else {
        m_direkt.ComPortZu();
    }
}

void GeteilteLeitung::ComSende(QStringView zeichen)
{
    if (m_art == Art::Direkt) {
        m_direkt.ComSende(zeichen);
        return;
    }
    // Without a connection the request is dropped, not kept for later; after a new attachment
    // nothing old is sent.
    if (m_art != Art::Angeschlossen || m_socket.state() != QLocalSocket::ConnectedState)
        return;
    // The owner takes requests as lines of one letter.
    for (const QChar c : zeichen)
        m_socket.write(zuAnsi(QStringView(&c, 1)) + '\n');
    (void)m_socket.flush();
}

bool GeteilteLeitung::istOffen() const
{
    // False while an attached line is lost, though m_art stays Angeschlossen until the line is
    // reopened or closed.
    if (m_art == Art::Angeschlossen)
        return m_socket.state() == QLocalSocket::ConnectedState;
    return m_direkt.istOffen();
}

QString GeteilteLeitung::geraet() const { return m_umgebung.portGeraete[1]; }

bool GeteilteLeitung::istVerloren() const
{
    // There are two lost states: m_direkt keeps its own for the device, the base class keeps the
    // one for an attached line. Only the one that matches m_art is valid.
    return m_art == Art::Direkt ? m_direkt.istVerloren() : Schnittstelle::istVerloren();
}

QDateTime GeteilteLeitung::verlorenSeit() const
{
    return m_art == Art::Direkt ? m_direkt.verlorenSeit() : Schnittstelle::verlorenSeit();
}

QString GeteilteLeitung::verlorenGrund() const
{
    return m_art == Art::Direkt ? m_direkt.verlorenGrund() : Schnittstelle::verlorenGrund();
}

QString GeteilteLeitung::herkunft() const
{
    // Why the owner refused or dropped this program, while the line is lost.
    const QString warum
        = Schnittstelle::istVerloren() && !m_grund.isEmpty() ? QStringLiteral(" (%1)").arg(m_grund) : QString();
    if (m_art == Art::Angeschlossen)
        return QStringLiteral("über %1 an %2").arg(m_besitzer, geraet()) + warum;
    if (m_art == Art::Wartet)
        return geraet() + warum;
    return geraet();
}

QStringList GeteilteLeitung::ordner() const
{
    return m_umgebung.teilOrdner.isEmpty() ? teilOrdner() : m_umgebung.teilOrdner;
}

void GeteilteLeitung::meldeEinmal(const QString& zeile)
{
    // Tried again every few seconds, the same socket would fill the log.
    if (m_gemeldet.contains(zeile))
        return;
    m_gemeldet << zeile;
    m_umgebung.logbuch.schreibe(zeile);
}

bool GeteilteLeitung::nichtErlaubt() const { return m_grund.contains(QStringLiteral("refused: not allowed")); }

bool GeteilteLeitung::schliesseAn()
{
    m_schliesstAn = true;
    const bool an = schliesseAnEines();
    m_schliesstAn = false;
    return an;
}

bool GeteilteLeitung::schliesseAnEines()
{
    const QString name = teilName(geraet());
    QStringList ziele;
    for (const QString& o : ordner()) {
        const QString pfad = QDir(o).filePath(name);
        if (QFileInfo::exists(pfad))
            ziele << pfad;
    }
#ifdef Q_OS_LINUX
    // The owner's name in the abstract namespace, for an owner whose folder this program cannot
    // see (a desktop user's runtime folder, seen from the service).
    ziele << u'@' + name;
#endif
    m_grund.clear();
    for (const QString& pfad : ziele) {
        m_schliesst = true;
        m_socket.abort();
        m_schliesst = false;
        m_rest.clear();
#ifdef Q_OS_LINUX
        // A socket of its own for the first line: the descriptor passed with it would be lost
        // to a read of the QLocalSocket, which takes the connection over once it is proven.
        const int fd = verbinde(pfad);
        if (fd < 0)
            continue;
        const QString besitzer = besitzerName(fd);
        // Anybody may listen at the name: only a program that passes a descriptor of this very
        // device holds the line (whoever it runs as, it could feed the line anyway).
        ucred cred{};
        socklen_t laenge = sizeof cred;
        const bool kenntUid = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &laenge) == 0;
        const ErsteZeile erste = leseErsteZeile(fd, 1000, kenntUid && cred.pid == ::getpid());
        bool nachweis = false;
        for (const int h : erste.handles) {
            nachweis = nachweis || istGeraet(h, geraet());
            ::close(h);
        }
        nachweis = nachweis && erste.zeile.startsWith(NachweisAnfang);
        if (nachweis && !m_socket.setSocketDescriptor(fd)) {
            ::close(fd);
            continue;
        }
        if (!nachweis) {
            ::close(fd);
            if (erste.zeile.startsWith("refused: ")) {
                m_grund = QStringLiteral("%1 %2").arg(besitzer, QString::fromUtf8(erste.zeile).trimmed());
                meldeEinmal(QStringLiteral("not attached to the line %1 through %2: %3").arg(geraet(), pfad, m_grund));
            } else {
                meldeEinmal(QStringLiteral("not attaching to %1: its program (uid %2) does not show that it holds %3")
                                .arg(pfad, kenntUid ? QString::number(cred.uid) : QStringLiteral("?"), geraet()));
            }
            continue;
        }
#else
        m_socket.connectToServer(pfad);
        if (!m_socket.waitForConnected(1000)) {
            m_schliesst = true;
            m_socket.abort();
            m_schliesst = false;
            continue;
        }
        const QString besitzer = besitzerName(m_socket.socketDescriptor());
#endif
        m_besitzer = besitzer;
        m_gemeldet.clear();
        m_umgebung.logbuch.schreibe(
            QStringLiteral("line %1 attached through %2 of %3").arg(geraet(), pfad, m_besitzer));
        // Only the owner offers the line over TCP; a reader there would get it from two sides.
        if (!m_umgebung.netzTeilung.isEmpty())
            m_umgebung.logbuch.schreibe(
                QStringLiteral("not sharing the line at %1: it is %2's").arg(m_umgebung.netzTeilung, m_besitzer));
        return true;
    }
    return false;
}

void GeteilteLeitung::teile()
{
    m_verteiler = std::make_unique<LeitungsVerteiler>(geraet(), *m_umgebung.uhr, m_umgebung.logbuch, [this](char c) {
        const QChar zeichen = QChar::fromLatin1(c);
        m_direkt.ComSende(QStringView(&zeichen, 1));
    });
    m_verteiler->setzeGeraeteHandle(m_direkt.handle());
    const bool lokal = m_verteiler->starte(ordner());
    const auto netz = leseNetzAdresse(m_umgebung.netzTeilung);
    if (!(netz && m_verteiler->starteNetz(*netz)) && !lokal)
        m_verteiler.reset();
}

void GeteilteLeitung::empfange()
{
    if (m_art != Art::Angeschlossen)
        return;
    QByteArray bytes = m_rest + m_socket.readAll();
    m_rest.clear();
    // The owner's last line before it closes may be its reason ("dropped: not reading"): held
    // back until it is followed by more, so that it never reaches the receive buffer.
    if (bytes.endsWith('\n')) {
        const qsizetype grund = std::max(bytes.lastIndexOf("dropped: "), bytes.lastIndexOf("refused: "));
        if (grund >= 0 && bytes.indexOf('\n', grund) == bytes.size() - 1) {
            m_rest = bytes.mid(grund);
            bytes.truncate(grund);
        }
    }
    if (!bytes.isEmpty())
        Q_EMIT empfangen(bytes);
}

void GeteilteLeitung::getrennt()
{
    if (m_schliesst || m_art != Art::Angeschlossen || Schnittstelle::istVerloren())
        return;
    if (m_socket.state() == QLocalSocket::ConnectedState)
        return;  // attached again meanwhile
    empfange();  // what had arrived before the end still counts
    const QString warum = QString::fromUtf8(m_rest).trimmed();
    m_rest.clear();
    m_grund = warum.isEmpty() ? QString() : m_besitzer + u' ' + warum;
    setzeVerloren(true, *m_umgebung.uhr);
    m_umgebung.logbuch.schreibe(verlorenZeile(
        warum.isEmpty() ? QStringLiteral("%1 has ended it").arg(m_besitzer)
                        : QStringLiteral("%1 %2 this program: %3")
                              .arg(m_besitzer, warum.section(u':', 0, 0), warum.section(u':', 1).trimmed()),
        QStringLiteral("attaching again, or opening the device once it is free, every %1 ms")
            .arg(m_wiederholung.interval())));
    m_wiederholung.start();
}

void GeteilteLeitung::versucheWieder()
{
    if (m_schliesstAn)
        return;  // its own events, while an owner in this program is asked
    if (m_art == Art::Direkt) {
        if (!m_direkt.istVerloren()) {
            m_wiederholung.stop();
            return;
        }
        // The device came back, but another Warmex was quicker: its line, as at a start.
        if (!m_direkt.istBelegt() || !schliesseAn())
            return;
        m_wiederholung.stop();
        m_art = Art::Angeschlossen;
        m_direkt.ComPortZu();  // its own attempts end; its change is not this line's
        m_umgebung.logbuch.schreibe(zurueckZeile());
        Q_EMIT verlorenGeaendert(false);
        return;
    }
    if ((m_art != Art::Angeschlossen && m_art != Art::Wartet) || !Schnittstelle::istVerloren()) {
        m_wiederholung.stop();
        return;
    }
    const Art vorher = m_art;
    m_leise = true;
    const std::int16_t auf = m_direkt.ComPortAuf();
    m_leise = false;
    if (auf == 1) {
        m_wiederholung.stop();
        m_art = Art::Direkt;
        m_grund.clear();
        m_gemeldet.clear();
        m_umgebung.logbuch.schreibe(
            vorher == Art::Wartet ? QStringLiteral("serial line %1 is free now, opened by this program").arg(geraet())
                                  : zurueckZeile());
        teile();
        setzeVerloren(false, *m_umgebung.uhr);
        return;
    }
    if (!m_direkt.istBelegt())
        return;
    if (schliesseAn()) {
        m_wiederholung.stop();
        m_art = Art::Angeschlossen;
        if (vorher == Art::Angeschlossen)
            m_umgebung.logbuch.schreibe(zurueckZeile());
        setzeVerloren(false, *m_umgebung.uhr);
        return;
    }
    if (nichtErlaubt() && !m_wartenWennBelegt) {
        m_wiederholung.stop();
        m_umgebung.logbuch.schreibe(QStringLiteral("line %1: not trying again: %2").arg(geraet(), m_grund));
    }
}

}  // namespace warmex
