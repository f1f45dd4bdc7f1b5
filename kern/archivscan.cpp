#include "kern/archivscan.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>

#include "kern/satzzeile.h"
#include "kern/tagesdatei.h"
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
        if (anzahl < MaxDurchgaenge && (anzahl == 0 || q >= wertAnfang(anfang[anzahl - 1]))) {
            anfang[anzahl] = q;
            faellt[anzahl] = -1;
            schluessel[anzahl].fill(-1);
            ++anzahl;
            m_vorige = 0;
        } else if (anzahl == MaxDurchgaenge && weiter < 0 && q >= wertAnfang(anfang[anzahl - 1])) {
            weiter = q;
        }
    } else {
        // The numbers behind the last A000 rise while its answer lasts.
        if (anzahl > 0 && faellt[anzahl - 1] < 0) {
            if (s.nr <= m_vorige)
                faellt[anzahl - 1] = q;
            else
                m_vorige = s.nr;
        }
        if (s.nr > 20 || m_wartend[s.nr] >= anzahl)
            return !fertig();
        for (int p = m_wartend[s.nr]; p < anzahl; ++p)
            schluessel[p][s.nr] = q;
        m_wartend[s.nr] = anzahl;
        if (anzahl == MaxDurchgaenge)
            ++m_fertig;
    }
    // Once every key has answered all 62 passes and the last one has its end, nothing later can
    // change a pass.
    return !fertig();
}

void ArchivDurchgaenge::kuerze(qsizetype bis)
{
    while (anzahl > 0 && anfang[anzahl - 1] >= bis)
        --anzahl;
    for (int p = 0; p < anzahl; ++p) {
        if (faellt[p] >= bis)
            faellt[p] = -1;
    }
    if (weiter >= bis || anzahl < MaxDurchgaenge)
        weiter = -1;
    // A key found answers a run of passes from the first on, at positions that rise with them.
    m_fertig = 0;
    for (int i = 1; i <= 20; ++i) {
        int w = 0;
        while (w < anzahl && schluessel[w][i] >= 0 && schluessel[w][i] < bis)
            ++w;
        for (int p = w; p < anzahl; ++p)
            schluessel[p][i] = -1;
        m_wartend[i] = w;
        if (w == MaxDurchgaenge)
            ++m_fertig;
    }
    // Up to a number that falls, the keys behind the last A000 rose, each the first of its number.
    m_vorige = 0;
    if (anzahl > 0 && faellt[anzahl - 1] < 0) {
        for (int i = 1; i <= 20; ++i) {
            if (schluessel[anzahl - 1][i] >= 0)
                m_vorige = i;
        }
    }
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
    scanArchivAb(puffer, d, 0, AZeile, [&](const QString& datei, qsizetype) { MakeArchiv(datei); });
}

void scanArchivAb(const Textteile& puffer, const ArchivDurchgaenge& d, int ab, ArchivZeilen& AZeile,
                  const std::function<void(const QString& datei, qsizetype reichweite)>& MakeArchiv)
{
    NaechstesZeichen semikolon(puffer, u';');
    ZeilenEnden zeilenEnden(puffer);
    for (int p = ab; p < d.anzahl; ++p) {
        const qsizetype j = d.anfang[p];
        // An answer without its own date is still arriving; the date of an earlier answer would
        // put its lines into another day's file.
        const qsizetype e = semikolon.ab(wertAnfang(j));
        if (e < 0)
            return;
        AZeile[0] = puffer.mid(wertAnfang(j), e - wertAnfang(j));
        if (AZeile[0].isEmpty())
            return;
        // The answer ends where the next one begins. Only its own complete lines go into its
        // file: a line missing or not yet complete is absent, never one from another answer.
        qsizetype grenze = puffer.size();
        if (p + 1 < d.anzahl)
            grenze = d.anfang[p + 1];
        else if (d.anzahl == ArchivDurchgaenge::MaxDurchgaenge && d.weiter >= 0)
            grenze = d.weiter;
        if (d.faellt[p] >= 0)
            grenze = std::min(grenze, d.faellt[p]);
        // The lines' stamps lie within the span of the A000's; a line far from it belongs to
        // another answer and ends this one. (Without a stamp of its own, an A000 whose line lost
        // its beginning compares none.)
        const std::optional<qint64> beginn = stempelSekunden(stempelVor(puffer, j));
        std::array<qsizetype, 21> stempelZeit;
        stempelZeit.fill(-1);
        if (beginn) {
            std::array<int, 20> reihe;
            std::iota(reihe.begin(), reihe.end(), 1);
            std::sort(reihe.begin(), reihe.end(),
                      [&](int a, int b) { return d.schluessel[p][a] < d.schluessel[p][b]; });
            for (int i : reihe) {
                const qsizetype q = d.schluessel[p][i];
                if (satzAnfang(q) < 0 || q >= grenze)
                    continue;
                const std::optional<qint64> t = stempelSekunden(stempelVor(puffer, q));
                if (t && qAbs(*t - *beginn) > AntwortSpanneSekunden) {
                    grenze = q;
                    break;
                }
                stempelZeit[i] = t ? 1 : 0;
            }
        }
        for (int i = 1; i <= 20; ++i) {
            AZeile[i].clear();
            // A key within the first characters has lost the start of its line; a line whose
            // stamp cannot be read is no whole line of this answer.
            const qsizetype q = d.schluessel[p][i];
            if (satzAnfang(q) < 0 || q >= grenze || stempelZeit[i] == 0)
                continue;
            const qsizetype c = zeilenEnden.ab(wertAnfang(q));
            if (c >= 0 && c < grenze)
                AZeile[i] = puffer.mid(satzAnfang(q), c - satzAnfang(q));
        }
        // Everything read lies before the key that ends the answer (or its date's ";"); an
        // answer that ends with the text may still grow.
        const qsizetype reichweite = std::max(e + 1, grenze < puffer.size() ? grenze + 4 : puffer.size() + 1);
        MakeArchiv(tagesdateiStamm(AZeile[0]), reichweite);
    }
}

}  // namespace warmex
