#pragma once

#include <QByteArray>
#include <QString>

#include "common/dateien.h"

namespace warmex {

/// Appends one line to a file of lines that end in CR LF, with a single write: afterwards the
/// file ends with the whole line or as it was before. A file that ends in a line cut short (a
/// crash or a full disk during an earlier append) gets a lone LF first, so the cut line stays a
/// line of its own, recognisable by its missing CR, and the new line starts cleanly. `kopf` is
/// written before the line when the file is new or empty. Never writes through a symbolic link
/// (Verknuepfung), only into a regular file, and never into one with a second name elsewhere
/// (HarterLink); the folder must exist (Fehlt otherwise). A file this call created is removed
/// again when its first line does not fit.
[[nodiscard]] Dateiergebnis haengeZeileAn(const QString& pfad, const QByteArray& zeile, const QByteArray& kopf = {});

}  // namespace warmex
