#include "link/geteilteleitung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "common/ansi.h"
#include "kern/umgebung.h"
#include "link/empfangslog.h"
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

}  // namespace

GeteilteLeitung::GeteilteLeitung(Zustand& zustand, Umgebung& umgebung, EmpfangsPuffer& puffer, QObject* parent)
    : Schnittstelle(parent),
      m_zustand(zustand),
      m_umgebung(umgebung),
      m_puffer(puffer),
      m_direkt(zustand, umgebung, puffer, this),
      m_socket(this),
      m_wiederholung(this)
{
    m_wiederholung.setInterval(m_direkt.wiederholIntervall());
    connect(&m_direkt, &Schnittstelle::fehler, this, [this](const QString& meldung) {
        if (!m_leise)
            Q_EMIT fehler(meldung);
    });
    connect(&m_direkt, &Schnittstelle::verlorenGeaendert, this, [this](bool verloren) {
        if (m_art != Art::Direkt)
            return;
        // A lost line is offered no more: its name may soon be another device's. Reopened
        // (through a link perhaps another device now), it is offered under its name again.
        if (verloren)
            m_verteiler.reset();
        else
            teile();
        Q_EMIT verlorenGeaendert(verloren);
    });
    connect(&m_direkt, &fSSCom::empfangen, this, [this](const QByteArray& bytes) {
        if (m_verteiler)
            m_verteiler->verteile(bytes);
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &GeteilteLeitung::empfange);
    connect(&m_socket, &QLocalSocket::disconnected, this, &GeteilteLeitung::getrennt, Qt::QueuedConnection);
    connect(&m_wiederholung, &QTimer::timeout, this, &GeteilteLeitung::versucheWieder);
}

GeteilteLeitung::~GeteilteLeitung()
{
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
    if (schliesseAn()) {
        m_art = Art::Angeschlossen;
        return 1;
    }
    m_art = Art::Keine;
    const std::int16_t auf = m_direkt.ComPortAuf();
    if (auf == 1) {
        m_art = Art::Direkt;
        teile();
    }
    return auf;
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
    if (m_art != Art::Angeschlossen || m_socket.state() != QLocalSocket::ConnectedState)
        return;
    // The owner takes requests as lines of one letter.
    for (const QChar c : zeichen)
        m_socket.write(zuAnsi(QStringView(&c, 1)) + '\n');
    (void)m_socket.flush();
}

bool GeteilteLeitung::istOffen() const
{
    if (m_art == Art::Angeschlossen)
        return m_socket.state() == QLocalSocket::ConnectedState;
    return m_direkt.istOffen();
}

QString GeteilteLeitung::geraet() const { return m_umgebung.portGeraete[1]; }

bool GeteilteLeitung::istVerloren() const
{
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
    if (m_art == Art::Angeschlossen)
        return QStringLiteral("über %1 an %2").arg(m_besitzer, geraet());
    return geraet();
}

bool GeteilteLeitung::schliesseAn()
{
#ifdef Q_OS_UNIX
    // The owner would refuse a user who may not open the device; such a user gets the
    // device's own answer instead.
    if (!darfGeraetOeffnen(::getuid(), ::getgid(), geraet()))
        return false;
#endif
    const QString name = teilName(geraet());
    QStringList ziele;
    for (const QString& ordner : teilOrdner()) {
        const QString pfad = QDir(ordner).filePath(name);
        if (QFileInfo::exists(pfad))
            ziele << pfad;
    }
#ifdef Q_OS_LINUX
    // The owner's name in the abstract namespace, for an owner whose folder this program cannot
    // see (a desktop user's runtime folder, seen from the service).
    ziele << u'@' + name;
#endif
    for (const QString& pfad : ziele) {
        const bool abstrakt = pfad.startsWith(u'@');
        m_schliesst = true;
        m_socket.abort();
        m_schliesst = false;
        m_socket.setSocketOptions(abstrakt ? QLocalSocket::AbstractNamespaceOption : QLocalSocket::NoOptions);
        m_socket.connectToServer(abstrakt ? pfad.mid(1) : pfad);
        if (!m_socket.waitForConnected(1000)) {
            m_schliesst = true;
            m_socket.abort();
            m_schliesst = false;
            continue;
        }
#ifdef Q_OS_LINUX
        // Anybody may put a socket into the temporary folder: only one of a program that may
        // open the device itself is taken for the line.
        ucred cred{};
        socklen_t laenge = sizeof cred;
        if (::getsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &laenge) != 0
            || !darfGeraetOeffnen(cred.uid, cred.gid, geraet())) {
            m_umgebung.logbuch.schreibe(QStringLiteral("not attaching to %1: its program (uid %2) may not open %3")
                                            .arg(pfad)
                                            .arg(cred.uid)
                                            .arg(geraet()));
            m_schliesst = true;
            m_socket.abort();
            m_schliesst = false;
            continue;
        }
#endif
        m_besitzer = besitzerName(m_socket.socketDescriptor());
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
    const bool lokal = m_verteiler->starte(teilOrdner());
    const auto netz = leseNetzAdresse(m_umgebung.netzTeilung);
    if (!(netz && m_verteiler->starteNetz(*netz)) && !lokal)
        m_verteiler.reset();
}

void GeteilteLeitung::empfange()
{
    if (m_art != Art::Angeschlossen)
        return;
    const QByteArray bytes = m_socket.readAll();
    if (!bytes.isEmpty())
        nimmEmpfang(m_zustand, *m_umgebung.uhr, m_puffer, bytes);
}

void GeteilteLeitung::getrennt()
{
    if (m_schliesst || m_art != Art::Angeschlossen || Schnittstelle::istVerloren())
        return;
    if (m_socket.state() == QLocalSocket::ConnectedState)
        return;  // attached again meanwhile
    empfange();  // what had arrived before the end still counts
    setzeVerloren(true, *m_umgebung.uhr);
    m_umgebung.logbuch.schreibe(
        QStringLiteral("line %1 lost: %2 has ended it; attaching again, or opening the device once it "
                       "is free, every %3 ms")
            .arg(geraet(), m_besitzer)
            .arg(m_wiederholung.interval()));
    m_wiederholung.start();
}

void GeteilteLeitung::versucheWieder()
{
    if (m_art != Art::Angeschlossen || !Schnittstelle::istVerloren()) {
        m_wiederholung.stop();
        return;
    }
    if (schliesseAn()) {
        m_wiederholung.stop();
        setzeVerloren(false, *m_umgebung.uhr);
        return;
    }
    m_leise = true;
    const std::int16_t auf = m_direkt.ComPortAuf();
    m_leise = false;
    if (auf != 1)
        return;
    m_wiederholung.stop();
    m_art = Art::Direkt;
    m_umgebung.logbuch.schreibe(QStringLiteral("serial line %1 is back, opened by this program").arg(geraet()));
    teile();
    setzeVerloren(false, *m_umgebung.uhr);
}

}  // namespace warmex
