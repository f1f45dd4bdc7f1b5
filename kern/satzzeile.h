#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

#include "kern/textteile.h"

namespace warmex {

// One record line as the controller sends it, "dd.mm.yy;hh:mm:ss;V001;value;description" + CR LF,
// read from the place of its key. Every reader of the program (the cycle's scans, the kept answer,
// the answer listener, the archive scan, the daily file) takes a record's fields by these offsets,
// so that all of them read the same bytes the same way.
namespace satzzeile {
/// The date begins this many characters before the key, the time this many.
inline constexpr qsizetype DatumVorSchluessel = 18;
inline constexpr qsizetype ZeitVorSchluessel = 9;
inline constexpr qsizetype DatumLaenge = 8;
inline constexpr qsizetype ZeitLaenge = 8;
/// "dd.mm.yy;hh:mm:ss": the date and the time with the ";" between them.
inline constexpr qsizetype StempelLaenge = 17;
/// The key is a family letter and three digits; the value begins behind it and its ";".
inline constexpr qsizetype SchluesselLaenge = 4;
inline constexpr qsizetype WertHinterSchluessel = 5;
}  // namespace satzzeile

/// Where the line of the key at `schluessel` begins (its date), or -1 when the key stands within
/// the first characters of the text, so that its line has lost its beginning.
[[nodiscard]] constexpr qsizetype satzAnfang(qsizetype schluessel)
{
    return schluessel >= satzzeile::DatumVorSchluessel ? schluessel - satzzeile::DatumVorSchluessel : -1;
}
/// Where the value of the key at `schluessel` begins.
[[nodiscard]] constexpr qsizetype wertAnfang(qsizetype schluessel)
{
    return schluessel + satzzeile::WertHinterSchluessel;
}

/// The number of a record key at `p` of `familie` ('P', 'V', 'A'): the letter and three digits,
/// or -1 when none stands there.
[[nodiscard]] int schluesselNr(const Textteile& text, qsizetype p, QChar familie);

/// The stamp "dd.mm.yy;hh:mm:ss" in front of the key at `schluessel`, or empty when the line lost
/// its beginning.
[[nodiscard]] QString stempelVor(const Textteile& text, qsizetype schluessel);

/// The value of the key at `schluessel`: from behind the key up to the first ";" (which may stand
/// in a later line, as the cycle's scan reads it), or nothing while that ";" has not come.
[[nodiscard]] std::optional<QString> wertAn(const Textteile& text, qsizetype schluessel);

/// The stamp's moment in seconds, counted from an arbitrary origin, when it has the form
/// "dd.mm.yy;hh:mm:ss" with digits in every field; nothing otherwise (a line that lost its
/// beginning, a damaged stamp). Only for comparing two stamps of one controller.
[[nodiscard]] std::optional<qint64> stempelSekunden(QStringView stempel);

/// Two stamps lie so close that their lines can be parts of one answer: the controller stamps an
/// answer once or each line as it sends it, and an answer takes half a second on the line, so its
/// stamps may cross a second boundary, but the next answer of a controller that pushes its values
/// every few seconds lies beyond.
/// Stamps that cannot be read are not compared: true.
inline constexpr qint64 AntwortSpanneSekunden = 2;
[[nodiscard]] bool inAntwortSpanne(QStringView erster, QStringView anderer);

}  // namespace warmex
