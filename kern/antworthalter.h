#pragma once

#include <QString>
#include <QStringView>

namespace warmex {

class EmpfangsPuffer;

/// Where the last answer in the buffer begins: the start of the record line (18 characters before
/// its key) of the last "P001", "V001" or "A000", or -1 when the buffer holds none.
[[nodiscard]] qsizetype letzterAntwortAnfang(QStringView puffer);

/// Keeps an answer that is still arriving across the cycle's emptying of a hidden receive buffer.
///
/// An answer takes almost half a second on the line, so a cycle often sees only its first lines.
/// Emptying the buffer then would leave the rest without its A000, P001 or V001, and its values
/// would be lost. Instead the last answer stays in the buffer while it may still grow, and each
/// cycle scans it whole again, until a newer answer follows it or the limits below run out.
/// Text that replaced the buffer as a whole (the simulated controller) is complete and emptied
/// as before.
class AntwortHalter {
public:
    /// How long one answer is kept, in cycles, and how large it may grow.
    static constexpr int HoechstensZyklen = 30;
    static constexpr qsizetype HoechstensZeichen = 64 * 1024;

    /// Before the scans: a kept answer that a newer one follows has been scanned whole already,
    /// and would hide the newer one (the first occurrence of a key wins); it goes.
    void vorDemScan(EmpfangsPuffer& puffer);
    /// Instead of emptying the buffer: keeps the last answer when it may still be arriving.
    void leere(EmpfangsPuffer& puffer);
    /// The family ('A', 'P' or 'V') of the last answer when it may still be arriving: text came
    /// since the last emptying, and the answer will be kept and scanned whole again in the next
    /// cycle. 0 otherwise.
    [[nodiscard]] char16_t ankommend(const EmpfangsPuffer& puffer) const;
    /// The buffer is not ours to empty (the receive buffer window is shown).
    void vergiss() { m_zyklen = 0; }

    /// Cycles the kept answer has been kept so far; 0 when nothing is kept.
    [[nodiscard]] int zyklen() const { return m_zyklen; }

private:
    void behalte(EmpfangsPuffer& puffer, qsizetype ab);
    /// Whether the answer from `anfang` stays in the buffer at its emptying.
    [[nodiscard]] bool bleibt(const EmpfangsPuffer& puffer, qsizetype anfang) const;
    [[nodiscard]] bool unveraendert(const EmpfangsPuffer& puffer) const;
    [[nodiscard]] bool dieselbe(const EmpfangsPuffer& puffer, qsizetype anfang) const;

    int m_zyklen = 0;
    // The buffer as the last emptying left it: its length and counters.
    qsizetype m_laenge = 0;
    quint64 m_ersetzungen = 0;
    quint64 m_eingefuegt = 0;
};

}  // namespace warmex
