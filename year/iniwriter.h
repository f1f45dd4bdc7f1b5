#pragma once

#include <QString>

namespace warmex {

/// Stores `wert` under `schluessel` in `[sektion]` of an INI file, with the text layout of the
/// INI writer of Windows; the rest of the file is kept as it was. Creates file, section and key
/// when missing. False, and the file left as it is, when it cannot be read whole (no regular
/// file, above GroessteIniDatei), is a symbolic link, or cannot be replaced.
bool Put_IniWert(const QString& pfad, const QString& sektion, const QString& schluessel, const QString& wert);

}  // namespace warmex
