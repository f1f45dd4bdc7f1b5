/*
 * Serves the plant's live state, the daily and yearly archives, the temperature history and
 * metrics over HTTP, read only. The base class parses a request and calls handleRequest();
 * beantworte() decides on an Antwort, and sende() or oeffneStrom() writes it. Controller answers
 * and line changes go into m_stand and from there through pushe() to the open event streams in
 * m_stroeme. Grenze limits the connections, while zaehle() and schreibe() share m_gesendet to
 * limit what a client sends between two answers. For TLS, setzeTls() has to be called before
 * lausche().
 */
#include "web/webserver.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTcpServer>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <utility>

#if QT_CONFIG(ssl)
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#endif

#include "common/dateien.h"
#include "common/uhr.h"
#include "kern/satztabelle.h"
#include "kern/skalen.h"
#include "kern/tagesdatei.h"
#include "kern/zustand.h"
#include "mqtt/nachrichten.h"
#include "verlauf/verlaufsdaten.h"
#include "views/tagesarchiv.h"
#include "year/archivliste.h"
#include "year/jahressummen.h"

// The pages sit in this static library's resources, which only a call keeps in the program.
static void ladeSeiten() { Q_INIT_RESOURCE(web); }

namespace warmex {

// Counts the connections and bounds them and what each may send. A template, so that the same
// bounds hold for plain TCP and for TLS.
template <typename Basis>
class Grenze final : public Basis {
public:
    // The callback reaches Webserver::zaehle(), so the counting is the same for both kinds of
    // server.
    Grenze(Webserver& server, std::function<void(QTcpSocket*)> zaehle)
        : Basis(&server), m_server(server), m_zaehle(std::move(zaehle))
    {}

    QTcpSocket* nextPendingConnection() override
    {
        // Counted before the HTTP server gets the socket, so that the readyRead handler of
        // zaehle() is connected first and runs ahead of the server's reader.
        QTcpSocket* s = Basis::nextPendingConnection();
        if (s)
            m_zaehle(s);
        return s;
    }

protected:
    void incomingConnection(qintptr deskriptor) override
    {
        // Checked before the new connection is counted: the last free slot is given out at a count
        // of GroessteVerbindungen - 1.
        if (m_server.verbindungen() < GroessteVerbindungen) {
            Basis::incomingConnection(deskriptor);
            return;
        }
        // Told, not just dropped, so that a page says why it waits.
        auto* s = new QTcpSocket(this);
        if (!s->setSocketDescriptor(deskriptor)) {
            delete s;
            return;
        }
        // Connected before the disconnect is asked for, so that the socket deletes itself whenever
        // that completes. disconnectFromHost() first sends what write() has queued.
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        s->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
    }

private:
    Webserver& m_server;
    std::function<void(QTcpSocket*)> m_zaehle;
};

namespace {

// Scripts and styles may only come from files of this server, so an inline script in a page would
// not run. connect-src covers the pages' API requests and their event stream.
constexpr char Sicherheit[] = "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                              "connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; "
                              "form-action 'none'";

QByteArray grund(int status)
{
    // The 413 and 503 that are written straight to a socket carry their own status line and do not
    // come through here.
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 400:
        return "Bad Request";
    default:
        return "Error";
    }
}

// The page's own files, by the name they are asked for; nothing else comes from the resources.
struct Seite {
    // Compared with the whole decoded path, so a trailing slash or other case does not match.
    const char* pfad;
    const char* datei;
    const char* typ;
};
constexpr Seite Seiten[] = {
    {"/", ":/web/anlage.html", "text/html; charset=utf-8"},
    {"/anlage", ":/web/anlage.html", "text/html; charset=utf-8"},
    {"/tage", ":/web/tage.html", "text/html; charset=utf-8"},
    {"/verlauf", ":/web/verlauf.html", "text/html; charset=utf-8"},
    {"/jahr", ":/web/jahr.html", "text/html; charset=utf-8"},
    {"/warmex.css", ":/web/warmex.css", "text/css; charset=utf-8"},
    {"/warmex.js", ":/web/warmex.js", "text/javascript; charset=utf-8"},
    {"/anlage.js", ":/web/anlage.js", "text/javascript; charset=utf-8"},
    {"/tage.js", ":/web/tage.js", "text/javascript; charset=utf-8"},
    {"/verlauf.js", ":/web/verlauf.js", "text/javascript; charset=utf-8"},
    {"/jahr.js", ":/web/jahr.js", "text/javascript; charset=utf-8"},
};

// Debian's Chart.js (libjs-chart.js), which the package depends on.
constexpr char ChartJs[] = "/usr/share/javascript/chart.js/chart.min.js";

QByteArray jsonVon(const QJsonValue& v)
{
    // Anything that is not an array is written as an object; a plain string or number would come
    // out as {}.
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

/// The daily files, newest first. The names come from the folder's listing, so none carries a
/// path part.
QStringList tagesStaemme(const QString& ordner)
{
    QStringList staemme;
    for (const QString& name : dateienNachMuster(ordner, tagesdateiMuster())) {
        const QString stamm = tagesdateiStammAus(name);
        if (istSichererArchivname(stamm))
            staemme << stamm;
    }
    // The order is that of the text, descending. /metrics takes the first entry as the newest day,
    // so this order must stay.
    std::sort(staemme.begin(), staemme.end(), std::greater<>());
    return staemme;
}

/// A name asked for in the URL, when it is one of the daily files and safe as their owner checks it.
std::optional<QString> tagesPfad(const QString& ordner, const QString& stamm)
{
    // The stem must survive the way to a file name and back unchanged, so that one day cannot be
    // asked for under a second spelling.
    if (!istSichererArchivname(stamm) || tagesdateiStammAus(tagesdateiName(stamm)) != stamm)
        return std::nullopt;
    // Only a name found in the folder's own listing becomes a path; a well-formed name without a
    // file ends here.
    if (!tagesStaemme(ordner).contains(stamm))
        return std::nullopt;
    return tagesdateiPfad(ordner, stamm);
}

QStringList jahresDateien(const QString& ordner)
{
    // Unlike the days, these names keep their ".csv" ending, and /api/jahre/ expects it in the
    // URL.
    QStringList namen = dateienNachMuster(ordner, QStringLiteral("Ja*.csv"));
    namen.removeIf([](const QString& n) { return !istSichererArchivname(n); });
    std::sort(namen.begin(), namen.end(), std::greater<>());
    return namen;
}

// Both readings of a daily file, for the viewer's JSON and for the metrics, decode its bytes here.
QString text1252(const QByteArray& bytes) { return QStringDecoder("windows-1252").decode(bytes); }

/// One day as the daily viewer shows it: its boxes' texts, from the viewer's own reading, and the
/// decoded day with the record table's keys.
QByteArray tagJson(const QString& stamm, const QByteArray& bytes)
{
    const QString name = tagesdateiName(stamm);
    const QString text = text1252(bytes);
    // A Zustand of its own, filled from this file alone, so that looking at an old day leaves the
    // live values untouched.
    Zustand z;
    dekodiereArchiv(archivEintraege(name, text), z);
    const std::array<QString, 22> boxen = archivAnzeige(z);
    QJsonObject anzeige;
    // Entry 0 belongs to no box; the keys run from Text1 to Text21.
    for (int i = 1; i < int(boxen.size()); ++i)
        anzeige.insert(QStringLiteral("Text%1").arg(i), boxen[i]);
    // The second reading of the same text gives typed values instead of box texts. They pass
    // through Nachricht::archiv() and are parsed back, so the keys are those of the message.
    const Archivtag tag = dekodiereTag(name, text);
    QJsonObject o{
        {QStringLiteral("datei"), stamm},
        {QStringLiteral("name"), name},
        {QStringLiteral("anzeige"), anzeige},
        {QStringLiteral("tag"), QJsonDocument::fromJson(Nachricht::archiv(tag)).object()},
        {QStringLiteral("zeilen"), QJsonArray::fromStringList(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray verlaufJson(const std::vector<Verlaufspunkt>& punkte)
{
    // Built by hand: a month of rows is large, and QJsonArray of it slow.
    QByteArray j;
    // Only an estimate to save regrowing: 1000 points reserve 64128 bytes, and a longer result
    // still fits by growing.
    j.reserve(qsizetype(punkte.size()) * 64 + 128);
    // Writes one named array over all points; wert appends the value to j itself. Each series has
    // one entry per point, so the same index means the same moment in all of them.
    const auto reihe = [&](const char* name, auto wert) {
        j += '"';
        j += name;
        j += "\":[";
        bool erstes = true;
        for (const Verlaufspunkt& p : punkte) {
            if (!erstes)
                j += ',';
            erstes = false;
            wert(p);
        }
        j += ']';
    };
    j += '{';
    reihe("zeit", [&](const Verlaufspunkt& p) { j += QByteArray::number(p.zeit); });
    // The order of the names is the order of Verlaufspunkt::grad; changing one without the other
    // mislabels the curves.
    const char* kurven[] = {"raum", "aussen", "wasser", "vorlauf"};
    for (int k = 0; k < 4; ++k) {
        j += ',';
        reihe(kurven[k], [&](const Verlaufspunkt& p) {
            const float g = p.grad[std::size_t(k)];
            // JSON has no NaN, so a missing temperature goes out as null and keeps its place in
            // the series. Four significant digits are kept: 21.4567 becomes 21.46.
            j += std::isnan(g) ? QByteArray("null") : QByteArray::number(double(g), 'g', 4);
        });
    }
    // Likewise in the order of Verlaufspunkt::ein.
    const char* ausgaenge[] = {"brenner", "wasserpumpe", "heizpumpe"};
    for (int a = 0; a < 3; ++a) {
        j += ',';
        reihe(ausgaenge[a], [&](const Verlaufspunkt& p) { j += p.ein[std::size_t(a)] ? '1' : '0'; });
    }
    j += '}';
    return j;
}

QByteArray jahrJson(const QString& name, const QStringList& liste)
{
    const JahresAuswertung a = werteJahrAus(name, liste);
    QJsonArray monate;
    for (int m = 0; m < 12; ++m)
        monate.append(QJsonObject{{QStringLiteral("name"), monatsNamen()[m]},
                                  {QStringLiteral("felder"), QJsonArray::fromStringList(a.monate[std::size_t(m)])}});
    QJsonObject spaltenSummen;
    // The column numbers count from 1 and become the keys, while the fields count from 0: column 3
    // is read from field 2. value() gives an empty text where a month's row is too short.
    for (int spalte : SummenSpalten) {
        QStringList zellen;
        for (const QStringList& felder : a.monate)
            zellen << felder.value(spalte - 1);
        spaltenSummen.insert(QString::number(spalte), double(spaltenSumme(zellen)));
    }
    // JSON numbers are doubles here, which hold whole numbers exactly up to 2 to the power of 53.
    // The order gas, water, electricity is that of the array.
    const auto drei = [](const std::array<std::int64_t, 3>& w) {
        return QJsonObject{{QStringLiteral("gas"), double(w[0])},
                           {QStringLiteral("wasser"), double(w[1])},
                           {QStringLiteral("strom"), double(w[2])}};
    };
    QJsonObject o{
        {QStringLiteral("datei"), a.datei},
        {QStringLiteral("jahr"), a.jahr},
        {QStringLiteral("koepfe"), QJsonArray::fromStringList(jahresKoepfe())},
        {QStringLiteral("monate"), monate},
        {QStringLiteral("spaltenSummen"), spaltenSummen},
        {QStringLiteral("summen"), drei(a.summen)},
        {QStringLiteral("kosten"), drei(a.kosten)},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace

// What beantworte() has decided, before a byte is sent. The defaults describe a successful JSON
// answer, so a route sets only what differs.
struct Webserver::Antwort {
    int status = 200;
    QByteArray typ = "application/json";
    QByteArray inhalt;
    // Extra header lines, written as they stand; a value must not contain a line break.
    QList<std::pair<QByteArray, QByteArray>> koepfe;
    /// An answer of the API, which changes with every answer of the controller.
    bool api = true;
    // Asks for the event stream: handleRequest() then calls oeffneStrom() and ignores the other
    // fields.
    bool strom = false;
};

Webserver::Webserver(WebOrdner ordner, const Uhr& uhr, Zugang zugang, QObject* parent)
    : QAbstractHttpServer(parent), m_ordner(std::move(ordner)), m_uhr(uhr), m_zugang(std::move(zugang))
{
    // Must run before the first page is asked for, or the ":/web/" files cannot be opened.
    ladeSeiten();
    // A comment when nothing else went out for a while, so that a page whose peer went away is
    // noticed and its slot freed.
    m_herzschlag.setInterval(15000);
    connect(&m_herzschlag, &QTimer::timeout, this, [this] {
        // An event sets the flag, and the next tick only clears it. With an event at second 1, the
        // tick at 15 stays silent and the one at 30 sends the comment, so a stream is quiet for
        // less than 30 s.
        if (!std::exchange(m_gepusht, false))
            pushe({}, {});
    });
    m_herzschlag.start();
}

Webserver::~Webserver() = default;

#if QT_CONFIG(ssl)
// Must come before lausche(), which creates a plain TCP server when m_tcp is still unset. After
// false that is still the case, so the caller must not go on to lausche() if it wants TLS.
bool Webserver::setzeTls(const QString& zertifikat, const QString& schluessel, QString& fehler)
{
    QByteArray z, k;
    // Each file may have up to 1 MiB; a larger one is refused and not cut short.
    if (leseDatei(zertifikat, 1 << 20, Uebergroesse::Ablehnen, z) != Dateiergebnis::Ok
        || leseDatei(schluessel, 1 << 20, Uebergroesse::Ablehnen, k) != Dateiergebnis::Ok) {
        fehler = QStringLiteral("cannot read %1 or %2").arg(zertifikat, schluessel);
        return false;
    }
    const QList<QSslCertificate> kette = QSslCertificate::fromData(z, QSsl::Pem);
    // QSslKey has to be told the algorithm, so RSA is tried first and EC when that gives no key.
    // Keys of other kinds end in the error below.
    QSslKey key(k, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(k, QSsl::Ec, QSsl::Pem);
    if (kette.isEmpty() || key.isNull()) {
        fehler = QStringLiteral("%1 holds no PEM certificate or %2 no PEM key").arg(zertifikat, schluessel);
        return false;
    }
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificateChain(kette);
    c.setPrivateKey(key);
    auto* server = new Grenze<QSslServer>(*this, [this](QTcpSocket* s) { zaehle(s); });
    // Set before the server listens, so that the first connection already finds the certificate.
    server->setSslConfiguration(c);
    m_tcp = server;
    m_tls = true;
    return true;
}
#endif

bool Webserver::lausche(const QHostAddress& adresse, quint16 port, QString& fehler)
{
    // Keeps the TLS server when setzeTls() has made one.
    if (!m_tcp)
        m_tcp = new Grenze<QTcpServer>(*this, [this](QTcpSocket* s) { zaehle(s); });
    if (!m_tcp->listen(adresse, port)) {
        fehler = m_tcp->errorString();
        return false;
    }
    // Bound only once it listens, as the HTTP server expects a listening socket.
    bind(m_tcp);
    return true;
}

// The port really in use: after lausche() with port 0 this is the one the system picked. It is 0
// while there is no server.
quint16 Webserver::port() const { return m_tcp ? m_tcp->serverPort() : 0; }

void Webserver::zaehle(QTcpSocket* s)
{
    ++m_verbindungen;
    m_gesendet.insert(s, 0);
    // The slot is freed when the socket object goes, not at the disconnect, so the count and the
    // entry in m_gesendet last exactly as long as the object. By then the pointer serves only as a
    // key.
    connect(s, &QObject::destroyed, this, [this, s] {
        --m_verbindungen;
        m_gesendet.remove(s);
    });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    // Connected before the server's own reader: what a client sends before it has had an answer
    // is counted here, and one that sends too much is answered and closed before it is parsed.
    connect(s, &QTcpSocket::readyRead, s, [this, s] {
        qint64& gesendet = m_gesendet[s];
        gesendet += s->bytesAvailable();
        // Exactly GroessteAnfrage bytes still pass; one more ends the connection. The sum runs
        // over several packets until schreibe() sets it back to 0.
        if (gesendet <= GroessteAnfrage)
            return;
        // Read away, so that the server's own reader after this one parses none of it, and closed
        // at once, so that nothing after it is read either.
        s->readAll();
        s->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // abort() throws away what is still unsent, so the answer has to be pushed out first.
        s->flush();
        s->abort();
    });
}

// Answers and events both have to go through here: with a direct write the sum would keep growing
// on a connection kept open, and a later small request would be refused.
void Webserver::schreibe(QTcpSocket& s, const QByteArray& bytes)
{
    // What the client sends next is counted afresh: it has had its answer.
    if (const auto zaehler = m_gesendet.find(&s); zaehler != m_gesendet.end())
        *zaehler = 0;
    s.write(bytes);
}

void Webserver::nimmV(const VAntwort& a)
{
    // One reading of the clock serves as the time of receipt and as the PC time in the pushed
    // state, so the two agree.
    const QDateTime jetzt = m_uhr.jetzt();
    m_stand.nimmV(a, jetzt);
    pusheZustand(jetzt);
}

void Webserver::nimmP(const PAntwort& a)
{
    const QDateTime jetzt = m_uhr.jetzt();
    m_stand.nimmP(a, jetzt);
    pusheZustand(jetzt);
}

void Webserver::setzeLeitung(const Leitungsstand& l)
{
    // An unchanged line state causes no push and leaves the cached JSON in place.
    if (l == m_stand.leitung())
        return;
    m_stand.setzeLeitung(l);
    pusheZustand(m_uhr.jetzt());
}

void Webserver::pusheZustand(const QDateTime& jetzt)
{
    // Built only for open pages; a request builds it when it comes.
    if (!m_stroeme.isEmpty())
        pushe("zustand", m_stand.json(jetzt));
}

void Webserver::neuerTag(const Tagesdatei& tag)
{
    // Sends only the file's name; the contents of a day are served under /api/tage/.
    pushe("tag", QJsonDocument(QJsonObject{{QStringLiteral("datei"), tag.datei}}).toJson(QJsonDocument::Compact));
}

void Webserver::pushe(const QByteArray& ereignis, const QByteArray& daten)
{
    // An empty event name makes a comment line, which event stream readers skip. The data must be
    // a single line, as a line break in it would end the field; compact JSON has none.
    const QByteArray nachricht
        = ereignis.isEmpty() ? QByteArray(":\n\n") : "event: " + ereignis + "\ndata: " + daten + "\n\n";
    // Closed sockets are dropped before the loop, which therefore needs no null check. A deleted
    // socket shows up as an empty QPointer.
    m_stroeme.removeIf(
        [](const QPointer<QTcpSocket>& s) { return !s || s->state() != QAbstractSocket::ConnectedState; });
    for (const QPointer<QTcpSocket>& s : std::as_const(m_stroeme)) {
        // A page that does not take its events is closed, not buffered for without end.
        if (s->bytesToWrite() > 1 << 20) {
            // The socket is deleted later, not within this loop; its entry leaves the list at the
            // next call.
            s->abort();
            continue;
        }
        schreibe(*s, nachricht);
    }
    // A heartbeat does not count as a push, so in a quiet time one follows on every tick.
    m_gepusht = !ereignis.isEmpty();
}

bool Webserver::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const Antwort a = beantworte(request, socket);
    if (a.strom)
        oeffneStrom(socket);
    else
        sende(socket, a);
    // Every request is answered here, unknown paths with the 404 of beantworte(), so none is left
    // for the base class.
    return true;
}

void Webserver::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    Antwort a;
    a.status = 404;
    sende(socket, a);
}

void Webserver::sende(QTcpSocket* socket, const Antwort& a)
{
    QByteArray k = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + grund(a.status) + "\r\n";
    k += "Content-Type: " + a.typ + "\r\n";
    // Counts the bytes of the finished body. On a connection that stays open the client finds the
    // end of the answer only by this.
    k += "Content-Length: " + QByteArray::number(a.inhalt.size()) + "\r\n";
    k += QByteArray("Content-Security-Policy: ") + Sicherheit + "\r\n";
    k += "X-Content-Type-Options: nosniff\r\n";
    // Page files may be stored by the browser but must be asked for again before use. Error
    // answers keep the default of api and are not stored, except where a route has cleared it.
    k += a.api ? "Cache-Control: no-store\r\n" : "Cache-Control: no-cache\r\n";
    for (const auto& [name, wert] : a.koepfe)
        k += name + ": " + wert + "\r\n";
    k += "\r\n";
    schreibe(*socket, k + a.inhalt);
}

void Webserver::oeffneStrom(QTcpSocket* socket)
{
    // There is no Content-Length, as the answer goes on until the connection closes.
    QByteArray k = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n";
    k += QByteArray("Content-Security-Policy: ") + Sicherheit + "\r\nX-Content-Type-Options: nosniff\r\n\r\n";
    // The first event is the state as it is, so that a page that reconnects misses nothing.
    k += "retry: 2000\n\nevent: zustand\ndata: " + m_stand.json(m_uhr.jetzt()) + "\n\n";
    schreibe(*socket, k);
    // Added after the first event, so that a page gets the full state before any later push.
    m_stroeme.append(socket);
}

// Goes through the routes in order and returns at the first match. Nothing is written here; the
// result only describes the answer.
Webserver::Antwort Webserver::beantworte(const QHttpServerRequest& request, QTcpSocket*)
{
    Antwort a;
    // Fills the shared answer and returns a copy, so headers added to it before the call are kept.
    const auto fehler = [&a](int status, const char* text) {
        a.status = status;
        a.typ = "text/plain; charset=utf-8";
        a.inhalt = QByteArray(text) + '\n';
        return a;
    };
    const QDateTime jetzt = m_uhr.jetzt();
    // Stands before all routes, so that page files and unknown paths are also refused without
    // access. Only Ja goes on; the other two verdicts return.
    switch (m_zugang.pruefe(request.remoteAddress(), request.value("authorization"), jetzt)) {
    case Zugang::Urteil::Ja:
        break;
    case Zugang::Urteil::Gesperrt:
        a.koepfe.append(std::pair<QByteArray, QByteArray>("Retry-After", "60"));
        return fehler(429, "too many failed logins; try again in a minute");
    case Zugang::Urteil::Nein:
        a.koepfe.append(
            std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Basic realm=\"Warmex\", charset=\"UTF-8\""));
        // Without a password set, logging in cannot help, so the text says that only this machine
        // is served.
        return fehler(401, m_zugang.mitPasswort() ? "password needed" : "only from this machine");
    }
    // HEAD is refused as well, since only GET gets past this line.
    if (request.method() != QHttpServerRequest::Method::Get) {
        a.koepfe.append(std::pair<QByteArray, QByteArray>("Allow", "GET"));
        return fehler(405, "read only");
    }
    // Decoded before any comparison: an escaped slash (%2F) is already a real one when the archive
    // names are checked.
    const QString pfad = request.url().path(QUrl::FullyDecoded);
    for (const Seite& s : Seiten) {
        if (pfad == QLatin1String(s.pfad)) {
            QFile f(QString::fromLatin1(s.datei));
            if (!f.open(QIODevice::ReadOnly))
                return fehler(404, "not found");
            a.api = false;
            a.typ = s.typ;
            a.inhalt = f.readAll();
            return a;
        }
    }
    if (pfad == u"/chart.js") {
        // Read from disk at the first request and then kept in memory, up to 4 MiB. While
        // m_chartJs is empty each request tries again, so a package installed later is found
        // without a restart.
        if (m_chartJs.isEmpty()
            && leseDatei(QString::fromLatin1(ChartJs), 4 << 20, Uebergroesse::Ablehnen, m_chartJs) != Dateiergebnis::Ok)
            return fehler(404, "Chart.js is not installed (libjs-chart.js)");
        a.api = false;
        a.typ = "text/javascript; charset=utf-8";
        a.inhalt = m_chartJs;
        return a;
    }
    if (pfad == u"/api/zustand") {
        a.inhalt = m_stand.json(jetzt);
        return a;
    }
    if (pfad == u"/api/ereignisse") {
        a.strom = true;
        return a;
    }
    if (pfad == u"/api/tage") {
        QJsonArray tage;
        for (const QString& stamm : tagesStaemme(m_ordner.archiv))
            tage.append(QJsonObject{{QStringLiteral("datei"), stamm},
                                    {QStringLiteral("datum"), tagesdateiDatum(tagesdateiName(stamm))}});
        a.inhalt = jsonVon(tage);
        return a;
    }
    if (pfad.startsWith(u"/api/tage/")) {
        // 10 is the length of "/api/tage/". The ".csv" ending asks for the file itself and is cut
        // off before the name is checked, so both forms pass the same check.
        QString name = pfad.mid(10);
        const bool roh = name.endsWith(u".csv");
        if (roh)
            name.chop(4);
        const std::optional<QString> datei = tagesPfad(m_ordner.archiv, name);
        QByteArray bytes;
        // The order matters: datei is only read when tagesPfad() gave a path. A file that vanishes
        // between listing and reading also ends in the 404.
        if (!datei || leseTagesdatei(*datei, bytes) != Dateiergebnis::Ok)
            return fehler(404, "no such day");
        if (roh) {
            // The bytes go out undecoded, so the type names the file's own character set.
            a.typ = "text/csv; charset=windows-1252";
            a.koepfe.append(std::pair<QByteArray, QByteArray>(
                "Content-Disposition", "attachment; filename=\"" + tagesdateiName(name).toLatin1() + '"'));
            a.inhalt = bytes;
        } else {
            a.inhalt = tagJson(name, bytes);
        }
        return a;
    }
    if (pfad == u"/api/verlauf") {
        const QUrlQuery q = request.query();
        const QDate von = QDate::fromString(q.queryItemValue(QStringLiteral("von")), Qt::ISODate);
        bool ok = false;
        // A missing "tage" means one day, with ok set by hand; a present one that is no number
        // leaves ok false and is refused.
        const int tage = q.hasQueryItem(QStringLiteral("tage")) ? q.queryItemValue(QStringLiteral("tage")).toInt(&ok)
                                                                : (ok = true, 1);
        // So tage=0 and tage=x both give a 400, and so does a missing date. The upper bound is
        // written out in the message and has to follow GroessteVerlaufsTage.
        if (!von.isValid() || !ok || tage < 1 || tage > GroessteVerlaufsTage)
            return fehler(400, "von=YYYY-MM-DD and tage=1 to 31");
        a.inhalt = verlaufJson(leseVerlauf(m_ordner.verlauf, von, tage));
        return a;
    }
    if (pfad == u"/api/jahre") {
        a.inhalt = jsonVon(QJsonArray::fromStringList(jahresDateien(m_ordner.jahr)));
        return a;
    }
    if (pfad.startsWith(u"/api/jahre/")) {
        // 11 is the length of "/api/jahre/". The name must be in the folder's listing before a
        // path is built from it.
        const QString name = pfad.mid(11);
        QStringList liste;
        if (!jahresDateien(m_ordner.jahr).contains(name) || !Load_Liste(QDir(m_ordner.jahr).filePath(name), liste))
            return fehler(404, "no such year file");
        a.inhalt = jahrJson(name, liste);
        return a;
    }
    if (pfad == u"/metrics") {
        a.typ = "text/plain; version=0.0.4; charset=utf-8";
        QByteArray m;
        // Writes one sample, such as warmex_ausgang_an{ausgang="brenner"} 1, and leaves out the
        // braces when there is no label. Ten significant digits are kept.
        const auto zeile = [&m](const char* name, const QByteArray& etikett, double wert) {
            m += name;
            if (!etikett.isEmpty())
                m += '{' + etikett + '}';
            m += ' ' + QByteArray::number(wert, 'g', 10) + '\n';
        };
        m += "# HELP warmex_temperatur_grad The controller's temperatures of its last V answer.\n"
             "# TYPE warmex_temperatur_grad gauge\n";
        const WerteTabelle& V = m_stand.VWert();
        for (const Satz& s : saetze(u'V')) {
            if (s.art != Satzart::Temperatur || !s.schluessel)
                continue;
            bool zahl = false;
            // The replacement works on the trimmed copy, not on the table: "21,5" is read as 21.5.
            const double roh = V[s.nr()].trimmed().replace(u',', u'.').toDouble(&zahl);
            // A value that is no number, or that inGrad() cannot convert, gives no sample at all
            // instead of a misleading 0.
            const std::optional<double> grad = zahl ? inGrad(u'V', s.nr(), roh) : std::nullopt;
            if (grad)
                zeile("warmex_temperatur_grad",
                      "satz=\"" + QString::fromUtf16(s.kennung).toLatin1() + "\",name=\"" + s.schluessel + '"', *grad);
        }
        m += "# HELP warmex_ausgang_an Burner and pumps on (1) or off (0).\n# TYPE warmex_ausgang_an gauge\n";
        // Here an empty value counts as off, so before the first V answer the outputs read 0.
        zeile("warmex_ausgang_an", "ausgang=\"brenner\"", V[5] == u"1");
        zeile("warmex_ausgang_an", "ausgang=\"wasserpumpe\"", V[6] == u"1");
        zeile("warmex_ausgang_an", "ausgang=\"heizpumpe\"", V[7] == u"1");
        m += "# HELP warmex_leitung_verbunden The line to the controller is up (1) or lost (0).\n"
             "# TYPE warmex_leitung_verbunden gauge\n";
        zeile("warmex_leitung_verbunden", {}, m_stand.leitung().verloren ? 0 : 1);
        m += "# HELP warmex_antworten_total Answers seen since the start.\n# TYPE warmex_antworten_total counter\n";
        zeile("warmex_antworten_total", "art=\"V\"", double(m_stand.vAntworten()));
        zeile("warmex_antworten_total", "art=\"P\"", double(m_stand.pAntworten()));
        // Run times of the newest day the archive holds.
        const QStringList staemme = tagesStaemme(m_ordner.archiv);
        QByteArray bytes;
        if (!staemme.isEmpty()
            && leseTagesdatei(tagesdateiPfad(m_ordner.archiv, staemme.first()), bytes) == Dateiergebnis::Ok) {
            const Archivtag tag = dekodiereTag(tagesdateiName(staemme.first()), text1252(bytes));
            m += "# HELP warmex_laufzeit_minuten Run times of the newest daily file.\n# TYPE warmex_laufzeit_minuten "
                 "gauge\n";
            // A run time the file does not give is skipped, so that it cannot be taken for 0
            // minutes.
            const auto laufzeit = [&](const char* ausgang, const std::optional<std::int32_t>& w) {
                if (w)
                    zeile("warmex_laufzeit_minuten",
                          QByteArray("ausgang=\"") + ausgang + "\",tag=\"" + staemme.first().toLatin1() + '"', *w);
            };
            laufzeit("brenner", tag.brennerMinuten);
            laufzeit("heizpumpe", tag.heizpumpeMinuten);
            laufzeit("wasserpumpe", tag.wasserpumpeMinuten);
        }
        a.inhalt = m;
        return a;
    }
    return fehler(404, "not found");
}

QString pruefeWebAdresse(const QHostAddress& adresse, bool mitPasswort)
{
    // Gives an empty text when the address may be used, otherwise the message to show. The null
    // address is tested first, as it is no loopback address either and would get the wrong message
    // below.
    if (adresse.isNull())
        return QStringLiteral("--http needs an IP address of this machine or localhost");
    if (!adresse.isLoopback() && !mitPasswort)
        return QStringLiteral("--http on %1 needs a password file (http-password-file=, written by warmex "
                              "--hash-password): without one only a loopback address such as 127.0.0.1 is served")
            .arg(adresse.toString());
    return {};
}

}  // namespace warmex
