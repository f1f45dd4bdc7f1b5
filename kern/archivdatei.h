#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

#include "kern/archivscan.h"

namespace warmex {

// The daily archive file: its name, its content and its writer.

/// True when the name of a daily archive file, built from the controller's date, cannot change
/// what the path does: no separators, "..", drive colons, control characters (C0 and C1) or
/// characters that a Windows file name may not hold, and not the device name AUX (the only one a
/// name that starts with "A" can spell).
[[nodiscard]] bool istSichererArchivname(QStringView datei);

/// The bytes of a daily archive file: the non-empty lines 1 to 20, each followed by CR LF.
[[nodiscard]] QByteArray archivInhalt(const ArchivZeilen& AZeile);

/// Writes daily archive files into one folder. The folder is never created; a missing or
/// unwritable folder simply leaves no file.
class Tagesarchiv {
public:
    explicit Tagesarchiv(QString ordner) : m_ordner(std::move(ordner)) {}

    enum class Ergebnis {
        Geschrieben,
        Unveraendert,  ///< the file already holds exactly these bytes
        Abgelehnt,  ///< an unsafe name, a missing folder, a link, a full disk: nothing written
    };

    /// Replaces `datei`.csv atomically with the lines of `AZeile`. A symbolic link of that name is
    /// never written through; it is reported once.
    Ergebnis schreibeDatei(const QString& datei, const ArchivZeilen& AZeile);
    /// The same; true only when the file was written.
    bool schreibe(const QString& datei, const ArchivZeilen& AZeile)
    {
        return schreibeDatei(datei, AZeile) == Ergebnis::Geschrieben;
    }

    [[nodiscard]] const QString& ordner() const { return m_ordner; }

private:
    QString m_ordner;
    QSet<QString> m_gemeldet;  // unsafe names already reported
    QSet<QString> m_gemeldeteLinks;  // links already reported, by path
};

}  // namespace warmex
