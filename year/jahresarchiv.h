#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>

#include "kern/tagesdatei.h"

namespace warmex {

// The year archive builder's logic: a month of daily archive files becomes one line of a year
// archive file ("Ja" + yyyy + ".csv", 14 lines: header, January to December, prices).

inline constexpr int JahresdateiZeilen = 14;
inline constexpr int TagesSpalten = TagesdateiFelder;  // columns 1 to 17 of the day table
inline constexpr int SpalteAusMax = 10;  // "Aus max °C"
inline constexpr int SpalteAus8 = 11;  // "Aus 8 °C"

/// Four-digit year of a year file name (characters 3 to 6: "Ja2008.csv" gives "2008").
[[nodiscard]] QString vierstelligesJahrAus(QStringView jahresdatei);
/// Two-digit year of a year file name (characters 5 and 6: "Ja2008.csv" gives "08").
[[nodiscard]] QString zweistelligesJahrAus(QStringView jahresdatei);

/// Gregorian rule. A text that is not four digits is no leap year.
[[nodiscard]] bool istSchaltjahr(QStringView vierstelligesJahr);
/// Days of month 1 to 12 in the given four-digit year; 0 for a month outside 1 to 12.
[[nodiscard]] int monatslaenge(QStringView vierstelligesJahr, int monat);

/// Cells of the day table for days 1 to 31 (index 0 = day 1), columns 1 to 17 (index 0 =
/// column 1). Line k of a day's file goes into column k + 1 (Archivtag::felder); a missing file
/// leaves its day empty.
using Monatstabelle = std::array<std::array<QString, TagesSpalten>, 31>;

/// Loads days 1 to 31 of a month from the daily archive folder, whatever the month's length.
[[nodiscard]] Monatstabelle ladeMonat(const QString& archivOrdner, QStringView yy, int monat);

/// The 8 o'clock outside temperature statistic of a month and its summer days. The values are
/// taken within the 16-bit range (-32768 to 32767), and counted in 64 bits, so that no file
/// content can make them wrap.
struct Monatsstatistik {
    std::int64_t niedrigst = 100;
    std::int64_t hoechst = -100;
    /// < -10, < -5, < 0, < 5, < 10, < 15, > 15; a value of exactly 15 counts in none.
    std::array<std::int64_t, 7> klassen{};
    std::int64_t sommertage = 0;

    /// The nine values of the statistic table in sign-column form: lowest, highest, classes.
    [[nodiscard]] QStringList werte() const;
    /// "Anzahl: " + summer days in sign-column form.
    [[nodiscard]] QString sommertageText() const;
};

/// One entry per day of the month (day 1 first) of the cells "Aus 8 °C" and "Aus max °C".
/// Empty cells count as 0; a day counts as summer day at a maximum of 25 or more.
[[nodiscard]] Monatsstatistik berechneStatistik(const QStringList& aus8, const QStringList& ausMax);

/// Labels of the statistic table, rows 0 to 8.
[[nodiscard]] const QStringList& statistikBeschriftungen();
/// Headers of the day table, columns 0 to 17.
[[nodiscard]] const QStringList& tagesKoepfe();

/// A consumption value as typed, checked for the year file, whose fields end at ",".
enum class Verbrauchspruefung {
    Unveraendert,  ///< stored as typed
    Dezimalkomma,  ///< one German decimal comma, stored as a point
    Abgelehnt,  ///< would split the line: several commas, a comma beside a point, a line break
};
/// Checks `eingabe`; `gespeichert` receives the text to store (unchanged when refused).
[[nodiscard]] Verbrauchspruefung pruefeVerbrauch(const QString& eingabe, QString& gespeichert);

/// The month line: mm, gas, water, electricity, "S" and the nine statistic values, each field
/// followed by ",".
[[nodiscard]] QString monatszeile(int monat, const QString& gas, const QString& wasser, const QString& strom,
                                  const QStringList& statistik);

/// The year file's 14 lines with line `monat` replaced and every other line kept; missing lines
/// become empty, lines after 13 are dropped.
[[nodiscard]] QStringList ersetzeMonatszeile(const QStringList& jahresdatei, int monat, const QString& zeile);

/// Loads the year file, replaces month `monat` (1 to 12) and writes it back atomically. False,
/// and nothing written, when the file does not exist, cannot be read whole, ends its lines with
/// LF alone, or cannot be replaced.
bool schreibeMonatszeile(const QString& pfad, int monat, const QString& zeile);

/// Name of a new year file: "Ja" + yyyy + ".csv".
[[nodiscard]] QString jahresdateiname(int jahr);
/// Content of a new year file: a header line, twelve month lines with the month number and 13
/// empty fields, a price line with six empty prices.
[[nodiscard]] QStringList neueJahresdatei(int jahr);

enum class NeuesJahrErgebnis { Angelegt, Vorhanden, UngueltigesJahr, Fehler };
/// Creates "Ja" + yyyy + ".csv" in the year folder (created when missing). Never replaces or
/// shadows a file of that name, whatever its case; a failed write leaves no file.
[[nodiscard]] NeuesJahrErgebnis legeJahresdateiAn(const QString& jahrOrdner, int jahr);

}  // namespace warmex
