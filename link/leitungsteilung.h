#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHostAddress>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLocalSocket;
class QTcpSocket;
class QTimer;

namespace warmex {

class Logbuch;
class Uhr;
struct NetzAdresse;

/// The folders where the owner of a line offers it, in the order they are looked in: the
/// service's runtime folder (systemd's RuntimeDirectory), the user's runtime folder, /run/warmex,
/// the temporary folder. The owner listens in the first one that exists.
[[nodiscard]] QStringList teilOrdner();

/// The socket's file name for a device: one per device, also when it is named through a link.
[[nodiscard]] QString teilName(const QString& geraet);

/// Whether the local user `uid` (primary group `gid`) may open `geraet` itself: root, the user
/// this program runs as, the device's owner, a member of its group with read and write rights,
/// or anybody when everybody may read and write it. `gruppen` are the user's supplementary groups
/// as its process has them (SO_PEERGROUPS); without them the group database's are taken.
[[nodiscard]] bool darfGeraetOeffnen(unsigned uid, unsigned gid, const QString& geraet,
                                     const std::optional<std::vector<unsigned>>& gruppen = std::nullopt);

/// The uid that owns the local TCP connection from `quelle` to `ziel` (both on this machine),
/// from the kernel's socket table (/proc/net/tcp, tcp6), as identd finds it; none when it is not
/// there.
[[nodiscard]] std::optional<unsigned> tcpBesitzer(const QHostAddress& quelle, quint16 quellPort,
                                                  const QHostAddress& ziel, quint16 zielPort);

/// The first line an owner sends an admitted local reader: "line DEVICE", with a descriptor of
/// the open device passed along (SCM_RIGHTS) as the proof that the owner holds that very device.
inline constexpr QByteArrayView NachweisAnfang = "line ";

/// Offers the line this program owns to other Warmex programs on this machine, through a local
/// socket. The protocol: an admitted local reader first gets the line "line DEVICE" with a
/// descriptor of the open device (the proof); then the owner sends every byte the line delivers,
/// unchanged, to every reader. A reader sends requests as lines "P", "V" or "A" (LF-terminated,
/// a CR before it is fine). Every other line is ignored, and a line longer than a request is
/// dropped up to its end. A refused or dropped reader gets one line saying why ("refused: ...",
/// "dropped: ...") before the connection closes.
///
/// Limits hold per user (local) or per address (TCP), across reconnects: one request a second,
/// more of them within the second queued (at most one of each letter), and a total for the
/// line; at most half of the readers' places; a reader that sends more than a request line's
/// worth a second for 5 s is dropped. A reader that does not take what it is sent never holds up
/// the owner or the others: once more than a limit is queued for it (about 30 s of a fully used
/// line), it is dropped. Refusals and drops are logged once per user or address a minute, with a
/// count.
///
/// Optionally the same line is offered over TCP. A reader from a loopback address is admitted by
/// the user that owns its socket, as a local one; one from another address is admitted up to the
/// limits, with no credentials to check. Any reader may also send a request as the controller
/// takes it, the bare letter: a pause after it ends its line, as a line end does, so that a
/// Warmex with `--port tcp://` works as a reader (over TCP, or a local socket forwarded by ssh).
class LeitungsVerteiler final : public QObject {
    Q_OBJECT

public:
    /// `senden` puts a request letter on the line.
    LeitungsVerteiler(QString geraet, const Uhr& uhr, const Logbuch& logbuch, std::function<void(char)> senden,
                      QObject* parent = nullptr);
    ~LeitungsVerteiler() override;

    /// The open device's descriptor, handed to each admitted local reader as the proof.
    void setzeGeraeteHandle(qintptr handle) { m_geraeteHandle = handle; }
    /// Starts listening in the first of `ordner` that exists; false (with a line on standard
    /// error) when none could be used.
    bool starte(const QStringList& ordner);
    /// Also listens at `adresse` (an IP address or localhost); false, with a line on standard
    /// error, when it cannot.
    bool starteNetz(const NetzAdresse& adresse);
    /// Ends every reader, telling each `grund` ("the line is lost") when given, and stops
    /// listening.
    void beende(const QString& grund = {});
    /// The TCP port listened at, 0 when none.
    [[nodiscard]] int netzPort() const { return m_netz.isListening() ? int(m_netz.serverPort()) : 0; }
    [[nodiscard]] QString pfad() const { return m_pfad; }

    /// Hands what the line delivered to every reader.
    void verteile(const QByteArray& bytes);

    [[nodiscard]] int leserZahl() const { return int(m_leser.size()); }
    /// The bytes queued for one reader before it is dropped, the number of readers, and of them
    /// for one user or address (by default half of them).
    void setzeGrenzen(qint64 warteschlange, int leser, int jeNutzer = 0);

    static constexpr qint64 StandardWarteschlange = 1920 * 30;
    static constexpr int StandardLeser = 8;
    /// Requests a second that go out on the line from all readers together.
    static constexpr int AnfragenJeSekunde = 4;
    /// Bytes a second a reader may send (a request line, "P" CR LF), and for how many seconds
    /// in a row it may send more.
    static constexpr qint64 BytesJeSekunde = 3;
    static constexpr int SekundenZuViel = 5;
    /// A pause after bytes from a TCP reader that ends its line.
    static constexpr int PauseAlsZeilenende = 100;

private:
    struct Leser {
        QIODevice* socket = nullptr;
        QTimer* pause = nullptr;  // ends a line without its line end
        QString wer;  // "PID n, uid n" or "ADDRESS port n at ..."
        QString konto;  // "uid n" or "ADDRESS": whom the limits count
        QByteArray zeile;
        bool verwerfen = false;  // the line under way is too long
        qint64 sekunde = -1;  // the second (of the clock) its bytes are counted for
        qint64 bytesInSekunde = 0;
        qint64 zuVielSeit = -1;  // the first second of a run of seconds with too many bytes
        qint64 zuVielZuletzt = -1;
    };
    struct Konto {
        QDateTime letzteAnfrage;
        QByteArray warteschlange;  // letters, each at most once, in their order
    };
    struct Abweisungen {
        QDateTime seit;
        int gemeldet = 0;
        int weitere = 0;
    };

    void neueVerbindung(QLocalServer& server);
    void neueNetzVerbindung();
    /// Takes in an admitted reader, or refuses it when the readers are full.
    bool nimmAuf(QIODevice* socket, const QString& wer, const QString& konto, bool netz);
    void weiseAb(QIODevice* socket, const QString& wer, const QString& konto, const QString& grund);
    void lies(QIODevice* socket);
    void zeilenende(Leser& l);
    void sendeFaellige();
    void entferne(QIODevice* socket, const QString& grund, const QString& demLeser = {});
    Leser* finde(QIODevice* socket);
    /// Logs a refusal or a drop of `konto`, once a minute for each.
    void meldeAbweisung(const QString& konto, const QString& zeile) { melde(konto, zeile, 1); }
    /// Logs a reader of `konto` attaching or leaving: a few a minute, the rest counted.
    void meldeKommen(const QString& konto, const QString& zeile)
    {
        melde(konto + QStringLiteral(" (attaching or leaving)"), zeile, 10);
    }
    void melde(const QString& schluessel, const QString& zeile, int jeMinute);
    void meldeWeitere(bool alle);
    [[nodiscard]] QString namensInhaber(const QString& name, bool abstrakt) const;

    QString m_geraet;
    const Uhr& m_uhr;
    const Logbuch& m_logbuch;
    std::function<void(char)> m_senden;
    qintptr m_geraeteHandle = -1;
    QLocalServer m_server;
    QLocalServer m_abstrakt;  // the same name in Linux's abstract namespace
    QTcpServer m_netz;
    QString m_netzText;  // the TCP address, as the messages name it
    bool m_netzLoopback = false;
    QString m_pfad;
    std::vector<Leser> m_leser;
    std::map<QString, Konto> m_konten;
    QString m_letztesKonto;  // whose request went out last, for taking turns
    std::deque<QDateTime> m_gesendet;  // when the requests of the last second went out
    QTimer* m_takt;
    std::map<QString, Abweisungen> m_abweisungen;
    QTimer* m_meldeTakt;
    qint64 m_warteschlange = StandardWarteschlange;
    int m_hoechstLeser = StandardLeser;
    int m_jeNutzer = StandardLeser / 2;
};

}  // namespace warmex
