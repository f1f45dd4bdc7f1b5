#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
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
/// A day on disk is never replaced by an answer for that day that lacks one of its records (an
/// answer cut by a pause, a hang-up or a lost line): the controller keeps only its last day, so
/// the longer file may be the only one there will ever be.
class Tagesarchiv {
public:
    explicit Tagesarchiv(QString ordner, const Logbuch& logbuch = Logbuch::standard())
        : m_ordner(std::move(ordner)), m_logbuch(logbuch)
    {}

    enum class Ergebnis {
        Geschrieben,
        Unveraendert,  ///< the file already holds exactly these bytes
        Abgelehnt,  ///< an unsafe name, a missing folder, a link, a full disk: nothing written
        Kuerzer,  ///< the file on disk holds records the answer lacks: it stays as it is
    };

    /// What became of one daily file.
    struct Bericht {
        Ergebnis ergebnis = Ergebnis::Abgelehnt;
        /// Records the answer lacks: against the file on disk (Kuerzer), or, for a day written
        /// anew, against the newest earlier day's file, which tells a cut answer from a whole one.
        QSet<int> fehlt;
        /// Why a write failed, in the system's words; empty when it is not known.
        QString grund;
        /// Records the file gained over the one of its day on disk (Geschrieben).
        QSet<int> hinzu;
    };

    /// Replaces `datei`.csv atomically with the lines of `AZeile`. A symbolic link of that name is
    /// never written through; it is reported once.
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

    [[nodiscard]] const QString& ordner() const { return m_ordner; }

private:
    /// The records of the newest daily file before `datei`, or none.
    [[nodiscard]] std::optional<QSet<int>> vortag(const QString& datei);

    QString m_ordner;
    const Logbuch& m_logbuch;
    QSet<QString> m_gemeldet;  // unsafe names already reported
    QSet<QString> m_gemeldeteLinks;  // links already reported, by path
    QHash<QString, std::optional<QSet<int>>> m_vortag;  // by day asked for, until the next file written
};

}  // namespace warmex
