#pragma once

#include <QString>
#include <QStringView>
#include <array>

namespace warmex {

using WerteTabelle = std::array<QString, 21>;

/// Offset of the next record key of a family at or after `ab`: the family letter, "0" and two
/// digits. Sets `nr` to the two-digit number (0 to 99). -1 when there is none. Looks at eight
/// characters at a time where the processor has the instructions for it.
[[nodiscard]] qsizetype naechsterSchluessel(QStringView puffer, QChar familie, qsizetype ab, int& nr);

/// Position of the first occurrence of family + 001 ... family + 020 in `puffer` (index 1 to 20,
/// 0-based character offsets, -1 when absent), found in one pass over the buffer.
[[nodiscard]] std::array<qsizetype, 21> ersteSchluessel(QStringView puffer, QChar familie);

/// Copies the values of the records family + 001 to 020 into `tabelle`: the first occurrence of
/// each key wins, a value needs its closing ";", and nothing is taken when key 001 is missing.
/// Returns the offset of the first family + 001 key, or -1.
qsizetype ScanWerte(QStringView puffer, QChar familie, WerteTabelle& tabelle);

/// Brings a controller time such as "7:0:00" to "07:00:00".
[[nodiscard]] QString Zeitnormierung(const QString& text);

/// Finds the first ";" at or after a position, for a rising sequence of positions, so that a
/// run of searches reads every character of the buffer at most once.
class NaechstesZeichen {
public:
    NaechstesZeichen(QStringView puffer, QChar zeichen) : m_puffer(puffer), m_zeichen(zeichen) {}
    /// First occurrence at or after `ab`, or -1. `ab` must not fall below an earlier call's.
    [[nodiscard]] qsizetype ab(qsizetype ab);

private:
    QStringView m_puffer;
    QChar m_zeichen;
    qsizetype m_gefragt = -1;  // last position asked for
    qsizetype m_fund = -1;     // its answer
};

}  // namespace warmex
