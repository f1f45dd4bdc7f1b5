#include "mqtt/verbindung.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mosquitto.h>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/socket.h>
#endif

namespace warmex {

namespace {

constexpr int Qos = 1;
constexpr int KeepaliveSekunden = 30;
/// A connect that gets no answer (a host that swallows the packets) is given up after this and
/// tried again.
constexpr auto Verbindungsfrist = std::chrono::seconds(10);
// A connection that held this long starts the pauses anew; one the broker ends sooner (another
// client with the same id takes it over, say) lets them grow, so neither hammers the broker.
constexpr auto Bewaehrt = std::chrono::seconds(60);
// The pause doubles after each attempt up to the longest: 1, 2, 4, 8, 16, 32, then 60 seconds.
constexpr int ErstePause = 1, LaengstePause = 60;

/// A connect that has failed: the socket hung up and has no peer. With TLS the library takes such
/// a connect (a port refused, a reset) for one still under way and would wait on it to the end of
/// the attempt's time.
bool verbindungGescheitert(int sock)
{
#ifdef Q_OS_UNIX
    if (sock < 0)
        return false;
    pollfd p{sock, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1 || !(p.revents & (POLLHUP | POLLERR)))
        return false;
    sockaddr_storage adresse{};
    socklen_t laenge = sizeof adresse;
    return ::getpeername(sock, reinterpret_cast<sockaddr*>(&adresse), &laenge) != 0 && errno == ENOTCONN;
#else
    (void)sock;
    return false;
#endif
}

/// An errno that tells why a connect failed, not that it is still under way.
bool istFehlerGrund(int fehlernummer)
{
    return fehlernummer != 0 && fehlernummer != EAGAIN && fehlernummer != EWOULDBLOCK && fehlernummer != EINPROGRESS
           && fehlernummer != EINTR;
}

void bibliothekStarten()
{
    static std::once_flag einmal;
    std::call_once(einmal, [] { mosquitto_lib_init(); });
}

}  // namespace

struct Verbindung::Netz {
    Verbindung& v;
    MqttZugang zugang;
    std::string statusThema;
    std::string host;
    QString broker;
    mosquitto* m = nullptr;
    std::thread faden;
    std::atomic<bool> ende{false};
    std::mutex warten;
    std::condition_variable wecker;

    // Under `sperre`: what is held and whether the broker takes it now.
    mutable std::mutex sperre;
    bool verbunden = false;
    std::vector<std::pair<std::string, QByteArray>> gehalten;
    // Of a topic published with `reiheEin`: what came while the broker was away, oldest first.
    std::map<std::string, std::deque<QByteArray>> rueckstand;
    std::set<std::string> abgelehnt;  // topics whose refusal has been reported
    QString willFehler;  // told at the start, when there is a listener

    // Only on the network thread.
    bool ausfallGemeldet = false;
    bool neuVerbunden = false;
    std::string letzterFehler;

    // host and broker are read from zugang, not from the moved-from z, so zugang must stay
    // declared before them: members are initialized in the order of declaration.
    Netz(Verbindung& verbindung, MqttZugang z, const QString& thema)
        : v(verbindung),
          zugang(std::move(z)),
          statusThema(thema.toStdString()),
          host(zugang.adresse.host.toStdString()),
          broker(zugang.adresse.text())
    {}

    // The caller holds sperre, which keeps this message in order with the replay after a connect.
    // meldung may be emitted here with the lock held, so a directly connected receiver must not
    // call veroeffentliche() or istVerbunden(): the mutex is not recursive.
    void sende(const std::string& thema, const QByteArray& inhalt)
    {
        const int rc = mosquitto_publish(m, nullptr, thema.c_str(), int(inhalt.size()), inhalt.constData(), Qos, true);
        // A connection lost meanwhile is reported as such; anything else the library refuses
        // would be lost without a word, and comes again with every message of the topic.
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN && rc != MOSQ_ERR_CONN_LOST
            && abgelehnt.insert(thema).second)
            Q_EMIT v.meldung(QStringLiteral("MQTT: publishing to %1 refused: %2")
                                 .arg(zeigbaresThema(thema), QString::fromUtf8(mosquitto_strerror(rc))));
    }

    /// A topic as a line may show it: cut when long, control characters as "?".
    static QString zeigbaresThema(const std::string& thema)
    {
        QString t = QString::fromUtf8(thema.data(), qsizetype(std::min<std::size_t>(thema.size(), 80)));
        for (QChar& c : t) {
            if (c.unicode() < 0x20)
                c = u'?';
        }
        return thema.size() > 80 ? t + QStringLiteral("...") : t;
    }

    void meldeAusfall(const QString& text)
    {
        // One line per outage, however many attempts fail: the flag falls only when the broker
        // accepts a connection. It also drops the second report when both a callback and laufe()
        // notice the same failure.
        if (ausfallGemeldet)
            return;
        ausfallGemeldet = true;
        Q_EMIT v.meldung(text);
    }

    /// Why an attempt failed: the library's last error line (TLS), else its code.
    QString grund(int rc, int fehlernummer) const
    {
        QString text = !letzterFehler.empty() ? QString::fromStdString(letzterFehler)
                       : rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(fehlernummer))
                                              : QString::fromUtf8(mosquitto_strerror(rc));
        // The library's texts end in a full stop; the line goes on after them.
        if (text.endsWith(u'.'))
            text.chop(1);
        return text;
    }

    static void beiVerbindung(mosquitto*, void* obj, int rc)
    {
        auto* n = static_cast<Netz*>(obj);
        if (rc != 0) {
            n->meldeAusfall(QStringLiteral("MQTT: %1 refused the connection: %2")
                                .arg(n->broker, QString::fromUtf8(mosquitto_connack_string(rc))));
            return;
        }
        {
            std::lock_guard l(n->sperre);
            n->verbunden = true;
            n->sende(n->statusThema, QByteArrayLiteral("online"));
            for (const auto& [thema, inhalt] : n->gehalten) {
                // The last one waiting is the one held.
                const auto r = n->rueckstand.find(thema);
                if (r == n->rueckstand.end() || r->second.empty()) {
                    n->sende(thema, inhalt);
                    continue;
                }
                for (const QByteArray& frueher : r->second)
                    n->sende(thema, frueher);
                r->second.clear();
            }
        }
        n->ausfallGemeldet = false;
        n->neuVerbunden = true;
        Q_EMIT n->v.meldung(QStringLiteral("MQTT: connected to %1").arg(n->broker));
    }

    static void beiTrennung(mosquitto*, void* obj, int rc)
    {
        const int fehlernummer = errno;
        auto* n = static_cast<Netz*>(obj);
        bool war;
        {
            std::lock_guard l(n->sperre);
            war = std::exchange(n->verbunden, false);
        }
        if (n->ende)
            return;
        // The library's reason for a plain loss says only that again.
        if (war && rc == MOSQ_ERR_CONN_LOST && n->letzterFehler.empty())
            n->meldeAusfall(
                QStringLiteral("MQTT: connection to %1 lost; reconnecting in the background").arg(n->broker));
        else if (war)
            n->meldeAusfall(QStringLiteral("MQTT: connection to %1 lost: %2; reconnecting in the background")
                                .arg(n->broker, n->grund(rc, fehlernummer)));
        else
            n->meldeAusfall(QStringLiteral("MQTT: cannot reach %1: %2; trying again in the background")
                                .arg(n->broker, n->grund(rc, fehlernummer)));
    }

    static void beiProtokoll(mosquitto*, void* obj, int stufe, const char* text)
    {
        // Only errors; the library's lines never hold the password.
        if ((stufe & MOSQ_LOG_ERR) && text)
            static_cast<Netz*>(obj)->letzterFehler = text;
    }

    void laufe()
    {
        int pause = ErstePause;
        bool erster = true;
        while (!ende) {
            letzterFehler.clear();
            errno = 0;
            int rc = erster ? mosquitto_connect_async(m, host.c_str(), zugang.adresse.port, KeepaliveSekunden)
                            : mosquitto_reconnect_async(m);
            int fehlernummer = errno;
            erster = false;
            if (rc != MOSQ_ERR_SUCCESS) {
                meldeAusfall(QStringLiteral("MQTT: cannot reach %1: %2; trying again in the background")
                                 .arg(broker, grund(rc, fehlernummer)));
            } else {
                const auto beginn = std::chrono::steady_clock::now();
                std::chrono::steady_clock::time_point schluss{}, verbundenAb{};
                neuVerbunden = false;
                for (;;) {
                    errno = 0;
                    if ((rc = mosquitto_loop(m, 200, 1)) != MOSQ_ERR_SUCCESS)
                        break;
                    if (!istFehlerGrund(fehlernummer))
                        fehlernummer = errno;
                    const auto jetzt = std::chrono::steady_clock::now();
                    if (ende) {
                        // The last "offline" and the goodbye still go out, if the broker takes them.
                        if (!istVerbunden())
                            break;
                        if (schluss == std::chrono::steady_clock::time_point{})
                            schluss = jetzt + std::chrono::seconds(1);
                        if (jetzt > schluss)
                            break;
                        continue;
                    }
                    if (neuVerbunden) {
                        if (verbundenAb == std::chrono::steady_clock::time_point{})
                            verbundenAb = jetzt;
                    } else if (zugang.adresse.tls && verbindungGescheitert(mosquitto_socket(m))) {
                        // The errno of the connect itself, as the plain connection reports it.
                        meldeAusfall(QStringLiteral("MQTT: cannot reach %1: %2; trying again in the background")
                                         .arg(broker, istFehlerGrund(fehlernummer)
                                                          ? QString::fromLocal8Bit(std::strerror(fehlernummer))
                                                          : QStringLiteral("the connection was closed")));
                        break;
                    } else if (!istVerbunden() && jetzt - beginn > Verbindungsfrist) {
                        meldeAusfall(QStringLiteral("MQTT: cannot reach %1: no answer within %2 s; trying again in "
                                                    "the background")
                                         .arg(broker)
                                         .arg(std::chrono::seconds(Verbindungsfrist).count()));
                        break;
                    }
                }
                if (verbundenAb != std::chrono::steady_clock::time_point{}
                    && std::chrono::steady_clock::now() - verbundenAb >= Bewaehrt)
                    pause = ErstePause;
                // A failed TLS handshake ends the loop without a word from the library.
                if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN && !ende && !istVerbunden())
                    meldeAusfall(QStringLiteral("MQTT: cannot reach %1: %2; trying again in the background")
                                     .arg(broker, grund(rc, errno)));
            }
            std::unique_lock l(warten);
            wecker.wait_for(l, std::chrono::seconds(pause), [this] { return ende.load(); });
            pause = std::min(pause * 2, LaengstePause);
        }
    }

    bool istVerbunden() const
    {
        std::lock_guard l(sperre);
        return verbunden;
    }
};

Verbindung::Verbindung(MqttZugang zugang, const QString& statusThema, QObject* parent)
    : QObject(parent), m_netz(std::make_unique<Netz>(*this, std::move(zugang), statusThema))
{
    bibliothekStarten();
    Netz& n = *m_netz;
    const std::string kennung = n.zugang.clientKennung.toStdString();
    // The true asks for a clean session: the broker keeps no session for this client between
    // connections, and gehalten supplies the payloads again.
    n.m = mosquitto_new(kennung.c_str(), true, &n);
    if (!n.m)
        return;
    // Publishing happens on the program's thread, the network on ours: the library locks and
    // wakes its loop for every message queued.
    mosquitto_threaded_set(n.m, true);
    mosquitto_connect_callback_set(n.m, &Netz::beiVerbindung);
    mosquitto_disconnect_callback_set(n.m, &Netz::beiTrennung);
    mosquitto_log_callback_set(n.m, &Netz::beiProtokoll);
    // The will has to be set before connecting. The broker publishes it when the connection breaks
    // without a goodbye, so the retained status then turns to "offline".
    if (const int rc
        = mosquitto_will_set(n.m, n.statusThema.c_str(), int(std::strlen("offline")), "offline", Qos, true);
        rc != MOSQ_ERR_SUCCESS)
        n.willFehler = QStringLiteral("MQTT: last will on %1 refused: %2")
                           .arg(Netz::zeigbaresThema(n.statusThema), QString::fromUtf8(mosquitto_strerror(rc)));
    if (!n.zugang.benutzer.isEmpty()) {
        const std::string benutzer = n.zugang.benutzer.toStdString();
        const std::string passwort = n.zugang.passwort.toStdString();
        // An empty password is passed as null, which means a user name without a password.
        mosquitto_username_pw_set(n.m, benutzer.c_str(), n.zugang.passwort.isEmpty() ? nullptr : passwort.c_str());
    }
}

Verbindung::~Verbindung()
{
    Netz& n = *m_netz;
    if (n.faden.joinable()) {
        {
            // An orderly disconnect makes the broker discard the will, so "offline" is queued by
            // hand, ahead of the disconnect. Without a connection there is nothing to say goodbye
            // to.
            std::lock_guard l(n.sperre);
            if (n.verbunden) {
                n.sende(n.statusThema, QByteArrayLiteral("offline"));
                mosquitto_disconnect(n.m);
            }
            n.ende = true;
        }
        {
            // ende is already set when this lock is taken, so the thread either sees it before
            // sleeping or is asleep and gets the wakeup.
            std::lock_guard l(n.warten);
            n.wecker.notify_all();
        }
        n.faden.join();
    }
    if (n.m)
        mosquitto_destroy(n.m);
}

void Verbindung::starte()
{
    Netz& n = *m_netz;
    // An existing thread marks the start as done. After a failure below there is none, so starte()
    // may be called again; until it succeeds, payloads are only stored.
    if (n.faden.joinable())
        return;
    if (!n.m) {
        Q_EMIT meldung(QStringLiteral("MQTT: the client cannot be set up; nothing is published"));
        return;
    }
    if (!n.willFehler.isEmpty())
        Q_EMIT meldung(n.willFehler);
    if (n.zugang.adresse.tls) {
        const std::string ca = QFile::encodeName(n.zugang.caDatei).toStdString();
        const int rc = n.zugang.caDatei.isEmpty()
                           ? mosquitto_tls_set(n.m, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                           : mosquitto_tls_set(n.m, ca.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            Q_EMIT meldung(QStringLiteral("MQTT: cannot use the CA file %1: %2; nothing is published")
                               .arg(n.zugang.caDatei.isEmpty() ? QStringLiteral("/etc/ssl/certs") : n.zugang.caDatei,
                                    QString::fromUtf8(mosquitto_strerror(rc))));
            return;
        }
        // The broker's name is checked against its certificate.
        mosquitto_tls_insecure_set(n.m, false);
    }
    n.faden = std::thread([&n] { n.laufe(); });
}

void Verbindung::veroeffentliche(const QString& thema, const QByteArray& inhalt) { reiheEin(thema, inhalt, 0); }

void Verbindung::reiheEin(const QString& thema, const QByteArray& inhalt, int hoechstens)
{
    Netz& n = *m_netz;
    std::string t = thema.toStdString();
    // One lock for both, so that a connect in between neither loses the message nor sends it twice.
    std::lock_guard l(n.sperre);
    if (!n.verbunden && hoechstens > 0) {
        std::deque<QByteArray>& r = n.rueckstand[t];
        r.push_back(inhalt);
        while (qsizetype(r.size()) > hoechstens)
            r.pop_front();
    }
    auto es = std::find_if(n.gehalten.begin(), n.gehalten.end(), [&](const auto& e) { return e.first == t; });
    if (es == n.gehalten.end()) {
        n.gehalten.emplace_back(std::move(t), inhalt);
        es = n.gehalten.end() - 1;
    } else {
        es->second = inhalt;
    }
    if (n.verbunden)
        n.sende(es->first, es->second);
}

bool Verbindung::istVerbunden() const { return m_netz->istVerbunden(); }

}  // namespace warmex
