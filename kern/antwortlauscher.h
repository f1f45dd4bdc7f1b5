#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include "kern/antwort.h"

namespace warmex {

class EmpfangsPuffer;
class Zyklus;
struct Zustand;

/// Sees every answer the moment its last record has arrived, on the receive path: each line that
/// arrives on the line is read once, and a V answer is complete with its V016 line, a P answer
/// with its P011 line. Unlike the cycle, which scans the buffer once a second and reports the
/// first answer in it, none is skipped when several come between two cycles, and none waits for
/// the next second. The simulated controller writes its answers into the buffer instead of the
/// line; with the simulation on, the cycle's reports are passed on instead, also for answers that
/// still come on the line meanwhile (of several in one second the first, as the cycle takes it).
class AntwortLauscher final : public QObject {
    Q_OBJECT

public:
    /// `zustand`: only its SimModus is read, to tell whose answers to pass on.
    AntwortLauscher(const EmpfangsPuffer& puffer, Zyklus& zyklus, const Zustand& zustand, QObject* parent = nullptr);

    /// Takes text as it arrived on the line.
    void nimmText(QStringView text);

Q_SIGNALS:
    /// A complete V answer.
    void vAntwort(const warmex::VAntwort& antwort);
    /// A complete P answer.
    void pAntwort(const warmex::PAntwort& antwort);

private:
    void nimmZeile(QStringView zeile);

    const Zustand& m_zustand;
    QString m_zeile;  // the line still arriving
    VAntwort m_v;  // the answers still arriving
    PAntwort m_p;
    bool m_vOffen = false, m_pOffen = false;
};

}  // namespace warmex
