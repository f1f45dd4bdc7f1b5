#include "kern/archivscan.h"

#include <map>

#include "kern/werte.h"

namespace warmex {

namespace {

/// First CR LF pair at or after a position, for positions asked in any order. Every answer found
/// holds for a whole stretch of start positions, and the stretches are kept, so no character is
/// searched twice however the questions jump.
class ZeilenEnden {
public:
    explicit ZeilenEnden(const Textteile& puffer) : m_puffer(puffer) {}

    qsizetype ab(qsizetype ab)
    {
        const qsizetype n = m_puffer.size();
        if (ab + 1 >= n)
            return -1;
        auto danach = m_bekannt.upper_bound(ab);
        if (danach != m_bekannt.begin()) {
            const auto& [von, strecke] = *std::prev(danach);
            if (ab <= strecke.bis)
                return strecke.ende;
        }
        // Search only up to the next known stretch; a pair whose CR stands right before it counts.
        const qsizetype grenze = danach == m_bekannt.end() ? n : danach->first + 1;
        const qsizetype c = m_puffer.indexOf(u"\r\n", ab, grenze);
        if (c >= 0) {
            m_bekannt.emplace(ab, Strecke{c, c});
            return c;
        }
        if (danach == m_bekannt.end()) {
            m_bekannt.emplace(ab, Strecke{n, -1});
            return -1;
        }
        const Strecke weiter = danach->second;
        m_bekannt.erase(danach);
        m_bekannt.emplace(ab, weiter);
        return weiter.ende;
    }

private:
    struct Strecke {
        qsizetype bis;  // last start position this answer holds for
        qsizetype ende;  // the pair's position, or -1
    };
    Textteile m_puffer;
    std::map<qsizetype, Strecke> m_bekannt;  // by first start position, stretches disjoint
};

}  // namespace

bool ArchivDurchgaenge::nimm(const Schluesselfund& s)
{
    const qsizetype q = s.pos;
    if (s.nr == 0) {
        // The next pass searches from 5 behind the previous pass's A000.
        if (anzahl < MaxDurchgaenge && (anzahl == 0 || q >= anfang[anzahl - 1] + 5)) {
            anfang[anzahl] = q;
            schluessel[anzahl].fill(-1);
            ++anzahl;
        }
    } else if (s.nr <= 20 && m_wartend[s.nr] < anzahl) {
        for (int p = m_wartend[s.nr]; p < anzahl; ++p)
            schluessel[p][s.nr] = q;
        m_wartend[s.nr] = anzahl;
        // Once every key has answered all 62 passes, nothing later can change a pass.
        if (anzahl == MaxDurchgaenge && ++m_fertig == 20)
            return false;
    }
    return true;
}

void ScanArchiv(const Textteile& puffer, ArchivZeilen& AZeile, const std::function<void(const QString&)>& MakeArchiv)
{
    ArchivDurchgaenge d;
    fuerJedenSchluessel(puffer, u"A", [&](const Schluesselfund& s) { return d.nimm(s); });
    ScanArchiv(puffer, d, AZeile, MakeArchiv);
}

void ScanArchiv(const Textteile& puffer, const ArchivDurchgaenge& d, ArchivZeilen& AZeile,
                const std::function<void(const QString&)>& MakeArchiv)
{
    NaechstesZeichen semikolon(puffer, u';');
    ZeilenEnden zeilenEnden(puffer);
    for (int p = 0; p < d.anzahl; ++p) {
        const qsizetype j = d.anfang[p];
        // An answer without its own date is still arriving; the date of an earlier answer would
        // put its lines into another day's file.
        const qsizetype e = semikolon.ab(j + 5);
        if (e < 0)
            return;
        AZeile[0] = puffer.mid(j + 5, e - j - 5);
        if (AZeile[0].isEmpty())
            return;
        // The answer ends where the next one begins. Only its own complete lines go into its
        // file: a line missing or not yet complete is absent, never one from another answer.
        qsizetype grenze = puffer.size();
        if (p + 1 < d.anzahl)
            grenze = d.anfang[p + 1];
        else if (d.anzahl == ArchivDurchgaenge::MaxDurchgaenge)
            if (const qsizetype weiter = puffer.indexOf(u"A000", j + 5); weiter >= 0)
                grenze = weiter;
        // An answer's lines carry the stamp of its A000: a line with another one belongs to
        // another answer (whose A000 was lost) and ends this one.
        if (j >= 18) {
            const QString stempel = puffer.mid(j - 18, 17);
            for (int i = 1; i <= 20; ++i) {
                const qsizetype q = d.schluessel[p][i];
                if (q >= 18 && q < grenze && puffer.mid(q - 18, 17) != stempel)
                    grenze = q;
            }
        }
        for (int i = 1; i <= 20; ++i) {
            AZeile[i].clear();
            // A key within the first 18 characters has lost the start of its line.
            const qsizetype q = d.schluessel[p][i];
            if (q < 18 || q >= grenze)
                continue;
            const qsizetype c = zeilenEnden.ab(q + 5);
            if (c >= 0 && c < grenze)
                AZeile[i] = puffer.mid(q - 18, c - (q - 18));
        }
        const QString& datum = AZeile[0];
        MakeArchiv(u'A' + datum.mid(6, 2) + datum.mid(3, 2) + datum.mid(0, 2));
    }
}

}  // namespace warmex
