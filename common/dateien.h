#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

class QFile;

namespace warmex {

class Logbuch;

// Every file the program reads or writes goes through these helpers. A file is replaced whole or
// not at all, never through a symbolic link, and a file from outside is read only when it is a
// regular file, without waiting on a pipe or device, and up to a cap.

/// What became of a file access.
enum class Dateiergebnis {
    Ok,
    Fehlt,  ///< nothing of that name (a dangling link when reading)
    Verknuepfung,  ///< a symbolic link where a file is to be written: refused
    HarterLink,  ///< a file with more than one name, to be changed in place: refused
    KeineDatei,  ///< a folder, pipe, device or socket
    ZuGross,  ///< larger than the cap
    Vorhanden,  ///< a new file was to be created, but the name is taken
    Fehler,  ///< open, read, write, sync or rename failed
};

/// The most the program reads of each kind of file. A day's file holds about a kilobyte, a year
/// file, inhalt.ini or the settings file a few hundred bytes.
inline constexpr qint64 GroessteTagesdatei = 1024 * 1024;
inline constexpr qint64 GroessteJahresdatei = 1024 * 1024;
inline constexpr qint64 GroessteIniDatei = 1024 * 1024;
inline constexpr qint64 GroessteEinstellungsdatei = 1024 * 1024;

/// What a read does with a file above its cap.
enum class Uebergroesse {
    Ablehnen,  ///< refuse it (ZuGross): a file to be written back must never be cut
    GanzeZeilen,  ///< take the lines that end within the cap (all of it when no CR is there)
};

/// Reads a regular file (also through a symbolic link) into `bytes`. A pipe, device or folder is
/// not waited on but refused; a read error is reported. `bytes` is empty unless the result is Ok.
[[nodiscard]] Dateiergebnis leseDatei(const QString& pfad, qint64 grenze, Uebergroesse ueber, QByteArray& bytes);

/// Brings what was written to the open file `datei` onto the disk; false when the disk reports
/// that it did not get there (an I/O error, a network share gone). Handed in, so that a test can
/// make it fail.
using Festschreiben = std::function<bool(QFile& datei)>;
/// The system's own: fsync on Unix; elsewhere the flush before it is all there is.
[[nodiscard]] bool schreibeFest(QFile& datei);

/// Replaces the file at `pfad` with `bytes`: afterwards the folder holds either the complete new
/// file or the old one untouched. The bytes go to a hidden temporary file in the same folder,
/// are made durable by `fest` and checked, and only then is it renamed over the old name.
/// Refuses a symbolic link (dangling or not) and anything else that is not a regular file. A
/// failed write leaves the system's reason in `grund` when given ("No space left on device").
[[nodiscard]] Dateiergebnis ersetze(const QString& pfad, const QByteArray& bytes,
                                    const Festschreiben& fest = schreibeFest, QString* grund = nullptr);
[[nodiscard]] inline bool ersetzeDatei(const QString& pfad, const QByteArray& bytes)
{
    return ersetze(pfad, bytes) == Dateiergebnis::Ok;
}

/// Creates the file at `pfad` with `bytes`, complete or not at all; never replaces or follows
/// anything already there (Vorhanden).
[[nodiscard]] Dateiergebnis legeNeuAn(const QString& pfad, const QByteArray& bytes,
                                      const Festschreiben& fest = schreibeFest);

/// True for a symbolic link, dangling or not.
[[nodiscard]] bool istVerknuepfung(const QString& pfad);

/// Tells the log, once per path in `gemeldet`, that a link was not written through.
void meldeVerknuepfung(const Logbuch& logbuch, const QString& pfad, QSet<QString>& gemeldet);

/// True for the name of a temporary file of ours: "." + name + "." + six letters or digits +
/// ".tmp". Hidden, so neither the year lists ("Ja*.*") nor the daily viewer show it.
[[nodiscard]] bool istZwischendatei(QStringView dateiname);

/// The files in `ordner` whose names match `muster` as a Windows file list matches them: case
/// does not matter, and a pattern ending in ".*" also takes a name without a dot ("Ja*.*" lists
/// "Ja2044", "*.*" every file). Plain files only (also through a symbolic link), sorted by name;
/// hidden files, folders and our temporary files are not listed. A missing folder lists nothing.
[[nodiscard]] QStringList dateienNachMuster(const QString& ordner, const QString& muster);

/// Removes our temporary files last changed more than a day before `jetzt` from `ordner`: the
/// remains of a save cut short by a crash or a power cut. A fresh one may belong to a save still
/// under way and stays. The number removed.
int entferneAlteZwischendateien(const QString& ordner, const QDateTime& jetzt);

}  // namespace warmex
