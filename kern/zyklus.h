#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "kern/antwort.h"
#include "kern/antworthalter.h"
#include "kern/archivscan.h"
#include "kern/scanstand.h"
#include "kern/tagesdatei.h"
#include "kern/tagesdateischreiber.h"
#include "kern/zeitplan.h"

namespace warmex {

struct Kontext;

/// What one second of the cycle leaves for the main window to show.
struct ZyklusErgebnis {
    /// The PC clock at the start of the cycle.
    QDateTime jetzt;
    /// The receive indicator is lit.
    bool empfang = false;
    /// Date and time of the first V001 record, when its line starts inside the buffer.
    std::optional<QString> reglerDatum;
    std::optional<QString> reglerZeit;
};

/// The one-second cycle without its window: seconds and the minute step, the receive indicator,
/// the value and archive scans with the daily files, the controller's date and time, emptying the
/// hidden receive buffer (keeping an answer that is still arriving), the start-up request and the
/// requests by time. The values themselves land in the shared tables; the window shows them from
/// there.
class Zyklus final : public QObject {
    Q_OBJECT

public:
    explicit Zyklus(Kontext& kontext, QObject* parent = nullptr);

    /// One second. `fensterSichtbar`: the receive buffer window is shown, so the buffer is the
    /// user's and stays as it is.
    ZyklusErgebnis schritt(bool fensterSichtbar);

    /// The last scan before the program ends: what has arrived is scanned once more and every
    /// daily file due is written, also one held back while its answer was still arriving.
    void abschluss();

    /// Writes the daily archive file `datei`.csv from AZeile.
    void MakeArchiv(const QString& datei);

    [[nodiscard]] std::int16_t sekunden() const { return Sekunden; }
    /// The requests by time, when there are any.
    [[nodiscard]] const std::optional<Zeitplan>& zeitplan() const { return m_zeitplan; }

Q_SIGNALS:
    /// A daily archive file was written: its name without folder and ".csv", its bytes and its
    /// day as read from them.
    void tagesdateiGeschrieben(const Tagesdatei& tag);
    /// A V answer with a controller stamp not seen before has been scanned into VWert and has
    /// ended (kern/antwortende.h): its stamp and its own values. An answer that stays in the
    /// buffer is reported once.
    void neueVAntwort(const warmex::VAntwort& antwort);
    /// The same for a P answer.
    void neuePAntwort(const warmex::PAntwort& antwort);
    /// A daily archive file with a safe name could not be written (the folder missing or not
    /// writable, the disk full): it does not hold its answer's lines. `grund`: the system's
    /// reason, when known.
    void tagesdateiAbgelehnt(const QString& datei, const QString& grund);
    /// After an answer for it, the day of `datei` lacks the records `fehlt` ("A009–A017") of a
    /// whole day (Tagesdateischreiber::vollstaendigeSaetze): its file was written all the same
    /// (`geschrieben`), or it stayed as it was.
    void tagesdateiUnvollstaendig(const QString& datei, const QString& fehlt, bool geschrieben);
    /// A day asked for by time was kept only after it had been asked for again: `versuche`
    /// requests in all.
    void tagNachgeholt(const QString& datei, int versuche);
    /// Nothing arrived on the line in the second before this cycle: an answer that stopped short
    /// of its family's last record has ended. Sent before the cycle's scans, so that a listener
    /// ends such an answer where the cycle does.
    void stilleSekunde();
    /// The cycle issued a request by itself: the start-up "P" or one of the requests by time.
    void anfrageGesendet(const QString& zeichen, Anlass anlass);

private:
    /// The scans with the daily files and the answers' reports; `letzteKommtNoch`: the last
    /// archive answer is still arriving, so its file waits; `still`: nothing arrived since the
    /// last cycle, which ends an answer that stopped short of its last record.
    void scanne(bool letzteKommtNoch, bool still, ZyklusErgebnis& e);
    /// Reports the P or V answer whose first key stands at `erster`, once per stamp (`letzte`).
    void meldeAntwort(const Textteile& puffer, qsizetype erster, bool still, QString& letzte);
    /// Remembers the archive answer just scanned, which A lines that come after a pause (without
    /// an A000) may continue.
    void merkeTag(const QString& datei, const ArchivZeilen& zeilen);
    /// A lines at the start of the buffer whose numbers continue the last archive answer's and
    /// whose stamps lie within its span: the rest of that answer after a pause. Its day is
    /// written again with every record that came.
    void setzeTagFort();
    /// Issues the request by time that is due, if any.
    void fragePlanmaessig(const QDateTime& jetzt);
    void legeTagAb(const QString& datei, const ArchivZeilen& zeilen);

    Kontext& m_kontext;
    Tagesdateischreiber m_archiv;
    std::int16_t Sekunden = 0;
    AntwortHalter m_antwort;
    QString m_letzteVAntwort;  // date and time of the last V answer reported
    QString m_letztePAntwort;  // the same of the last P answer
    std::optional<Zeitplan> m_zeitplan;
    /// The last archive answer scanned: its day, its lines, the stamp of its first line and its
    /// highest record.
    struct LetzterTag {
        QString datei;
        ArchivZeilen zeilen;
        QString stempel;
        int letzteNr = 0;
    };
    std::optional<LetzterTag> m_letzterTag;
    /// The daily file of an archive answer that was still arriving, with its lines so far.
    std::optional<std::pair<QString, ArchivZeilen>> m_zurueck;
    /// What the last scan found, so that a shown buffer is read again only where it changed.
    ScanStand m_scans;
};

}  // namespace warmex
