#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "common/anhaengen.h"
#include "kern/antwort.h"
#include "kern/werte.h"

namespace warmex {

class Logbuch;
class Uhr;

/// The file of one day of the value history under `ordner`: "JJJJ-MM-TT.csv".
[[nodiscard]] QString verlaufsdatei(const QString& ordner, QDate tag);

/// The values a history row holds: V001 to V016 (the heating step's time, V017, is not
/// recorded; files written before it came keep their columns).
inline constexpr int VerlaufsWerte = 16;

/// The first line of every history file.
[[nodiscard]] QByteArray verlaufsKopf();

/// One row of the history: the PC time, the controller's date and time and V001 to V016, separated
/// by ";", in UTF-8, ended by CR LF. A control character in a value becomes a blank, so that a row
/// stays one line.
[[nodiscard]] QByteArray verlaufsZeile(const QDateTime& pc, const QString& reglerDatum, const QString& reglerZeit,
                                       const WerteTabelle& VWert);

/// Records the value history: one row per V answer with a controller date and time not recorded
/// before (an answer pushed again, or one the file already ends with after a restart, is not),
/// appended to the day's file (by the PC date) in Verlauf/ under the data root, which it creates;
/// the file stays open while rows come. A listener of the cycle; a failed
/// write is reported once in the log until a row gets through again, and never stops the cycle.
class Verlaufsschreiber final : public QObject {
    Q_OBJECT

public:
    Verlaufsschreiber(const Uhr& uhr, QString ordner, const Logbuch& logbuch, QObject* parent = nullptr);

    [[nodiscard]] const QString& ordner() const { return m_ordner; }
    /// Rows that could not be written since the last one that was.
    [[nodiscard]] int fehlschlaege() const { return m_fehlschlaege; }
    /// A folder the program may not write into (told once at start): no row is tried there.
    void setzeGesperrt(bool gesperrt) { m_gesperrt = gesperrt; }

public Q_SLOTS:
    /// A new V answer: one row.
    void nimm(const warmex::VAntwort& antwort);

Q_SIGNALS:
    /// A row was appended to the file of day `tag`.
    void zeileGeschrieben(QDate tag, const QByteArray& zeile);

private:
    const Uhr& m_uhr;
    QString m_ordner;
    const Logbuch& m_logbuch;
    int m_fehlschlaege = 0;
    Anhaenger m_datei;  // the day's file, kept open while rows come
    QString m_letzterStempel;  // of the last answer recorded
    bool m_gesperrt = false;
};

}  // namespace warmex
