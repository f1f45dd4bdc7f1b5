#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include "kern/werte.h"

namespace warmex {

class EmpfangsPuffer;
class Zyklus;
struct Zustand;

/// Sees every answer the moment its last record has arrived, on the receive path: each line that
/// arrives on the line is read once, and a V answer is complete with its V016 line, a P answer
/// with its P011 line. Unlike the cycle, which scans the buffer once a second and reports the
/// first answer in it, none is skipped when several come between two cycles, and none waits for
/// the next second. The simulated controller writes its answers into the buffer instead of the
/// line; with the simulation on, the cycle's reports are passed on instead.
class AntwortLauscher final : public QObject {
    Q_OBJECT

public:
    AntwortLauscher(const EmpfangsPuffer& puffer, Zyklus& zyklus, const Zustand& zustand, QObject* parent = nullptr);

    /// Takes text as it arrived on the line.
    void nimmText(QStringView text);

Q_SIGNALS:
    /// A complete V answer: the controller's date and time of its V001 line and V001 to V016 as
    /// received (a record the answer lacks keeps the previous answer's value, as in VWert).
    void vAntwort(const QString& reglerDatum, const QString& reglerZeit, const WerteTabelle& werte);
    /// A complete P answer, P001 to P011 as received.
    void pAntwort(const WerteTabelle& werte);

private:
    void nimmZeile(QStringView zeile);

    const Zustand& m_zustand;
    QString m_zeile;  // the line still arriving
    WerteTabelle m_v, m_p;
    QString m_vDatum, m_vZeit;
    bool m_vOffen = false, m_pOffen = false;
};

}  // namespace warmex
