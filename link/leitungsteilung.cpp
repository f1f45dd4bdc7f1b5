/*
 * Offers an open serial line to other programs through a socket file, an abstract name and, if
 * asked, TCP. New connections from all three end in nimmAuf, which adds a Leser to m_leser, the
 * list everything else works on. Bytes of the line go out through verteile, which drops a reader
 * that falls too far behind. In the other direction lies splits what a reader sends into lines,
 * and zeilenende hands valid requests to the m_senden callback. The free functions fix where the
 * sockets lie, what they are called and who may use the device, so that owner and reader agree.
 */
#include "link/leitungsteilung.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/logbuch.h"
#include "common/uhr.h"
#include "link/netzadresse.h"

namespace warmex {

namespace {

// Longest line a reader may send that can still be a request ("P" with CR LF).
constexpr qsizetype LaengsteAnfrage = 2;

// QIODevice has no abort, and QLocalSocket is not a QAbstractSocket, so both kinds are asked for.
// Abort throws away unsent bytes instead of waiting for a reader that may never take them.
void brichAb(QIODevice* socket)
{
    if (auto* lokal = qobject_cast<QLocalSocket*>(socket))
        lokal->abort();
    else if (auto* netz = qobject_cast<QAbstractSocket*>(socket))
        netz->abort();
}

// A small kernel buffer keeps what a stuck reader has not taken in the queue counted here.
void kleinerSendepuffer([[maybe_unused]] qintptr descriptor)
{
#ifdef Q_OS_UNIX
    // If the call fails, the kernel just buffers more before bytesToWrite begins to grow.
    const int sendepuffer = 16384;
    (void)::setsockopt(int(descriptor), SOL_SOCKET, SO_SNDBUF, &sendepuffer, sizeof sendepuffer);
#endif
}

}  // namespace

// In order of preference: an owner listens in the first folder that works, while a reader looks
// through all of them.
QStringList teilOrdner()
{
    QStringList ordner;
    for (const char* variable : {"RUNTIME_DIRECTORY", "XDG_RUNTIME_DIR"}) {
        // systemd may give several runtime folders, separated by colons.
        const QString wert = qEnvironmentVariable(variable).section(u':', 0, 0);
        if (!wert.isEmpty())
            ordner << wert;
    }
    ordner << QStringLiteral("/run/warmex") << QDir::tempPath();
    ordner.removeDuplicates();
    return ordner;
}

// A link to /dev/ttyUSB0 resolves to that path, becomes "-dev-ttyUSB0" and ends as
// "warmex-dev-ttyUSB0.sock". Slashes have to go because the result is a single file name.
QString teilName(const QString& geraet)
{
    // Empty when the path does not exist; the name is then built from the text as given.
    const QString echt = QFileInfo(geraet).canonicalFilePath();
    QString name = echt.isEmpty() ? geraet : echt;
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'_')
            c = u'-';
    while (name.startsWith(u'-'))
        name.remove(0, 1);
    return QStringLiteral("warmex-") + name + QStringLiteral(".sock");
}

// Works out from the ids and the device's mode bits whether that user could open it for reading
// and writing. The device itself is not opened, and a device that cannot be examined counts as
// refused.
bool darfGeraetOeffnen(unsigned uid, unsigned gid, const QString& geraet)
{
#ifdef Q_OS_UNIX
    if (uid == 0 || uid == ::geteuid())
        return true;
    struct stat st {};
    if (::stat(QFile::encodeName(geraet).constData(), &st) != 0)
        return false;
    if (uid == st.st_uid)
        return true;
    // Both bits are needed: mode 0666 admits everybody, while 0664 gives others reading only and
    // leaves the decision to the group.
    constexpr auto andere = S_IROTH | S_IWOTH;
    if ((st.st_mode & andere) == andere)
        return true;
    constexpr auto gruppe = S_IRGRP | S_IWGRP;
    if ((st.st_mode & gruppe) != gruppe)
        return false;
    if (gid == st.st_gid)
        return true;
    // The supplementary groups are the user's as the group database has them.
    std::vector<char> puffer(16384);
    passwd pw{};
    passwd* gefunden = nullptr;
    if (::getpwuid_r(uid, &pw, puffer.data(), puffer.size(), &gefunden) != 0 || !gefunden)
        return false;
    int anzahl = 64;
    std::vector<gid_t> gruppen(static_cast<size_t>(anzahl));
    // With too little room the call returns -1 and puts the number needed into anzahl; a user in
    // 70 groups fails with 64 entries and succeeds at the second call with 70.
    if (::getgrouplist(pw.pw_name, gid_t(gid), gruppen.data(), &anzahl) < 0) {
        gruppen.resize(size_t(anzahl));
        if (::getgrouplist(pw.pw_name, gid_t(gid), gruppen.data(), &anzahl) < 0)
            return false;
    }
    // Runs to anzahl, not to the size of the vector, since the call sets it to the number of
    // groups really found.
    for (int n = 0; n < anzahl; ++n)
        if (gruppen[size_t(n)] == st.st_gid)
            return true;
    return false;
#else
    Q_UNUSED(uid);
    Q_UNUSED(gid);
    Q_UNUSED(geraet);
    return true;
#endif
}

LeitungsVerteiler::LeitungsVerteiler(QString geraet, const Uhr& uhr, const Logbuch& logbuch,
                                     std::function<void(char)> senden, QObject* parent)
    : QObject(parent),
      m_geraet(std::move(geraet)),
      m_uhr(uhr),
      m_logbuch(logbuch),
      m_senden(std::move(senden)),
      m_server(this),
      m_abstrakt(this),
      m_netz(this)
{
    // Who may attach is decided by the peer's credentials, not by the file's mode.
    m_server.setSocketOptions(QLocalServer::WorldAccessOption);
    m_abstrakt.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // Nothing listens yet after construction; starte and starteNetz do that.
    connect(&m_server, &QLocalServer::newConnection, this, [this] { neueVerbindung(m_server); });
    connect(&m_abstrakt, &QLocalServer::newConnection, this, [this] { neueVerbindung(m_abstrakt); });
    connect(&m_netz, &QTcpServer::newConnection, this, &LeitungsVerteiler::neueNetzVerbindung);
}

LeitungsVerteiler::~LeitungsVerteiler() { beende(); }

// The queue limit is in bytes for each reader and counts from the next verteile. A lower number of
// readers only affects new ones; those attached stay.
void LeitungsVerteiler::setzeGrenzen(qint64 warteschlange, int leser)
{
    m_warteschlange = warteschlange;
    m_hoechstLeser = leser;
}

// Begins with beende, so a second call drops the readers and the network server too. True means
// that at least one local way is open; a failure of the abstract name alone is only logged.
bool LeitungsVerteiler::starte(const QStringList& ordner)
{
    beende();
#ifdef Q_OS_LINUX
    // Also under the same name in the abstract namespace, which no folder hides: a service has a
    // /tmp of its own and cannot see the runtime folder of a desktop user whose window owns the
    // line, yet attaches there instead of failing on the busy device (and losing its days).
    if (!m_abstrakt.listen(teilName(m_geraet)))
        m_logbuch.schreibe(QStringLiteral("cannot share line %1 through @%2: %3")
                               .arg(m_geraet, teilName(m_geraet), m_abstrakt.errorString()));
#endif
    for (const QString& o : ordner) {
        if (!QFileInfo(o).isDir())
            continue;
        const QString pfad = QDir(o).filePath(teilName(m_geraet));
        // This program holds the device: a socket left there is one of an owner that has ended.
        QLocalServer::removeServer(pfad);
        if (m_server.listen(pfad)) {
            // Quiet: every owner shares; the readers' attaching is told.
            m_pfad = pfad;
            return true;
        }
        m_logbuch.schreibe(
            QStringLiteral("cannot share line %1 through %2: %3").arg(m_geraet, pfad, m_server.errorString()));
    }
    // No folder would do, but readers can still come through the abstract name; the @ tells this
    // from a file path.
    if (m_abstrakt.isListening()) {
        m_pfad = u'@' + teilName(m_geraet);
        return true;
    }
    return false;
}

// Calling it again moves the server to the new address; readers already attached keep their
// connections.
bool LeitungsVerteiler::starteNetz(const NetzAdresse& adresse)
{
    if (m_netz.isListening())
        m_netz.close();
    m_netzText = adresse.text();
    // QHostAddress reads numeric addresses and looks up no names, so localhost is translated here,
    // to 127.0.0.1.
    const QHostAddress wo = adresse.host.compare(u"localhost", Qt::CaseInsensitive) == 0
                                ? QHostAddress(QHostAddress::LocalHost)
                                : QHostAddress(adresse.host);
    if (!m_netz.listen(wo, quint16(adresse.port))) {
        m_logbuch.schreibe(
            QStringLiteral("cannot share line %1 at %2: %3").arg(m_geraet, m_netzText, m_netz.errorString()));
        return false;
    }
    m_logbuch.schreibe(QStringLiteral("line %1 shared at %2").arg(m_geraet, m_netzText));
    return true;
}

// Each socket is disconnected from this object before the abort; otherwise its disconnected signal
// would call entferne, which erases from m_leser while this loop walks it. May be called when
// nothing is running.
void LeitungsVerteiler::beende()
{
    for (Leser& l : m_leser) {
        l.socket->disconnect(this);
        brichAb(l.socket);
        l.socket->deleteLater();
    }
    m_leser.clear();
    if (m_server.isListening())
        m_server.close();  // also removes the socket file
    if (m_abstrakt.isListening())
        m_abstrakt.close();
    if (m_netz.isListening())
        m_netz.close();
    m_pfad.clear();
}

void LeitungsVerteiler::neueVerbindung(QLocalServer& server)
{
    // One signal can stand for several waiting connections, so all of them are fetched.
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        qint64 pid = 0;
        unsigned uid = 0;
        bool erlaubt = true;
#ifdef Q_OS_LINUX
        ucred cred{};
        socklen_t laenge = sizeof cred;
        // Without credentials the reader is refused, because there is nothing to judge it by.
        if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &laenge) != 0) {
            erlaubt = false;
        } else {
            pid = cred.pid;
            uid = cred.uid;
            erlaubt = darfGeraetOeffnen(cred.uid, cred.gid, m_geraet);
        }
#endif
        kleinerSendepuffer(socket->socketDescriptor());
        const QString wer = QStringLiteral("PID %1, uid %2").arg(pid).arg(uid);
        if (!erlaubt) {
            m_logbuch.schreibe(
                QStringLiteral("shared line %1: reader %2 refused: not allowed to open the device").arg(m_geraet, wer));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Connected only for an accepted reader; a refused one is already on its way to deletion.
        if (nimmAuf(socket, wer, false))
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] { entferne(socket, {}); });
    }
}

void LeitungsVerteiler::neueNetzVerbindung()
{
    while (QTcpSocket* socket = m_netz.nextPendingConnection()) {
        kleinerSendepuffer(socket->socketDescriptor());
        // A machine switched off closes nothing; the probes find the connection dead.
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        const QString wer = QStringLiteral("%1 port %2 at %3")
                                .arg(socket->peerAddress().toString())
                                .arg(socket->peerPort())
                                .arg(m_netzText);
        if (nimmAuf(socket, wer, true))
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { entferne(socket, {}); });
    }
}

// Takes over the socket in both cases: it goes into the list, or it is aborted and deleted and the
// caller must not touch it again.
bool LeitungsVerteiler::nimmAuf(QIODevice* socket, const QString& wer, bool netz)
{
    if (int(m_leser.size()) >= m_hoechstLeser) {
        m_logbuch.schreibe(QStringLiteral("shared line %1: reader %2 refused: %3 readers attached already")
                               .arg(m_geraet, wer)
                               .arg(m_leser.size()));
        brichAb(socket);
        socket->deleteLater();
        return false;
    }
    Leser l;
    l.socket = socket;
    l.wer = wer;
    if (netz) {
        // A child of the socket, so it goes with it. The handler searches for the reader by its
        // socket, because entries of m_leser move when others are added or erased.
        l.pause = new QTimer(socket);
        l.pause->setSingleShot(true);
        l.pause->setInterval(PauseAlsZeilenende);
        connect(l.pause, &QTimer::timeout, this, [this, socket] {
            if (Leser* gefunden = finde(socket))
                zeilenende(*gefunden);
        });
    }
    connect(socket, &QIODevice::readyRead, this, [this, socket] { lies(socket); });
    m_leser.push_back(std::move(l));
    m_logbuch.schreibe(QStringLiteral("shared line %1: reader %2 attached").arg(m_geraet, wer));
    return true;
}

// The pointer holds only until m_leser next changes.
LeitungsVerteiler::Leser* LeitungsVerteiler::finde(QIODevice* socket)
{
    for (Leser& l : m_leser)
        if (l.socket == socket)
            return &l;
    return nullptr;
}

void LeitungsVerteiler::lies(QIODevice* socket)
{
    Leser* l = finde(socket);
    if (!l)
        return;
    const QByteArray bytes = socket->readAll();
    for (const char c : bytes) {
        // "P\r\n" collects two characters and then ends the line. In "PVA\n" the third character
        // is too many, so the whole line is marked for dropping and not cut down to a valid
        // request.
        if (c != '\n') {
            if (!l->verwerfen && l->zeile.size() < LaengsteAnfrage)
                l->zeile.append(c);
            else
                l->verwerfen = true;
            continue;
        }
        zeilenende(*l);
    }
    // Only network readers have this timer. A "P" sent without a line end is taken as a request
    // once nothing more has come for PauseAlsZeilenende; each further piece of an open line starts
    // the wait anew.
    if (l->pause) {
        if (l->zeile.isEmpty() && !l->verwerfen)
            l->pause->stop();
        else
            l->pause->start();
    }
}

void LeitungsVerteiler::zeilenende(Leser& l)
{
    // Copied and cleared before the checks, so that the next line starts empty whichever way this
    // one ends.
    QByteArray zeile = l.zeile;
    const bool verworfen = l.verwerfen;
    l.zeile.clear();
    l.verwerfen = false;
    if (zeile.endsWith('\r'))
        zeile.chop(1);
    if (verworfen || zeile.size() != 1 || !QByteArrayView("PVA").contains(zeile[0]))
        return;
    const QDateTime jetzt = m_uhr.jetzt();
    // At most one request a second from each reader: after one at 10:00:00.000, another at
    // 10:00:00.600 is dropped and one at 10:00:01.000 passes. Dropped ones do not extend the wait.
    // If the clock was set back, the last request lies in the future and the new one passes.
    if (l.letzteAnfrage.isValid() && l.letzteAnfrage.msecsTo(jetzt) < 1000 && l.letzteAnfrage <= jetzt)
        return;
    l.letzteAnfrage = jetzt;
    m_senden(zeile[0]);
}

void LeitungsVerteiler::verteile(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // A write may find a reader gone, which takes it out of the list.
    std::vector<QIODevice*> sockets;
    for (const Leser& l : m_leser)
        sockets.push_back(l.socket);
    for (QIODevice* s : sockets) {
        if (!finde(s))
            continue;
        // With a limit of 1000 and 900 bytes waiting, 100 more still fit and 101 do not. The
        // reader is then dropped as a whole, so one that stays attached has no gap in its bytes.
        if (s->bytesToWrite() + bytes.size() > m_warteschlange)
            entferne(s, QStringLiteral("it has not taken %1 bytes").arg(s->bytesToWrite()));
        else
            s->write(bytes);
    }
}

// An empty grund means the reader has gone by itself; with a reason it is cut off here. A socket
// no longer in the list is ignored, so a second call does no harm.
void LeitungsVerteiler::entferne(QIODevice* socket, const QString& grund)
{
    const auto it
        = std::find_if(m_leser.begin(), m_leser.end(), [socket](const Leser& l) { return l.socket == socket; });
    if (it == m_leser.end())
        return;
    // Copied because the entry is gone after the erase, while the messages still need the name.
    const QString wer = it->wer;
    m_leser.erase(it);
    socket->disconnect(this);
    if (!grund.isEmpty()) {
        m_logbuch.schreibe(QStringLiteral("shared line %1: reader %2 dropped: %3").arg(m_geraet, wer, grund));
        brichAb(socket);
    } else {
        m_logbuch.schreibe(QStringLiteral("shared line %1: reader %2 left").arg(m_geraet, wer));
    }
    // Deleted later, since this may be running inside a signal of that very socket.
    socket->deleteLater();
}

}  // namespace warmex
