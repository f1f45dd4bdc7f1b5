#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>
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
/// or anybody when everybody may read and write it.
[[nodiscard]] bool darfGeraetOeffnen(unsigned uid, unsigned gid, const QString& geraet);

/// Offers the line this program owns to other Warmex programs on this machine, through a local
/// socket. The protocol: the owner sends every byte the line delivers, unchanged, to every reader;
/// a reader sends requests as lines "P", "V" or "A" (LF-terminated, a CR before it is fine).
/// Every other line is ignored, a line longer than a request is dropped up to its end, and
/// of each reader at most one request a second goes out on the line.
///
/// A reader that does not take what it is sent never holds up the owner or the others: once more
/// than a limit is queued for it (about 30 s of a fully used line), it is dropped with a line on
/// standard error. Readers are admitted while fewer than a limit are attached, and only users who
/// may open the device themselves (the peer's credentials are checked).
///
/// Optionally the same line is offered over TCP, to a Warmex on another machine. There are no
/// credentials to check, so every reader is admitted up to the limit; the address should be the
/// loopback one, reached through ssh. A reader there may also send a request as the controller
/// takes it, the bare letter: a pause after it ends its line, as a line end does, so that a Warmex
/// with `--port tcp://` works as a reader.
class LeitungsVerteiler final : public QObject {
    Q_OBJECT

public:
    /// `senden` puts a request letter on the line.
    LeitungsVerteiler(QString geraet, const Uhr& uhr, const Logbuch& logbuch, std::function<void(char)> senden,
                      QObject* parent = nullptr);
    ~LeitungsVerteiler() override;

    /// Starts listening in the first of `ordner` that exists; false (with a line on standard
    /// error) when none could be used.
    bool starte(const QStringList& ordner);
    /// Also listens at `adresse` (an IP address or localhost); false, with a line on standard
    /// error, when it cannot.
    bool starteNetz(const NetzAdresse& adresse);
    void beende();
    /// The TCP port listened at, 0 when none.
    [[nodiscard]] int netzPort() const { return m_netz.isListening() ? int(m_netz.serverPort()) : 0; }
    [[nodiscard]] QString pfad() const { return m_pfad; }

    /// Hands what the line delivered to every reader.
    void verteile(const QByteArray& bytes);

    [[nodiscard]] int leserZahl() const { return int(m_leser.size()); }
    /// The bytes queued for one reader before it is dropped, and the number of readers.
    void setzeGrenzen(qint64 warteschlange, int leser);

    static constexpr qint64 StandardWarteschlange = 1920 * 30;
    static constexpr int StandardLeser = 8;
    /// A pause after bytes from a TCP reader that ends its line.
    static constexpr int PauseAlsZeilenende = 100;

private:
    struct Leser {
        QIODevice* socket = nullptr;
        QTimer* pause = nullptr;  // TCP readers only
        QString wer;  // "PID n, uid n" or "ADDRESS port n"
        QByteArray zeile;
        bool verwerfen = false;  // the line under way is too long
        QDateTime letzteAnfrage;
    };

    void neueVerbindung(QLocalServer& server);
    void neueNetzVerbindung();
    /// Takes in a reader admitted as `wer` (or refuses it when the readers are full).
    bool nimmAuf(QIODevice* socket, const QString& wer, bool netz);
    void lies(QIODevice* socket);
    void zeilenende(Leser& l);
    void entferne(QIODevice* socket, const QString& grund);
    Leser* finde(QIODevice* socket);

    QString m_geraet;
    const Uhr& m_uhr;
    const Logbuch& m_logbuch;
    std::function<void(char)> m_senden;
    QLocalServer m_server;
    QLocalServer m_abstrakt;  // the same name in Linux's abstract namespace
    QTcpServer m_netz;
    QString m_netzText;  // the TCP address, as the messages name it
    QString m_pfad;
    std::vector<Leser> m_leser;
    qint64 m_warteschlange = StandardWarteschlange;
    int m_hoechstLeser = StandardLeser;
};

}  // namespace warmex
