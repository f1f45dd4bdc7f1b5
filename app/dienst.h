#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/heimautomation.h"
#include "app/webseite.h"
#include "kern/zeitplan.h"

namespace warmex {

class Betrieb;
struct Kontext;
struct Tagesdatei;

/// Warmex without a window, for a machine without a display: drives the running program's
/// one-second cycle, with the receive buffer emptied every second as when its window is hidden,
/// and one line on standard error for every event: the line opened, lost and back, each request
/// the cycle sends but the polls (only polls that go unanswered, and the answers coming again),
/// each daily file written or not written.
class Dienst final : public QObject {
    Q_OBJECT

public:
    explicit Dienst(Betrieb& betrieb, QObject* parent = nullptr);
    ~Dienst() override;

    /// Opens the serial line (unless simulated) and starts the cycle. False, after a line on
    /// standard error, when the port cannot be opened.
    [[nodiscard]] bool starte();
    /// Stops the cycle and closes the line; `grund` goes into the last line on standard error.
    void beende(const QString& grund);

public Q_SLOTS:
    /// One second of the cycle.
    void takt();

private:
    void gesendet(const QString& zeichen, Anlass anlass);
    void geschrieben(const Tagesdatei& datei);
    void abgelehnt(const QString& datei, const QString& grund);
    void unvollstaendig(const QString& datei, const QString& fehlt, bool geschrieben);
    [[nodiscard]] QString pfad(const QString& datei) const;
    void melde(const QString& zeile) const;

    Betrieb& m_betrieb;
    Kontext& m_kontext;
    QTimer m_takt;
    QString m_fehler;  // the last error of the line
    QSet<QString> m_abgelehnt;  // refused daily files, reported once until written
    QSet<QString> m_unvollstaendig;  // incomplete answers reported, by file and what they lack
    int m_abfragenOhneAntwort = 0;  // polls sent since the last V answer
    bool m_laeuft = false;
};

/// Polls in a row without a V answer before the log says so.
inline constexpr int AbfragenBisMeldung = 3;

/// The service on a running program, for the start without a window: runs until SIGTERM, SIGINT
/// or SIGHUP; the exit status. With `mqtt` the values also go to that broker once the line is
/// open, with `web` to the web page.
int laufeOhneFenster(Betrieb& betrieb, const std::optional<MqttStart>& mqtt = std::nullopt,
                     const std::optional<WebStart>& web = std::nullopt);

/// Starts the web page of a running program, or nothing without `web`; says where on the log.
/// False, after a line that says why, when it cannot listen.
[[nodiscard]] bool starteWebseite(const std::optional<WebStart>& web, Betrieb& betrieb,
                                  std::unique_ptr<Webseite>& seite);

}  // namespace warmex
