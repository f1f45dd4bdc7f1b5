#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>

namespace warmex {

/// Grid columns of the year view that get a sum: gas, water, electricity and the seven day
/// classes. "Betrieb", "Min °C" and "Max °C" get none.
inline constexpr std::array<int, 10> SummenSpalten{1, 2, 3, 7, 8, 9, 10, 11, 12, 13};

/// Column headers of the year archive grid, columns 0 to 13 (column 0 as in the year view).
[[nodiscard]] const QStringList& jahresKoepfe();
/// "Januar" to "Dezember".
[[nodiscard]] const QStringList& monatsNamen();

/// The 13 fields of a month line: the first starts at character 4, each runs up to the next ",".
/// A field whose "," is missing takes the rest of the line; the fields after it are "".
[[nodiscard]] QStringList monatsFelder(QStringView zeile);

/// Prices of the price line, fields 2 to 7 (P2 to P7), as 32-bit floats; missing or empty
/// fields are 0.
[[nodiscard]] std::array<float, 6> preisFelder(QStringView zeile);

/// Sum of a column as the year view forms it: the numeric value of each text added in turn,
/// rounded to a whole number (halves to even) after every addition, in 64 bits.
[[nodiscard]] std::int64_t spaltenSumme(const QStringList& zellen);

/// Yearly costs of gas, water and electricity from the rounded sums and the prices.
[[nodiscard]] std::array<std::int64_t, 3> jahresKosten(const std::array<std::int64_t, 3>& summen,
                                                       const std::array<float, 6>& preise);

/// What a year archive file holds for the viewer and its curves.
struct JahresAuswertung {
    /// The year file's name.
    QString datei;
    /// "2008" for Ja2008.csv: characters 3 to 6 of the file name.
    QString jahr;
    /// The 13 fields of each month line, January first.
    std::array<QStringList, 12> monate;
    /// Sums of gas, water and electricity.
    std::array<std::int64_t, 3> summen{};
    std::array<std::int64_t, 3> kosten{};
};

/// Evaluates a loaded year archive file (entry k = line k).
[[nodiscard]] JahresAuswertung werteJahrAus(const QString& dateiName, const QStringList& liste);

}  // namespace warmex
