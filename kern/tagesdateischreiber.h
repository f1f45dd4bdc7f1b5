#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

#include "common/logbuch.h"
#include "kern/archivscan.h"
#include "kern/tagesdatei.h"

namespace warmex {

// The writer of the daily archive files (their name and bytes: kern/tagesdatei.h).

/// Record numbers as keys in ranges: "A009–A017, A020".
[[nodiscard]] QString saetzeText(const QSet<int>& nummern);

/// Writes daily archive files into one folder. The folder is never created; a missing or
/// unwritable folder simply leaves no file.
///
/// A day is the union of what came for it: an answer for a day on disk adds the records the file
/// lacks and brings the newer line of each record it carries, but never takes a record away (an
/// answer cut by a pause, a hang-up or a lost line), since the controller keeps only its last day
/// and the file may be the only copy there will ever be. A file of the day that cannot be read is
/// never replaced unread.
class Tagesdateischreiber {
public:
    /// Reads the file of a day that is on disk; tests put a failing one in its place.
    using Leser = std::function<Dateiergebnis(const QString& pfad, QByteArray& bytes)>;

    explicit Tagesdateischreiber(QString ordner, const Logbuch& logbuch = Logbuch::standard());

    enum class Ergebnis {
        Geschrieben,
        Unveraendert,  ///< the file already holds every line that the answer would give it
        Abgelehnt,  ///< an unsafe name, a missing folder, a link, a full disk, a file that cannot be read
    };

    /// What became of one daily file.
    struct Bericht {
        Ergebnis ergebnis = Ergebnis::Abgelehnt;
        /// Records that the day (the file as it now stands, or would have stood) lacks of the
        /// records the controller gives for a day (vollstaendigeSaetze).
        QSet<int> fehlt;
        /// Why a write failed, in the system's words; empty when it is not known.
        QString grund;
        /// Records the file gained over the one of its day on disk (Geschrieben).
        QSet<int> hinzu;
        /// The bytes the file now holds (Geschrieben, Unveraendert).
        QByteArray inhalt;
        /// Its day, decoded as the daily viewer decodes the file (Geschrieben).
        Archivtag tag;
    };

    /// Writes `datei`.csv atomically with the union of the lines of `AZeile` and those of the
    /// file on disk. A symbolic link of that name is never written through; it is reported once.
    Bericht schreibeTag(const QString& datei, const ArchivZeilen& AZeile);
    Ergebnis schreibeDatei(const QString& datei, const ArchivZeilen& AZeile)
    {
        return schreibeTag(datei, AZeile).ergebnis;
    }
    /// The same; true only when the file was written.
    bool schreibe(const QString& datei, const ArchivZeilen& AZeile)
    {
        return schreibeDatei(datei, AZeile) == Ergebnis::Geschrieben;
    }

    /// The records a whole day holds: those of the newest 30 daily files in the folder together
    /// (the day `datei` itself aside, which may be the one cut short), or, with none there, A001
    /// to A017, all that the record table knows of a day.
    [[nodiscard]] QSet<int> vollstaendigeSaetze(const QString& datei);

    void setzeLeser(Leser leser) { m_leser = std::move(leser); }
    [[nodiscard]] const QString& ordner() const { return m_ordner; }

private:
    QString m_ordner;
    const Logbuch& m_logbuch;
    Leser m_leser;
    QSet<QString> m_gemeldet;  // unsafe names already reported
    QSet<QString> m_gemeldeteLinks;  // links already reported, by path
    QHash<QString, QSet<int>> m_vollstaendig;  // by day asked for, until the next file written
};

}  // namespace warmex
