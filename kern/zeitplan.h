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
    Abfrage,  ///< the "V" of the poll interval
};

struct FaelligeAnfrage {
    QString zeichen;
    Anlass anlass;
};

/// The rules of the requests by time, asked once a cycle with the PC clock.
///
/// The day's time counts in wall-clock terms: it is due once the PC's date and time have reached
/// it, whatever the clock did in between, so a time skipped by a slow cycle, by the spring clock
/// change or by a line that was lost is made up for once, and a time passed twice in the autumn
/// is served once. The poll interval is measured in real time and starts anew when the clock is
/// set back.
class Zeitplan {
public:
    Zeitplan(Anfragezeiten zeiten, const QDateTime& start);

    /// The request due at `jetzt`, at most one; it counts as sent. `leitungBereit`: a request
    /// reaches the controller now; while it does not, nothing is due and what is missed waits.
    /// `anlaufBeantwortet`: the answer to the start-up "P" has arrived.
    std::optional<FaelligeAnfrage> naechste(const QDateTime& jetzt, bool leitungBereit, bool anlaufBeantwortet);

    [[nodiscard]] const Anfragezeiten& zeiten() const { return m_zeiten; }

private:
    /// The day whose time was the last one reached at `jetzt`.
    [[nodiscard]] QDate letzterTermin(const QDateTime& jetzt) const;

    Anfragezeiten m_zeiten;
    QDate m_bedient;  // the last day whose time has been served
    bool m_startOffen = false;
    QDateTime m_letzteAbfrage;
};

/// "HH:MM" with hours 00 to 23 and minutes 00 to 59; nothing else.
[[nodiscard]] std::optional<QTime> leseUhrzeit(QStringView text);

}  // namespace warmex
