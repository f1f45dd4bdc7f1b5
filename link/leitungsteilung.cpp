#include "link/leitungsteilung.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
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

[[maybe_unused]] qintptr deskriptor(QIODevice* socket)
{
    if (auto* lokal = qobject_cast<QLocalSocket*>(socket))
        return lokal->socketDescriptor();
    if (auto* netz = qobject_cast<QAbstractSocket*>(socket))
        return netz->socketDescriptor();
    return -1;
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

namespace {

#ifdef Q_OS_UNIX
/// The supplementary groups of the user as the group database has them.
std::optional<std::vector<unsigned>> datenbankGruppen(unsigned uid, unsigned gid)
{
    std::vector<char> puffer(16384);
    passwd pw{};
    passwd* gefunden = nullptr;
    if (::getpwuid_r(uid, &pw, puffer.data(), puffer.size(), &gefunden) != 0 || !gefunden)
        return std::nullopt;
    int anzahl = 64;
    std::vector<gid_t> gruppen(static_cast<size_t>(anzahl));
    if (::getgrouplist(pw.pw_name, gid_t(gid), gruppen.data(), &anzahl) < 0) {
        gruppen.resize(size_t(anzahl));
        if (::getgrouplist(pw.pw_name, gid_t(gid), gruppen.data(), &anzahl) < 0)
            return std::nullopt;
    }
    return std::vector<unsigned>(gruppen.begin(), gruppen.begin() + anzahl);
}

/// The primary group of `uid` in the user database.
std::optional<unsigned> hauptGruppe(unsigned uid)
{
    std::vector<char> puffer(16384);
    passwd pw{};
    passwd* gefunden = nullptr;
    if (::getpwuid_r(uid, &pw, puffer.data(), puffer.size(), &gefunden) != 0 || !gefunden)
        return std::nullopt;
    return unsigned(pw.pw_gid);
}
#endif

#ifdef Q_OS_LINUX
/// The groups the peer's process had when it connected; none where the system cannot tell.
std::optional<std::vector<unsigned>> peerGruppen([[maybe_unused]] int fd)
{
#ifdef SO_PEERGROUPS
    std::vector<gid_t> gruppen(64);
    for (int versuch = 0; versuch < 2; ++versuch) {
        socklen_t laenge = socklen_t(gruppen.size() * sizeof(gid_t));
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, gruppen.data(), &laenge) == 0) {
            gruppen.resize(laenge / sizeof(gid_t));
            return std::vector<unsigned>(gruppen.begin(), gruppen.end());
        }
        if (errno != ERANGE)
            return std::nullopt;
        gruppen.resize(laenge / sizeof(gid_t) + 1);
    }
#endif
    return std::nullopt;
}

/// Sends `zeile` with a copy of `geraet` (when it is one) passed along.
bool sendeMitHandle(int fd, int geraet, const QByteArray& zeile)
{
    iovec iov{const_cast<char*>(zeile.constData()), size_t(zeile.size())};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char steuerung[CMSG_SPACE(sizeof(int))] = {};
    if (geraet >= 0) {
        msg.msg_control = steuerung;
        msg.msg_controllen = sizeof steuerung;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &geraet, sizeof(int));
    }
    return ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(zeile.size());
}

#endif

/// Tells a reader, in one line, why it is refused or dropped; what it has not taken yet is not
/// waited for.
void sageGrund([[maybe_unused]] QIODevice* socket, [[maybe_unused]] const QByteArray& zeile)
{
#ifdef Q_OS_LINUX
    const qintptr fd = deskriptor(socket);
    if (fd >= 0)
        (void)sendeMitHandle(int(fd), -1, zeile + '\n');
#endif
}

#ifdef Q_OS_LINUX
/// An address as the kernel's socket table writes it: 32-bit words in the machine's order.
QByteArray tabellenAdresse(const QHostAddress& adresse, quint16 port, bool v6)
{
    unsigned char bytes[16] = {};
    int worte = 1;
    if (v6) {
        const Q_IPV6ADDR a = adresse.toIPv6Address();
        std::memcpy(bytes, a.c, 16);
        worte = 4;
    } else {
        const quint32 a = qToBigEndian(adresse.toIPv4Address());
        std::memcpy(bytes, &a, 4);
    }
    QByteArray text;
    for (int w = 0; w < worte; ++w) {
        quint32 wort = 0;
        std::memcpy(&wort, bytes + 4 * w, 4);
        text += QByteArray::number(wort, 16).rightJustified(8, '0').toUpper();
    }
    return text + ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
}
#endif

}  // namespace

bool darfGeraetOeffnen(unsigned uid, unsigned gid, const QString& geraet,
                       const std::optional<std::vector<unsigned>>& gruppen)
{
#ifdef Q_OS_UNIX
    if (uid == 0 || uid == ::geteuid())
        return true;
    struct stat st {};
    if (::stat(QFile::encodeName(geraet).constData(), &st) != 0)
        return false;
    if (uid == st.st_uid)
        return true;
    constexpr auto andere = S_IROTH | S_IWOTH;
    if ((st.st_mode & andere) == andere)
        return true;
    constexpr auto gruppe = S_IRGRP | S_IWGRP;
    if ((st.st_mode & gruppe) != gruppe)
        return false;
    if (gid == st.st_gid)
        return true;
    // The process's own groups where it tells them: one that dropped the group, or a user added
    // to it who has not logged in again, may not open the device either.
    const std::optional<std::vector<unsigned>> welche = gruppen ? gruppen : datenbankGruppen(uid, gid);
    return welche && std::find(welche->begin(), welche->end(), unsigned(st.st_gid)) != welche->end();
#else
    Q_UNUSED(uid);
    Q_UNUSED(gid);
    Q_UNUSED(geraet);
    Q_UNUSED(gruppen);
    return true;
#endif
}

std::optional<unsigned> tcpBesitzer([[maybe_unused]] const QHostAddress& quelle, [[maybe_unused]] quint16 quellPort,
                                    [[maybe_unused]] const QHostAddress& ziel, [[maybe_unused]] quint16 zielPort)
{
#ifdef Q_OS_LINUX
    for (const bool v6 : {false, true}) {
        bool ok = true;
        if (!v6 && quelle.toIPv4Address(&ok) == 0 && !ok)
            continue;
        // Through the process's own folder: /proc/net is hidden where only the processes are shown
        // (the unit's ProcSubset=pid).
        QFile tabelle(v6 ? QStringLiteral("/proc/self/net/tcp6") : QStringLiteral("/proc/self/net/tcp"));
        if (!tabelle.open(QIODevice::ReadOnly))
            continue;
        const QByteArray von = tabellenAdresse(quelle, quellPort, v6);
        const QByteArray nach = tabellenAdresse(ziel, zielPort, v6);
        (void)tabelle.readLine();  // the heading
        for (QByteArray zeile = tabelle.readLine(); !zeile.isEmpty(); zeile = tabelle.readLine()) {
            const QList<QByteArray> felder = zeile.simplified().split(' ');
            // sl local rem st tx:rx tr:when retrnsmt uid ...
            if (felder.size() > 7 && felder[1] == von && felder[2] == nach) {
                bool zahl = false;
                const unsigned uid = felder[7].toUInt(&zahl);
                if (zahl)
                    return uid;
            }
        }
    }
#endif
    return std::nullopt;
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
      m_netz(this),
      m_takt(new QTimer(this)),
      m_meldeTakt(new QTimer(this))
{
    // Who may attach is decided by the peer's credentials, not by the file's mode.
    m_server.setSocketOptions(QLocalServer::WorldAccessOption);
    m_abstrakt.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] { neueVerbindung(m_server); });
    connect(&m_abstrakt, &QLocalServer::newConnection, this, [this] { neueVerbindung(m_abstrakt); });
    connect(&m_netz, &QTcpServer::newConnection, this, &LeitungsVerteiler::neueNetzVerbindung);
    m_takt->setInterval(100);
    connect(m_takt, &QTimer::timeout, this, &LeitungsVerteiler::sendeFaellige);
    m_meldeTakt->setInterval(60000);
    connect(m_meldeTakt, &QTimer::timeout, this, [this] { meldeWeitere(false); });
}

LeitungsVerteiler::~LeitungsVerteiler()
{
    beende();
    meldeWeitere(true);
}

void LeitungsVerteiler::setzeGrenzen(qint64 warteschlange, int leser, int jeNutzer)
{
    m_warteschlange = warteschlange;
    m_hoechstLeser = leser;
    m_jeNutzer = jeNutzer > 0 ? jeNutzer : std::max(1, leser / 2);
}

QString LeitungsVerteiler::namensInhaber([[maybe_unused]] const QString& name, [[maybe_unused]] bool abstrakt) const
{
#ifdef Q_OS_LINUX
    if (!abstrakt) {
        struct stat st {};
        if (::lstat(QFile::encodeName(name).constData(), &st) == 0)
            return QStringLiteral(": the name is taken by uid %1").arg(st.st_uid);
        return {};
    }
    QLocalSocket probe;
    probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    probe.connectToServer(name);
    if (!probe.waitForConnected(500))
        return {};
    ucred cred{};
    socklen_t laenge = sizeof cred;
    QString text;
    if (::getsockopt(int(probe.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &laenge) == 0)
        text = QStringLiteral(": the name is taken by a program of uid %1 (PID %2)").arg(cred.uid).arg(cred.pid);
    probe.abort();
    return text;
#else
    return {};
#endif
}

bool LeitungsVerteiler::starte(const QStringList& ordner)
{
    beende();
#ifdef Q_OS_LINUX
    // Also under the same name in the abstract namespace, which no folder hides: a service has a
    // /tmp of its own and cannot see the runtime folder of a desktop user whose window owns the
    // line, yet attaches there instead of failing on the busy device (and losing its days).
    if (!m_abstrakt.listen(teilName(m_geraet)))
        m_logbuch.schreibe(
            QStringLiteral("cannot share line %1 through @%2: %3%4")
                .arg(m_geraet, teilName(m_geraet), m_abstrakt.errorString(), namensInhaber(teilName(m_geraet), true)));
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
        m_logbuch.schreibe(QStringLiteral("cannot share line %1 through %2: %3%4")
                               .arg(m_geraet, pfad, m_server.errorString(), namensInhaber(pfad, false)));
    }
    if (m_abstrakt.isListening()) {
        m_pfad = u'@' + teilName(m_geraet);
        return true;
    }
    return false;
}

bool LeitungsVerteiler::starteNetz(const NetzAdresse& adresse)
{
    if (m_netz.isListening())
        m_netz.close();
    m_netzText = adresse.text();
    const QHostAddress wo = adresse.host.compare(u"localhost", Qt::CaseInsensitive) == 0
                                ? QHostAddress(QHostAddress::LocalHost)
                                : QHostAddress(adresse.host);
    if (!m_netz.listen(wo, quint16(adresse.port))) {
        m_logbuch.schreibe(
            QStringLiteral("cannot share line %1 at %2: %3").arg(m_geraet, m_netzText, m_netz.errorString()));
        return false;
    }
    m_netzLoopback = wo.isLoopback();
    m_logbuch.schreibe(QStringLiteral("line %1 shared at %2").arg(m_geraet, m_netzText));
    if (!m_netzLoopback)
        m_logbuch.schreibe(QStringLiteral("warning: %1 is not a loopback address: every host that reaches it is "
                                          "admitted to the line %2, without credentials")
                               .arg(m_netzText, m_geraet));
    return true;
}

void LeitungsVerteiler::beende(const QString& grund)
{
    m_takt->stop();
    for (Leser& l : m_leser) {
        l.socket->disconnect(this);
        if (!grund.isEmpty())
            sageGrund(l.socket, "dropped: " + grund.toUtf8());
        brichAb(l.socket);
        l.socket->deleteLater();
    }
    m_leser.clear();
    m_konten.clear();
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
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        qint64 pid = 0;
        unsigned uid = 0;
        bool erlaubt = true;
        const int fd = int(socket->socketDescriptor());
#ifdef Q_OS_LINUX
        ucred cred{};
        socklen_t laenge = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &laenge) != 0) {
            erlaubt = false;
        } else {
            pid = cred.pid;
            uid = cred.uid;
            erlaubt = darfGeraetOeffnen(cred.uid, cred.gid, m_geraet, peerGruppen(fd));
        }
#endif
        kleinerSendepuffer(fd);
        const QString wer = QStringLiteral("PID %1, uid %2").arg(pid).arg(uid);
        const QString konto = QStringLiteral("uid %1").arg(uid);
        if (!erlaubt) {
            weiseAb(socket, wer, konto, QStringLiteral("not allowed to open %1").arg(m_geraet));
            continue;
        }
        if (nimmAuf(socket, wer, konto, false))
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] { entferne(socket, {}); });
    }
}

void LeitungsVerteiler::neueNetzVerbindung()
{
    while (QTcpSocket* socket = m_netz.nextPendingConnection()) {
        kleinerSendepuffer(socket->socketDescriptor());
        // A machine switched off closes nothing; the probes find the connection dead.
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        const QHostAddress von = socket->peerAddress();
        const QString wer
            = QStringLiteral("%1 port %2 at %3").arg(von.toString()).arg(socket->peerPort()).arg(m_netzText);
        QString konto = von.toString();
        if (von.isLoopback()) {
            // Every local account reaches a loopback port: the user behind the connection must
            // be one who may open the device, as at the local socket.
            const std::optional<unsigned> uid
                = tcpBesitzer(von, socket->peerPort(), socket->localAddress(), socket->localPort());
            std::optional<unsigned> gid;
#ifdef Q_OS_UNIX
            if (uid)
                gid = hauptGruppe(*uid);
#endif
            konto = uid ? QStringLiteral("uid %1").arg(*uid) : QStringLiteral("uid ?");
            if (!uid || !gid || !darfGeraetOeffnen(*uid, *gid, m_geraet)) {
                weiseAb(socket, wer + (uid ? QStringLiteral(", uid %1").arg(*uid) : QString()), konto,
                        QStringLiteral("not allowed to open %1").arg(m_geraet));
                continue;
            }
        }
        if (nimmAuf(socket, wer, konto, true))
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { entferne(socket, {}); });
    }
}

void LeitungsVerteiler::weiseAb(QIODevice* socket, const QString& wer, const QString& konto, const QString& grund)
{
    meldeAbweisung(konto, QStringLiteral("shared line %1: reader %2 refused: %3").arg(m_geraet, wer, grund));
    sageGrund(socket, "refused: " + grund.toUtf8());
    brichAb(socket);
    socket->deleteLater();
}

bool LeitungsVerteiler::nimmAuf(QIODevice* socket, const QString& wer, const QString& konto, bool netz)
{
    if (int(m_leser.size()) >= m_hoechstLeser) {
        weiseAb(socket, wer, konto, QStringLiteral("%1 readers attached").arg(m_leser.size()));
        return false;
    }
    const auto eigene = std::count_if(m_leser.begin(), m_leser.end(), [&](const Leser& l) { return l.konto == konto; });
    if (eigene >= m_jeNutzer) {
        weiseAb(socket, wer, konto, QStringLiteral("%1 readers of %2 attached").arg(eigene).arg(konto));
        return false;
    }
#ifdef Q_OS_LINUX
    // The proof that this program holds the device: a reader takes only a line whose owner
    // passes it a descriptor of that very device.
    if (!netz) {
        const int fd = int(qobject_cast<QLocalSocket*>(socket)->socketDescriptor());
        if (!sendeMitHandle(fd, int(m_geraeteHandle),
                            NachweisAnfang.toByteArray() + QFile::encodeName(m_geraet) + '\n')) {
            brichAb(socket);
            socket->deleteLater();
            return false;
        }
    }
#endif
    Leser l;
    l.socket = socket;
    l.wer = wer;
    l.konto = konto;
    // Every reader, also one through a forwarded local socket (ssh -L with a Warmex that takes
    // it for a bridge), may send the bare letter.
    {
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
    meldeKommen(konto, QStringLiteral("shared line %1: reader %2 attached").arg(m_geraet, wer));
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
    // Counted by the second: more than a request line's worth, second after second, is no
    // reader but a load on the owner.
    const qint64 sekunde = m_uhr.jetzt().toSecsSinceEpoch();
    if (sekunde != l->sekunde) {
        l->sekunde = sekunde;
        l->bytesInSekunde = 0;
    }
    l->bytesInSekunde += bytes.size();
    if (l->bytesInSekunde > BytesJeSekunde && l->zuVielZuletzt != sekunde) {
        if (l->zuVielZuletzt != sekunde - 1)
            l->zuVielSeit = sekunde;
        l->zuVielZuletzt = sekunde;
        if (sekunde - l->zuVielSeit >= SekundenZuViel - 1) {
            entferne(socket, QStringLiteral("it has sent more than requests for %1 s").arg(SekundenZuViel),
                     QStringLiteral("sending too much"));
            return;
        }
    }
    for (const char c : bytes) {
        if (c != '\n') {
            if (!l->verwerfen && l->zeile.size() < LaengsteAnfrage)
                l->zeile.append(c);
            else
                l->verwerfen = true;
            continue;
        }
        zeilenende(*l);
    }
    if (l->pause) {
        if (l->zeile.isEmpty() && !l->verwerfen)
            l->pause->stop();
        else
            l->pause->start();
    }
}

void LeitungsVerteiler::zeilenende(Leser& l)
{
    QByteArray zeile = l.zeile;
    const bool verworfen = l.verwerfen;
    l.zeile.clear();
    l.verwerfen = false;
    if (zeile.endsWith('\r'))
        zeile.chop(1);
    if (verworfen || zeile.size() != 1 || !QByteArrayView("PVA").contains(zeile[0]))
        return;
    // Queued for the reader's user (or address), so that neither a second request within the
    // second nor a new connection for each request gets more than one a second onto the line.
    Konto& k = m_konten[l.konto];
    if (!k.warteschlange.contains(zeile[0]))
        k.warteschlange.append(zeile[0]);
    sendeFaellige();
}

void LeitungsVerteiler::sendeFaellige()
{
    const QDateTime jetzt = m_uhr.jetzt();
    while (!m_gesendet.empty() && (m_gesendet.front() > jetzt || m_gesendet.front().msecsTo(jetzt) >= 1000))
        m_gesendet.pop_front();
    const auto frei = [&](const Konto& k) {
        return !k.letzteAnfrage.isValid() || k.letzteAnfrage > jetzt || k.letzteAnfrage.msecsTo(jetzt) >= 1000;
    };
    // Taking turns: the users after the one served last come first.
    std::vector<std::map<QString, Konto>::iterator> reihe;
    const auto mitte = m_konten.upper_bound(m_letztesKonto);
    for (auto it = mitte; it != m_konten.end(); ++it)
        reihe.push_back(it);
    for (auto it = m_konten.begin(); it != mitte; ++it)
        reihe.push_back(it);
    bool offen = false;
    for (const auto& it : reihe) {
        Konto& k = it->second;
        if (k.warteschlange.isEmpty())
            continue;
        if (!frei(k) || int(m_gesendet.size()) >= AnfragenJeSekunde) {
            offen = true;
            continue;
        }
        const char c = k.warteschlange.front();
        k.warteschlange.remove(0, 1);
        k.letzteAnfrage = jetzt;
        m_gesendet.push_back(jetzt);
        m_letztesKonto = it->first;
        offen = offen || !k.warteschlange.isEmpty();
        m_senden(c);
    }
    if (offen && !m_takt->isActive())
        m_takt->start();
    else if (!offen)
        m_takt->stop();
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
        if (s->bytesToWrite() + bytes.size() > m_warteschlange)
            entferne(s, QStringLiteral("it has not taken %1 bytes").arg(s->bytesToWrite()),
                     QStringLiteral("not reading"));
        else
            s->write(bytes);
    }
}

void LeitungsVerteiler::entferne(QIODevice* socket, const QString& grund, const QString& demLeser)
{
    const auto it
        = std::find_if(m_leser.begin(), m_leser.end(), [socket](const Leser& l) { return l.socket == socket; });
    if (it == m_leser.end())
        return;
    const QString wer = it->wer;
    const QString konto = it->konto;
    m_leser.erase(it);
    socket->disconnect(this);
    if (!grund.isEmpty()) {
        meldeAbweisung(konto, QStringLiteral("shared line %1: reader %2 dropped: %3").arg(m_geraet, wer, grund));
        // What is still queued for it goes: the reason comes right after what it has taken.
        sageGrund(socket, "dropped: " + demLeser.toUtf8());
        brichAb(socket);
    } else {
        meldeKommen(konto, QStringLiteral("shared line %1: reader %2 left").arg(m_geraet, wer));
    }
    // A user's requests still queued go with its last reader.
    if (std::none_of(m_leser.begin(), m_leser.end(), [&](const Leser& l) { return l.konto == konto; })) {
        const auto k = m_konten.find(konto);
        if (k != m_konten.end())
            k->second.warteschlange.clear();
    }
    socket->deleteLater();
}

namespace {

constexpr QStringView LeitungsVerteilerKommen = u" (attaching or leaving)";

QString weitereText(const QString& geraet, const QString& schluessel, int weitere, const QDateTime& seit)
{
    const QString uhrzeit = seit.toString(QStringLiteral("HH:mm:ss"));
    if (schluessel.endsWith(LeitungsVerteilerKommen))
        return QStringLiteral("shared line %1: %2 more readers of %3 attached or left since %4")
            .arg(geraet)
            .arg(weitere)
            .arg(schluessel.chopped(LeitungsVerteilerKommen.size()), uhrzeit);
    return QStringLiteral("shared line %1: %2 more readers of %3 refused or dropped since %4")
        .arg(geraet)
        .arg(weitere)
        .arg(schluessel, uhrzeit);
}

}  // namespace

void LeitungsVerteiler::melde(const QString& schluessel, const QString& zeile, int jeMinute)
{
    const QDateTime jetzt = m_uhr.jetzt();
    Abweisungen& a = m_abweisungen[schluessel];
    if (a.seit.isValid() && a.seit <= jetzt && a.seit.msecsTo(jetzt) < 60000) {
        if (a.gemeldet < jeMinute) {
            ++a.gemeldet;
            m_logbuch.schreibe(zeile);
            return;
        }
        ++a.weitere;
        if (!m_meldeTakt->isActive())
            m_meldeTakt->start();
        return;
    }
    if (a.weitere > 0)
        m_logbuch.schreibe(weitereText(m_geraet, schluessel, a.weitere, a.seit));
    a = {jetzt, 1, 0};
    m_logbuch.schreibe(zeile);
    // Many addresses (IPv6) must not make the table grow without end.
    if (m_abweisungen.size() > 1024)
        meldeWeitere(true);
}

void LeitungsVerteiler::meldeWeitere(bool alle)
{
    const QDateTime jetzt = m_uhr.jetzt();
    for (auto it = m_abweisungen.begin(); it != m_abweisungen.end();) {
        Abweisungen& a = it->second;
        const bool alt = !a.seit.isValid() || a.seit > jetzt || a.seit.msecsTo(jetzt) >= 60000;
        if (!alle && !alt) {
            ++it;
            continue;
        }
        if (a.weitere > 0)
            m_logbuch.schreibe(weitereText(m_geraet, it->first, a.weitere, a.seit));
        it = m_abweisungen.erase(it);
    }
    if (m_abweisungen.empty())
        m_meldeTakt->stop();
}

}  // namespace warmex
