#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace warmex {

/// The four temperatures of the history, in the order of V001 to V004.
enum class Kurve { Raum, Aussen, Wasser, Vorlauf };
/// The three outputs, in the order of V005 to V007.
enum class Ausgang { Brenner, Wasserpumpe, Heizpumpe };

/// One row of the history as the chart needs it.
struct Verlaufspunkt {
    /// PC time, milliseconds since the epoch.
    qint64 zeit = 0;
    /// °C; NaN where the value was empty or no number. Room values come in tenths, the others in degrees.
    std::array<float, 4> grad{};
    /// On ("1"), per Ausgang.
    std::array<bool, 3> ein{};
};

/// Appends the whole rows of a history file to `ziel`: lines ended by CR LF with all 19 fields
/// and a valid PC time. The header, a row cut short and anything else are skipped.
void leseVerlaufszeilen(QByteArrayView bytes, std::vector<Verlaufspunkt>& ziel);

/// The rows of `tage` days from `erster` on, from their files under `ordner`, in time order. A
/// missing or unreadable day is simply empty; only these days' files are opened.
[[nodiscard]] std::vector<Verlaufspunkt> leseVerlauf(const QString& ordner, QDate erster, int tage = 1);

/// One curve thinned to `spalten` columns of [von, bis): per column the lowest and the highest
/// value, at their own times and in their order, so that no peak is lost. x is the time in ms.
[[nodiscard]] QList<QPointF> verdichte(std::span<const Verlaufspunkt> punkte, Kurve kurve, qint64 von, qint64 bis,
                                       int spalten);

/// A time span [von, bis) in ms.
struct Zeitspanne {
    qint64 von;
    qint64 bis;
    friend bool operator==(const Zeitspanne&, const Zeitspanne&) = default;
};

/// The spans of [von, bis) in which an output was on, for `spalten` columns: an on row lasts
/// until the next row (at most LueckeMs), a span is at least one column wide, and spans at most
/// a column apart are joined, so that a run of a few seconds still shows in a week.
[[nodiscard]] QList<Zeitspanne> einZeiten(std::span<const Verlaufspunkt> punkte, Ausgang ausgang, qint64 von,
                                          qint64 bis, int spalten);

/// Beyond this gap between two rows an output's state is not carried over (Warmex was not running).
inline constexpr qint64 LueckeMs = 5 * 60 * 1000;

}  // namespace warmex
