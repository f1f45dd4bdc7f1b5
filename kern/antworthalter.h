#pragma once

#include <QString>
#include <QStringView>

namespace warmex {

class EmpfangsPuffer;

/// Where the last answer in the buffer begins: the start of the record line (satzAnfang) of the
/// last "P001", "V001" or "A000", or -1 when the buffer holds none.
[[nodiscard]] qsizetype letzterAntwortAnfang(QStringView puffer);

/// A line written by the receive logger for a control character (STX, ETX, NAK, DLE), with its
/// line number and time stamp: no part of an answer. `zeile` without its line end.
[[nodiscard]] bool istVermerkzeile(QStringView zeile);

/// Keeps an answer that is still arriving across the cycle's emptying of a hidden receive buffer.
///
/// An answer takes almost half a second on the line, so a cycle often sees only its first lines.
/// Emptying the buffer then would leave the rest without its A000, P001 or V001, and its values
/// would be lost. Instead the last answer stays in the buffer while it is still arriving, and the
/// next cycle scans it whole again:
/// - a P or V answer until it has ended by the rule of kern/antwortende.h (its last record P011
///   or V017 come with its line end, or a record of another answer behind it), any answer until
///   a cycle in which nothing arrived (its last line complete) or a newer answer behind it; a
///   complete answer goes at the end of the cycle that found it complete;
/// - while text arrived for it in this cycle, or while its last line is cut short (this for a
///   limited number of cycles only: a line that stopped in the middle is given up);
/// - a line cut short that is not yet an answer (the first key not there yet) stays on its own.
/// Text that replaced the buffer as a whole (the simulated controller) is complete and emptied
/// as before.
class AntwortHalter {
public:
    /// How long an answer whose last line stopped in the middle is waited for, in cycles, and
    /// how large a kept answer and a kept line may be.
    static constexpr int HoechstensZyklen = 30;
    static constexpr qsizetype HoechstensZeichen = 64 * 1024;
    static constexpr qsizetype HoechstensZeile = 512;

    /// Before the scans: a kept answer that a newer one follows, with nothing of its own arrived
    /// in between, has been scanned whole already and would hide the newer one (the first
    /// occurrence of a key wins); it goes.
    void vorDemScan(EmpfangsPuffer& puffer);
    /// Instead of emptying the buffer: keeps the last answer while it is still arriving.
    void leere(EmpfangsPuffer& puffer);
    /// The family ('A', 'P' or 'V') of the last answer when it is still arriving and will be kept
    /// and scanned whole again in the next cycle. 0 otherwise.
    [[nodiscard]] char16_t ankommend(const EmpfangsPuffer& puffer) const;
    /// The buffer is not ours to empty (the receive buffer window is shown). What arrived until
    /// now no longer counts as arriving once the window is hidden again.
    void vergiss(const EmpfangsPuffer& puffer);

    /// Nothing has arrived on the line since the last emptying (or since the window was hidden).
    [[nodiscard]] bool still(const EmpfangsPuffer& puffer) const { return !gewachsen(puffer); }

    /// Cycles the kept text has been kept so far; 0 when nothing is kept.
    [[nodiscard]] int zyklen() const { return m_zyklen; }

private:
    void behalte(EmpfangsPuffer& puffer, qsizetype ab);
    /// Where the text to keep at the emptying begins, or -1 for none.
    [[nodiscard]] qsizetype behalteAb(const EmpfangsPuffer& puffer) const;
    [[nodiscard]] bool unveraendert(const EmpfangsPuffer& puffer) const;
    [[nodiscard]] bool dieselbe(const EmpfangsPuffer& puffer, qsizetype anfang) const;
    [[nodiscard]] bool gewachsen(const EmpfangsPuffer& puffer) const;

    int m_zyklen = 0;
    // The buffer as the last emptying left it: its length and counters.
    qsizetype m_laenge = 0;
    quint64 m_ersetzungen = 0;
    quint64 m_eingefuegt = 0;
};

}  // namespace warmex
