#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

#include "kern/antwort.h"
#include "kern/antwortlauscher.h"
#include "kern/leitungsstand.h"
#include "kern/zyklus.h"
#include "verlauf/verlaufsschreiber.h"

namespace warmex {

struct Kontext;
struct MqttStart;
class Heimautomation;

/// The running program without its windows: the cycle, the listener on the receive path, the
/// value history and the bridge into home automation, each built once. The main window and the
/// service are receivers of its signals; whichever of them runs drives the cycle with schritt().
class Betrieb final : public QObject {
    Q_OBJECT

public:
    explicit Betrieb(Kontext& kontext, QObject* parent = nullptr);
    ~Betrieb() override;

    /// Names the program in the shared state and opens the line at 19200 baud (not in the
    /// simulation). A failure is reported through the line's `fehler` first.
    void oeffneLeitung();
    /// One second of the cycle; `pufferSichtbar`: the receive buffer is shown and stays as it is.
    /// Reported through sekunde() as well.
    ZyklusErgebnis schritt(bool pufferSichtbar);
    /// The end: what has arrived is scanned once more, every day due is written, the line closed.
    void schliesse();
    /// Publishes into home automation from now on.
    void verbindeMqtt(const MqttStart& start);

    [[nodiscard]] Kontext& kontext() { return m_kontext; }
    [[nodiscard]] Zyklus& zyklus() { return m_zyklus; }
    [[nodiscard]] Verlaufsschreiber& verlauf() { return m_verlauf; }
    [[nodiscard]] Leitungsstand leitungsstand() const;

Q_SIGNALS:
    /// A second of the cycle has run: what it leaves to be shown (the values are in the shared
    /// tables).
    void sekunde(const warmex::ZyklusErgebnis& ergebnis);
    /// Every answer the moment it has ended, read once for all receivers.
    void vAntwort(const warmex::VAntwort& antwort);
    void pAntwort(const warmex::PAntwort& antwort);
    /// The cycle's report of a new V answer (of several in one second the first).
    void neueVAntwort(const warmex::VAntwort& antwort);
    /// A daily file was written, with its bytes and its day.
    void tagesdateiGeschrieben(const warmex::Tagesdatei& tag);
    void tagesdateiAbgelehnt(const QString& datei, const QString& grund);
    void tagesdateiUnvollstaendig(const QString& datei, const QString& fehlt, bool geschrieben);
    void tagNachgeholt(const QString& datei, int versuche);
    void anfrageGesendet(const QString& zeichen, warmex::Anlass anlass);
    /// The line was lost or is back.
    void leitungGeaendert(const warmex::Leitungsstand& stand);

private:
    Kontext& m_kontext;
    Zyklus m_zyklus;
    Verlaufsschreiber m_verlauf;
    AntwortLauscher m_lauscher;
    std::unique_ptr<Heimautomation> m_heimautomation;
};

}  // namespace warmex
