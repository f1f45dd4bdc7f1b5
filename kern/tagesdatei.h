#pragma once

#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

#include "common/dateien.h"
#include "kern/werte.h"

namespace warmex {

// The daily archive file, one per day of the controller's archive: "A" + yymmdd + ".csv" in the
// archive folder, holding the lines A001 to A020 of the day's archive answer as received. Its
// name, its bytes and what is read from them are kept here, so that every writer and reader
// takes the same file the same way.

/// True when the name of a daily archive file, built from the controller's date, cannot change
/// what the path does: no separators, "..", drive colons, control characters (C0 and C1) or
/// characters that a Windows file name may not hold, and not the device name AUX (the only one a
/// name that starts with "A" can spell).
[[nodiscard]] bool istSichererArchivname(QStringView datei);

/// The name of a day's file without folder and ".csv", from the controller's archive date
/// "dd.mm.yy": "A" + year + month + day as the controller spelled them ("31.06.11" gives
/// "A110631"). Check it with istSichererArchivname before it names a file.
[[nodiscard]] QString tagesdateiStamm(QStringView datum);
/// The same for a two-digit year as text (from a year file's name) and month and day as numbers.
[[nodiscard]] QString tagesdateiStamm(QStringView yy, int monat, int tag);
/// The file name of a stem: "A110631.csv".
[[nodiscard]] QString tagesdateiName(QStringView stamm);
/// The path of a stem's file in `ordner`.
[[nodiscard]] QString tagesdateiPfad(const QString& ordner, QStringView stamm);
/// The folder pattern of the daily files; their names sort by date.
[[nodiscard]] QString tagesdateiMuster();
/// The stem of a file name ("A110631.csv" gives "A110631").
[[nodiscard]] QString tagesdateiStammAus(QStringView name);

/// The archive date that a file name spells, "dd.mm.yy" from its characters 6-7, 4-5 and 2-3
/// ("A110523.csv" gives "23.05.11"). A name of another form gives whatever stands there.
[[nodiscard]] QString tagesdateiDatum(QStringView name);
/// "dd.mm.yy" as a day; two-digit years are of this century (26 is 2026). Invalid when it is no
/// such date.
[[nodiscard]] QDate tagAusDatum(QStringView datum);

/// The text of a daily file: the non-empty lines 1 to 20 of an answer, each followed by CR LF.
[[nodiscard]] QString archivText(const ArchivZeilen& AZeile);
/// Its bytes, in Windows-1252.
[[nodiscard]] QByteArray archivInhalt(const ArchivZeilen& AZeile);
/// The record numbers (1 to 20) that the lines of a daily file carry, from the key at the 19th
/// character of each line.
[[nodiscard]] QSet<int> archivSaetze(const QByteArray& inhalt);
/// The same for the lines of an answer.
[[nodiscard]] QSet<int> archivSaetze(const ArchivZeilen& AZeile);
/// The lines of a daily file by their record number (1 to 20), as AZeile holds an answer's; a
/// line without a record key at its place is no record of the day.
[[nodiscard]] ArchivZeilen archivZeilenAus(const QByteArray& inhalt);

/// Reads a daily file, or any file a user picks in the archive folder: a regular file only, never
/// waited on, and of one beyond GroessteTagesdatei only the lines that end within it.
[[nodiscard]] Dateiergebnis leseTagesdatei(const QString& pfad, QByteArray& bytes);
/// Replaces the file at `pfad` with `bytes`, whole or not at all (see ersetze).
[[nodiscard]] Dateiergebnis ersetzeTagesdatei(const QString& pfad, const QByteArray& bytes, QString* grund = nullptr);

/// Consumption in thousandths of its unit from a run time in minutes: gas in m³, 0.030 per burner
/// minute; electricity of the heating pump in kWh, 1/6000 per minute, the division by 6 dropping
/// its remainder before the thousandths are split; of the hot-water pump 0.001 kWh per minute.
[[nodiscard]] constexpr std::int64_t gasTausendstel(std::int32_t brennerMinuten)
{
    return std::int64_t{brennerMinuten} * 30;
}
[[nodiscard]] constexpr std::int64_t heizstromTausendstel(std::int32_t heizpumpeMinuten)
{
    return heizpumpeMinuten / 6;
}
[[nodiscard]] constexpr std::int64_t wasserstromTausendstel(std::int32_t wasserpumpeMinuten)
{
    return wasserpumpeMinuten;
}

/// A day's minimum, maximum and 8 o'clock value of one temperature, as the controller sends it.
template <typename T>
struct Tagestemperatur {
    std::optional<T> min, max, achtUhr;
};

/// The lines of a daily file that the year table takes by their place (lines 1 to 17).
inline constexpr int TagesdateiFelder = 17;

/// One day as its file holds it. A value is absent when no line carries its record with a value
/// field closed by ";", or when the value does not fit its width (a wrapped number would pass for
/// a real reading).
struct Archivtag {
    /// "dd.mm.yy" as the file name spells it, and that day when it is one.
    QString datum;
    QDate tag;
    std::optional<std::int32_t> wasserpumpeSchaltungen;  ///< A001
    std::optional<std::int32_t> brennerSchaltungen;  ///< A002
    std::optional<std::int32_t> wasserpumpeMinuten;  ///< A003
    std::optional<std::int32_t> brennerMinuten;  ///< A004
    std::optional<std::int32_t> heizpumpeMinuten;  ///< A005
    Tagestemperatur<std::int16_t> innen;  ///< A006 to A008, in tenths
    Tagestemperatur<std::int16_t> aussen;  ///< A009 to A011
    Tagestemperatur<std::uint8_t> wasser;  ///< A012 to A014
    Tagestemperatur<std::uint8_t> vorlauf;  ///< A015 to A017
    /// The value fields of lines 1 to 17 by their place: characters 24 up to the next ";", ""
    /// for a line that is missing, shorter or without that ";".
    std::array<QString, TagesdateiFelder> felder;

    [[nodiscard]] std::optional<std::int64_t> gasverbrauch() const;
    [[nodiscard]] std::optional<std::int64_t> heizpumpeVerbrauch() const;
    [[nodiscard]] std::optional<std::int64_t> wasserpumpeVerbrauch() const;
};

/// The value field of a daily line by its place: characters 24 up to the next ";" ("" when the
/// line is shorter or has no ";" there).
[[nodiscard]] QString wertfeld(QStringView zeile);

/// Takes A001 to A017 from record lines (or the archive viewer's list entries) into `tag`: in
/// each line, first to last, the first occurrence of each identifier whose value field a ";"
/// closes, read as a number and rounded halves to even. The last line that carries a fitting
/// value wins; values that are not there or do not fit leave `tag` as it was.
void dekodiereSaetze(const QStringList& zeilen, Archivtag& tag);

/// The day of a daily file named `name` with the text `text`. Each line's values are taken behind
/// its own date and time (from its 19th character), as the archive viewer lists them.
[[nodiscard]] Archivtag dekodiereTag(QStringView name, QStringView text);

/// A daily file as it was written: its name without ".csv", its bytes and its day.
struct Tagesdatei {
    QString datei;
    QByteArray inhalt;
    Archivtag tag;
    /// The records it gained over the file of its day that it replaced (empty for a new day).
    QSet<int> hinzu;
};

}  // namespace warmex
