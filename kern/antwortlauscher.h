#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include "kern/antwort.h"

namespace warmex {

class EmpfangsPuffer;
class Zyklus;
struct Zustand;
struct Antwortlage;

/// Sees every answer the moment it has ended, on the receive path: the text that arrives on the
/// line is read once, by the rule of kern/antwortende.h that the cycle and the kept answer
/// follow too, and each answer is handed on with its own records only (a record it lacks is
/// empty) and the values the cycle's scan reads from the same bytes. Unlike the cycle, which scans
/// the buffer once a second and reports the first answer in it, none is skipped when several
/// come between two cycles, and none waits for the next second. An answer whose first record has
/// no stamp (its line lost its beginning) is not handed on: it could not be told from one already
/// recorded. The simulated controller writes its answers into the buffer instead of the line;
/// with the simulation on, the cycle's reports are passed on instead, also for answers that still
/// come on the line meanwhile (of several in one second the first, as the cycle takes it).
class AntwortLauscher final : public QObject {
    Q_OBJECT

public:
    /// `zustand`: only its SimModus is read, to tell whose answers to pass on.
    AntwortLauscher(const EmpfangsPuffer& puffer, Zyklus& zyklus, const Zustand& zustand, QObject* parent = nullptr);

    /// Takes text as it arrived on the line.
    void nimmText(QStringView text);

public Q_SLOTS:
    /// The line has been quiet for a second (the cycle tells): the answer still open ends with
    /// what it has.
    void stille();

Q_SIGNALS:
    /// A V answer has ended.
    void vAntwort(const warmex::VAntwort& antwort);
    /// A P answer has ended.
    void pAntwort(const warmex::PAntwort& antwort);

private:
    void lies();
    void gibAus(const Antwortlage& lage, QStringView text);
    void vergiss();

    const Zustand& m_zustand;
    /// From the first record of the answer still arriving, or the last characters, where a key
    /// and the stamp in front of it may be beginning.
    QString m_text;
    qsizetype m_erster = -1;  // that answer's first key in m_text, or -1 for none
};

}  // namespace warmex
