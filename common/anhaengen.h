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

namespace warmex {

/// Appends lines to one file at a time and keeps it open while lines come, with the checks and
/// the promise of haengeZeileAn: the file at the path is opened (or created with `kopf`) when it
/// is not the one held, which covers a new path, a file renamed or removed meanwhile and one given
/// a second name; after a failed write it is closed, so the next line opens it anew.
class Anhaenger {
public:
    Anhaenger() = default;
    ~Anhaenger() { schliesse(); }
    Anhaenger(const Anhaenger&) = delete;
    Anhaenger& operator=(const Anhaenger&) = delete;

    /// Holds the file at `pfad`, opening it unless it is held already.
    [[nodiscard]] Dateiergebnis oeffne(const QString& pfad, const QByteArray& kopf = {});
    /// The file's last complete line without its line end, as it was when it was opened.
    [[nodiscard]] const QByteArray& letzteZeile() const { return m_letzteZeile; }
    /// Appends `zeile` to the file held (oeffne first).
    [[nodiscard]] Dateiergebnis haengeAn(const QByteArray& zeile);
    void schliesse();

private:
    QString m_pfad;
    QByteArray m_kopf;
    QByteArray m_letzteZeile;
#ifdef Q_OS_UNIX
    int m_fd = -1;
    quint64 m_geraet = 0, m_knoten = 0;
    bool m_leer = false;  // nothing written yet: the head goes first
    bool m_neu = false;  // made by oeffne, and nothing written into it yet
    bool m_ohneEnde = false;  // ends in a line cut short
#endif
};

}  // namespace warmex
