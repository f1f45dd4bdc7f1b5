#pragma once

#include <QString>
#include <array>

#include "kern/textteile.h"
#include "kern/werte.h"

namespace warmex {

/// One P or V answer as it stands in a text, read from its first record (P001, V001) on by the
/// one rule that the kept answer, the answer listener and the cycle's report share:
/// - its records are those of its family whose numbers rise, from the first on; a record the
///   answer lacks is simply not there;
/// - it ends after its family's last record (P011, V017) has come with its line end, or before
///   the first record that does not belong to it: one of another family, one whose number does
///   not rise, or one whose stamp lies beyond the answer's span (inAntwortSpanne) of its first
///   record's. A line without a key (noise, the logger's notation lines) neither belongs nor ends it;
/// - a controller that stops before the last record ends its answer by a quiet second, which the
///   reader of the text tells (nothing here knows the time).
/// A key is found anywhere in a line, as the cycle's scan finds it, so a line that lost its
/// beginning still gives its value; its stamp is then unknown and not compared.
struct Antwortlage {
    char16_t familie = 0;
    /// The first record's key, and its stamp ("dd.mm.yy;hh:mm:ss"), empty when its line lost its
    /// beginning.
    qsizetype erster = -1;
    QString stempel;
    /// The key of each record of the answer (index = number, 1 to 20), -1 for one it lacks.
    std::array<qsizetype, 21> schluessel;
    int letzteNr = 0;
    /// The answer has ended: its last record came whole, or a record of another answer follows.
    bool beendet = false;
    /// Where the text behind the answer begins: the line of the record that ended it (its date,
    /// or its key when the line lost its beginning), or the line after its last record; the end
    /// of the text while it has not ended.
    qsizetype folgendeAb = -1;

    Antwortlage() { schluessel.fill(-1); }
};

/// The answer whose first record's key stands at `erster` ("P001" or "V001").
[[nodiscard]] Antwortlage leseAntwort(const Textteile& text, qsizetype erster);

/// The answer's own values as the cycle's scan reads them (from behind each key up to the next
/// ";"), a record it lacks, or one whose ";" has not come, empty.
[[nodiscard]] WerteTabelle eigeneWerte(const Antwortlage& lage, const Textteile& text);

/// The number of a family's last record.
[[nodiscard]] int letzteNummer(char16_t familie);

}  // namespace warmex
