#pragma once

#include <QString>
#include <array>
#include <functional>

#include "kern/werte.h"

namespace warmex {

/// Finds every archive answer (A000 to A020) in the buffer, at most 62 per call, copies its
/// lines into `AZeile` and calls `MakeArchiv` once per answer with the name of its day's file
/// (tagesdateiStamm of its A000's date). An answer's lines are the A lines behind its A000 whose
/// numbers rise and whose stamps lie within the answer's span of its A000's (inAntwortSpanne):
/// it reaches up to the next A000, a number that does not rise, or a stamp far from its A000's
/// (a line of another answer, whose A000 was lost). A line whose stamp cannot be read is left
/// out. `AZeile` then holds that answer's complete lines only (a line missing from it, or not
/// yet complete, is empty), and an A000 whose date is not yet complete ends the scan without a
/// file.
/// The result is that of searching each key from each answer's A000, but every character of the
/// buffer is read a bounded number of times.
void ScanArchiv(const Textteile& puffer, ArchivZeilen& AZeile, const std::function<void(const QString&)>& MakeArchiv);

/// Where each pass of the archive scan starts and where it finds each key, collected from the
/// "A" keys of one pass over the buffer. A pass searches its keys at or after its own A000;
/// since the passes start in buffer order, every key found answers all passes opened before it
/// that still wait for it.
class ArchivDurchgaenge {
public:
    static constexpr int MaxDurchgaenge = 62;

    /// Takes the next "A" key in buffer order; false once no later key can change a pass.
    bool nimm(const Schluesselfund& s);
    /// No later key can change a pass.
    [[nodiscard]] bool fertig() const { return anzahl == MaxDurchgaenge && m_fertig == 20 && weiter >= 0; }
    /// Forgets the keys found at or after `bis`, as if the pass over the buffer had stopped there.
    void kuerze(qsizetype bis);

    int anzahl = 0;
    std::array<qsizetype, MaxDurchgaenge> anfang{};  // the pass's "A000"
    /// The first "A" key behind the pass's A000 whose number does not rise (a line of another
    /// answer, whose A000 was lost), or -1.
    std::array<qsizetype, MaxDurchgaenge> faellt{};
    std::array<std::array<qsizetype, 21>, MaxDurchgaenge> schluessel;  // first key at or after it
    /// With every pass open: the first "A000" from 5 behind the last pass's on, which ends it.
    qsizetype weiter = -1;

private:
    std::array<int, 21> m_wartend{};  // per key: first pass that has not found it yet
    int m_fertig = 0;  // keys found by every one of the 62 passes
    int m_vorige = 0;  // number of the last key behind the last pass's A000, while they rise
};

/// The archive scan with its passes already collected.
void ScanArchiv(const Textteile& puffer, const ArchivDurchgaenge& durchgaenge, ArchivZeilen& AZeile,
                const std::function<void(const QString&)>& MakeArchiv);

/// The same from the pass `ab` on, with `AZeile` as the pass before left it. `MakeArchiv` is
/// also told how far the pass's result depends on the text: on the characters before
/// `reichweite` only, or, beyond the end of the text, on what may still come.
void scanArchivAb(const Textteile& puffer, const ArchivDurchgaenge& durchgaenge, int ab, ArchivZeilen& AZeile,
                  const std::function<void(const QString& datei, qsizetype reichweite)>& MakeArchiv);

}  // namespace warmex
