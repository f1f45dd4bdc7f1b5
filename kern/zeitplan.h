#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace warmex {

/// When the program asks by itself, besides the start-up "P".
struct Anfragezeiten {
    /// "A" every day at this PC time, and once at start; none: "A" only on a click.
    std::optional<QTime> archivUm;
    /// "V" every so many seconds; 0: never.
    int abfrageSekunden = 0;

    [[nodiscard]] bool leer() const { return !archivUm && abfrageSekunden <= 0; }
};

/// Why a request is due.
enum class Anlass {
    Anlauf,  ///< the start-up "P" of the first cycle
    ArchivBeimStart,  ///< the "A" after the answer to the start-up "P"
    ArchivTaeglich,  ///< the day's "A" at its time, or made up for once the line is back
    ArchivWiederholung,  ///< the "A" asked again because the day was not kept
    Abfrage,  ///< the "V" of the poll interval
};

struct FaelligeAnfrage {
    QString zeichen;
    Anlass anlass;
};

/// A daily archive request whose day is not kept yet.
struct Nachfrage {
    QDateTime gesendet;
    /// 1 for the first request of the day, 2 for the first retry, and so on.
    int versuch = 1;
    /// Why the last request did not keep the day; empty while nothing came of it.
    QString grund;
};

/// The rules of the requests by time, asked once a cycle with the PC clock.
///
/// The day's time counts in wall-clock terms: it is due once the PC's date and time have reached
/// it, whatever the clock did in between, so a time skipped by a slow cycle, by the spring clock
/// change, by a clock set forward or by a line that was lost is made up for once, and a time
/// passed twice in the autumn is served once. A clock set back by any amount takes the last
/// daily request back with it: the next time is the first after that request on the new clock,
/// so a correction of a clock that ran ahead skips none of the controller's days. The poll
/// interval is measured in real time and starts anew when the clock is set back.
class Zeitplan {
public:
    Zeitplan(Anfragezeiten zeiten, const QDateTime& start);

    /// The request due at `jetzt`, at most one; it counts as sent. `leitungBereit`: a request
    /// reaches the controller now; while it does not, nothing is due and what is missed waits.
    /// `anlaufBeantwortet`: the answer to the start-up "P" has arrived.
    std::optional<FaelligeAnfrage> naechste(const QDateTime& jetzt, bool leitungBereit, bool anlaufBeantwortet);

    /// The day asked for has been kept (a daily file holds it). The number of requests it took;
    /// 0 when none was waiting.
    int tagGehalten();
    /// The day asked for was not kept, for `grund` ("answer incomplete (lacks A009)", the
    /// system's reason for a failed write). It is asked for again after a pause that grows: 1, 2,
    /// 5, 10 and 30 minutes, then every hour, until it is kept or the next day's time comes.
    void tagNichtGehalten(const QString& grund);
    /// The daily request waiting to be kept, if any; after a retry was issued, its `grund` is
    /// why it was issued.
    [[nodiscard]] const std::optional<Nachfrage>& nachfrage() const { return m_nachfrage; }
    /// The pause after request `versuch` before it is asked again.
    [[nodiscard]] static qint64 pauseNach(int versuch);

    [[nodiscard]] const Anfragezeiten& zeiten() const { return m_zeiten; }

private:
    /// The day whose time was the last one reached at `jetzt`.
    [[nodiscard]] QDate letzterTermin(const QDateTime& jetzt) const;

    Anfragezeiten m_zeiten;
    QDate m_bedient;  // the last day whose time has been served
    bool m_startOffen = false;
    QDateTime m_letzteAbfrage;
    QDateTime m_bedientUm;  // when that daily request went out, on the clock as it is now
    QDateTime m_vorher;  // the clock at the call before, to see it set back
    std::optional<Nachfrage> m_nachfrage;
    QString m_letzterGrund;  // why the waiting request did not keep the day, so far
};

/// "HH:MM" with hours 00 to 23 and minutes 00 to 59; nothing else.
[[nodiscard]] std::optional<QTime> leseUhrzeit(QStringView text);

}  // namespace warmex
