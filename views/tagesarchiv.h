#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>

#include "kern/tagesdatei.h"

namespace warmex {

struct Zustand;

// Reading a daily archive file for the archive viewer: its lines become list entries that carry
// the archive date from the file name, and the entries A001 to A017 load the run-time counters
// and the day's temperatures.

/// The list entries of a file's text: per line (ended by CR LF or CR) the date its name spells
/// (tagesdateiDatum), ";23:59:59;" and the line from its 19th character. A shorter line keeps
/// only date and time.
[[nodiscard]] QStringList archivEintraege(QStringView dateiname, QStringView text);

/// The most of a file that the viewer reads; a day's file holds about a kilobyte.
inline constexpr qint64 GroessteArchivDatei = GroessteTagesdatei;

/// Reads the file at `pfad` (Windows-1252) into list entries; of a larger file only the whole
/// lines within its first GroessteArchivDatei bytes. False, with no entries, when it is no
/// regular file or cannot be read.
[[nodiscard]] bool leseArchivDatei(const QString& pfad, QStringList& eintraege);

/// Loads the day's run times, switch-ons and temperatures into the counters and the viewer's
/// temperatures; a value the day does not have leaves its target as it was.
void ladeTag(const Archivtag& tag, Zustand& z);

/// Decodes A001 to A017 of every entry into the counters and temperatures, the last entry
/// winning. A missing identifier, a value field without a closing ";" and a value that does not
/// fit its target all leave the target as it was.
void dekodiereArchiv(const QStringList& eintraege, Zustand& z);

/// Run time or switch-ons: at least four digits ("0034").
[[nodiscard]] QString zaehlerText(std::int32_t wert);

/// A consumption of `tausendstel` thousandths as "000.000". Computed wide, so large counters
/// show their true amount ("32768.000") instead of a wrapped one; a negative amount (only from a
/// negative counter in a file) carries one minus sign in front ("-000.150").
[[nodiscard]] QString verbrauchText(std::int64_t tausendstel);

/// A room temperature held in tenths: its first two digits, a comma and the third (215 gives
/// "21,5", 44 gives "44,").
[[nodiscard]] QString zehntelText(std::int16_t wert);

/// The texts of the viewer's boxes Text1 to Text21 (index 1 to 21; index 0 unused).
[[nodiscard]] std::array<QString, 22> archivAnzeige(const Zustand& z);

}  // namespace warmex
