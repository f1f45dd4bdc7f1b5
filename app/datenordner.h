#pragma once

#include <QString>
#include <optional>

namespace warmex {

/// Where the daily files and the year archive go.
struct Datenordner {
    QString wurzel;
    /// The user named it (option or settings); such a folder is never created.
    bool genannt = false;
    /// The archive folder that is missing, so that no daily file can be written; empty when it
    /// is there.
    QString fehlendesArchiv;
    /// The archive folder is there, but this program may not write into it (read-only, another
    /// user's).
    bool tageGesperrt = false;
    /// The value history's folder (or, while there is none, the data folder it would be made in)
    /// is there, but this program may not write into it.
    bool verlaufGesperrt = false;
};

/// The one line at start that names what the program cannot write into its data folder; empty
/// when it can write what it writes there.
[[nodiscard]] QString sperrMeldung(const Datenordner& ordner);

/// The folder named, or else `standard` (the per-user default), which is created with Archiv/
/// and Jahr/ when it is missing.
[[nodiscard]] Datenordner waehleDatenordner(const std::optional<QString>& genannt, const QString& standard);

/// The per-user default: the application data folder (~/.local/share/warmex), F:\Warmex on
/// Windows.
[[nodiscard]] QString standardDatenordner();

/// Whether the per-user default folder is created on first start (not on Windows, whose fixed
/// folder lies on a drive that may not be there).
[[nodiscard]] bool standardWirdAngelegt();

}  // namespace warmex
