#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include "kern/textteile.h"

namespace warmex {

using WerteTabelle = std::array<QString, 21>;
/// The lines of one archive answer, A000 to A062 (kern/archivscan.h fills it).
using ArchivZeilen = std::array<QString, 63>;

/// A record key in the buffer: the family letter at `pos`, then "0" and two digits (`nr`, 0 to 99).
struct Schluesselfund {
    qsizetype pos;
    char16_t familie;
    int nr;
};

/// Fills `funde` with the record keys of up to three families (their letters in `familien`) at
/// or after `ab`, in buffer order, as many as fit. Returns how many; fewer than fit means the
/// buffer ends there. Looks at sixteen characters at a time where the processor has the
/// instructions for it.
qsizetype sammleSchluessel(QStringView puffer, QStringView familien, qsizetype ab, std::span<Schluesselfund> funde);

namespace detail {
/// The keys that start in `stueck` before `bisAnfang`, at `versatz` in the whole text; false
/// once `f` has had enough.
template <class F>
bool schluesselIn(QStringView stueck, qsizetype versatz, qsizetype bisAnfang, QStringView familien, F& f)
{
    std::array<Schluesselfund, 256> funde;
    for (qsizetype ab = 0;;) {
        const qsizetype n = sammleSchluessel(stueck, familien, ab, funde);
        for (qsizetype k = 0; k < n; ++k) {
            Schluesselfund s = funde[k];
            if (s.pos >= bisAnfang)
                return true;
            s.pos += versatz;
            if (!f(s))
                return false;
        }
        if (n < qsizetype(funde.size()))
            return true;
        ab = funde[n - 1].pos + 1;
    }
}
}  // namespace detail

/// Calls `f(fund)` for every record key of the families in buffer order until it returns false.
/// A key may straddle the seam of a text in two pieces.
template <class F>
void fuerJedenSchluessel(const Textteile& puffer, QStringView familien, F&& f)
{
    constexpr qsizetype alle = std::numeric_limits<qsizetype>::max();
    if (!detail::schluesselIn(puffer.vorn, 0, alle, familien, f) || puffer.hinten.isEmpty())
        return;
    // A key across the seam starts in one of the last three characters in front of it.
    const qsizetype v = puffer.vorn.size();
    const qsizetype davor = std::min<qsizetype>(3, v);
    if (detail::schluesselIn(puffer.mid(v - davor, davor + 3), v - davor, davor, familien, f))
        detail::schluesselIn(puffer.hinten, v, alle, familien, f);
}

/// The same for the keys that start at or after `ab`.
template <class F>
void fuerJedenSchluesselAb(const Textteile& puffer, qsizetype ab, QStringView familien, F&& f)
{
    const qsizetype v = puffer.vorn.size();
    ab = std::clamp<qsizetype>(ab, 0, puffer.size());
    const Textteile rest
        = ab < v ? Textteile(puffer.vorn.sliced(ab), puffer.hinten) : Textteile(puffer.hinten.sliced(ab - v));
    fuerJedenSchluessel(rest, familien, [&](Schluesselfund s) {
        s.pos += ab;
        return f(s);
    });
}

/// The first occurrence of family + 001 ... family + 020 (index 1 to 20, 0-based character
/// offsets, -1 when absent), collected from the keys of one pass over the buffer.
struct ErsteSchluessel {
    std::array<qsizetype, 21> pos;
    int offen = 20;

    ErsteSchluessel() { pos.fill(-1); }
    /// Takes one key of the family; false once every key has been found.
    bool nimm(const Schluesselfund& s)
    {
        if (s.nr >= 1 && s.nr <= 20 && pos[s.nr] < 0) {
            pos[s.nr] = s.pos;
            --offen;
        }
        return offen > 0;
    }
    /// Forgets the keys found at or after `bis`, as if the pass had stopped before it.
    void kuerze(qsizetype bis)
    {
        offen = 0;
        for (int i = 1; i <= 20; ++i) {
            if (pos[i] >= bis)
                pos[i] = -1;
            offen += pos[i] < 0 ? 1 : 0;
        }
    }
};

/// The first occurrences for one family, from a pass of its own.
[[nodiscard]] std::array<qsizetype, 21> ersteSchluessel(const Textteile& puffer, QChar familie);

/// Copies the values of the records family + 001 to 020 into `tabelle`: the first occurrence of
/// each key wins, a value needs its closing ";", and nothing is taken when key 001 is missing.
/// Returns the offset of the first family + 001 key, or -1.
qsizetype ScanWerte(const Textteile& puffer, QChar familie, WerteTabelle& tabelle);
/// The same with the keys' first occurrences already found.
qsizetype ScanWerte(const Textteile& puffer, const std::array<qsizetype, 21>& erste, WerteTabelle& tabelle);

/// Brings a controller time such as "7:0:00" to "07:00:00".
[[nodiscard]] QString Zeitnormierung(const QString& text);

/// Finds the first ";" at or after a position, for a rising sequence of positions, so that a
/// run of searches reads every character of the buffer at most once.
class NaechstesZeichen {
public:
    NaechstesZeichen(const Textteile& puffer, QChar zeichen) : m_puffer(puffer), m_zeichen(zeichen) {}
    /// First occurrence at or after `ab`, or -1. `ab` must not fall below an earlier call's.
    [[nodiscard]] qsizetype ab(qsizetype ab);

private:
    Textteile m_puffer;
    QChar m_zeichen;
    qsizetype m_gefragt = -1;  // last position asked for
    qsizetype m_fund = -1;  // its answer
};

}  // namespace warmex
