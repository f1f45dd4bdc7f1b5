#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

#include "kern/antwort.h"
#include "web/anlagenstand.h"
#include "web/zugang.h"

class QTcpServer;

namespace warmex {

class Uhr;
struct Tagesdatei;

/// Where the page reads from: the data folder's daily files, value history and year files.
struct WebOrdner {
    QString archiv;
    QString verlauf;
    QString jahr;
};

/// At most this many connections at once, pages with their push included.
inline constexpr int GroessteVerbindungen = 32;
/// The most a client may send before it has had an answer: a request line and its headers (the
/// page takes no bodies).
inline constexpr qint64 GroessteAnfrage = 16 * 1024;
/// The longest span of value history one request reads.
inline constexpr int GroessteVerlaufsTage = 31;

/// The web page and its JSON API, read only: it answers from the data folder and from the
/// answers it is handed, and pushes each answer and each change of the line to the open pages
/// (Server-Sent Events). Nothing it receives reaches the controller.
class Webserver final : public QAbstractHttpServer {
    Q_OBJECT

public:
    Webserver(WebOrdner ordner, const Uhr& uhr, Zugang zugang, QObject* parent = nullptr);
    ~Webserver() override;

    /// Listens at `adresse`:`port` (0: any free port), over TLS when `tls` holds a certificate
    /// and key. False, with the reason in `fehler`, when it cannot.
    [[nodiscard]] bool lausche(const QHostAddress& adresse, quint16 port, QString& fehler);
#if QT_CONFIG(ssl)
    /// Serves HTTPS with the PEM files at `zertifikat` and `schluessel`; call before lausche.
    [[nodiscard]] bool setzeTls(const QString& zertifikat, const QString& schluessel, QString& fehler);
#endif
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] int verbindungen() const { return m_verbindungen; }
    [[nodiscard]] const Anlagenstand& stand() const { return m_stand; }

public Q_SLOTS:
    void nimmV(const warmex::VAntwort& a);
    void nimmP(const warmex::PAntwort& a);
    void setzeLeitung(const warmex::Leitungsstand& l);
    /// A daily file was written: the open pages refresh their list of days.
    void neuerTag(const warmex::Tagesdatei& tag);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Antwort;
    [[nodiscard]] Antwort beantworte(const QHttpServerRequest& request, QTcpSocket* socket);
    void sende(QTcpSocket* socket, const Antwort& a);
    void oeffneStrom(QTcpSocket* socket);
    void pushe(const QByteArray& ereignis, const QByteArray& daten);
    void pusheZustand(const QDateTime& jetzt);
    void zaehle(QTcpSocket* socket);
    void schreibe(QTcpSocket& socket, const QByteArray& bytes);

    WebOrdner m_ordner;
    const Uhr& m_uhr;
    Zugang m_zugang;
    Anlagenstand m_stand;
    QList<QPointer<QTcpSocket>> m_stroeme;
    QTimer m_herzschlag;
    /// An event went out since the last beat.
    bool m_gepusht = false;
    QTcpServer* m_tcp = nullptr;
    int m_verbindungen = 0;
    /// What each connection has sent since its last answer.
    QHash<QTcpSocket*, qint64> m_gesendet;
#if QT_CONFIG(ssl)
    bool m_tls = false;
#endif
    QByteArray m_chartJs;
};

/// The start-up check of an address to serve the page at: an IP address of this machine or
/// "localhost"; any but loopback only with a password. Empty when it may be served.
[[nodiscard]] QString pruefeWebAdresse(const QHostAddress& adresse, bool mitPasswort);

}  // namespace warmex
