#include "kern/werte.h"

#include "kern/satzzeile.h"

#include <algorithm>
#include <bit>
#include <numeric>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define WARMEX_SSE2 1
#endif

namespace warmex {

namespace {
bool istZiffer(QChar c) { return c >= u'0' && c <= u'9'; }
}  // namespace

qsizetype sammleSchluessel(QStringView puffer, QStringView familien, qsizetype ab, std::span<Schluesselfund> funde)
{
    Q_ASSERT(familien.size() >= 1 && familien.size() <= 3);
    const char16_t* d = puffer.utf16();
    const qsizetype n = puffer.size();
    // Unused places repeat the first letter.
    const char16_t f[3] = {familien[0].unicode(), familien[familien.size() > 1 ? 1 : 0].unicode(),
                           familien[familien.size() - 1].unicode()};
    const qsizetype platz = qsizetype(funde.size());
    qsizetype anzahl = 0;
    // A candidate has the letter and "0"; keep it when two digits follow.
    auto pruefe = [&](qsizetype p) {
        if (p + 4 <= n && istZiffer(QChar(d[p + 2])) && istZiffer(QChar(d[p + 3])))
            funde[anzahl++] = {p, d[p], (d[p + 2] - u'0') * 10 + (d[p + 3] - u'0')};
    };
    qsizetype i = std::max<qsizetype>(ab, 0);
#ifdef WARMEX_SSE2
    // The pair "letter, 0" is rare outside keys: compare every character with the letter and its
    // successor with "0", sixteen at a time, and look closer only where both match. A step reads
    // d[i] to d[i + 16].
    const __m128i f0 = _mm_set1_epi16(static_cast<short>(f[0]));
    const __m128i f1 = _mm_set1_epi16(static_cast<short>(f[1]));
    const __m128i f2 = _mm_set1_epi16(static_cast<short>(f[2]));
    const __m128i null = _mm_set1_epi16(u'0');
    auto paare = [&](qsizetype k) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k + 1));
        const __m128i buchstabe
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, f0), _mm_cmpeq_epi16(a, f1)), _mm_cmpeq_epi16(a, f2));
        return _mm_and_si128(buchstabe, _mm_cmpeq_epi16(b, null));
    };
    while (anzahl < platz && i + 17 <= n) {
        const __m128i vorn = paare(i);
        const __m128i hinten = paare(i + 8);
        if (_mm_movemask_epi8(_mm_or_si128(vorn, hinten)) != 0) {
            // Two mask bits per character; keep the low one. Stop at a full list, so that the
            // next call starts behind the last key handed out.
            const unsigned m = (static_cast<unsigned>(_mm_movemask_epi8(vorn)) & 0x5555u)
                               | (static_cast<unsigned>(_mm_movemask_epi8(hinten)) & 0x5555u) << 16;
            for (unsigned rest = m; rest != 0 && anzahl < platz; rest &= rest - 1)
                pruefe(i + std::countr_zero(rest) / 2);
            if (anzahl == platz)
                return anzahl;
        }
        i += 16;
    }
#endif
    for (; i + 4 <= n && anzahl < platz; ++i) {
        if ((d[i] == f[0] || d[i] == f[1] || d[i] == f[2]) && d[i + 1] == u'0')
            pruefe(i);
    }
    return anzahl;
}

std::array<qsizetype, 21> ersteSchluessel(const Textteile& puffer, QChar familie)
{
    ErsteSchluessel erste;
    fuerJedenSchluessel(puffer, QStringView(&familie, 1), [&](const Schluesselfund& s) { return erste.nimm(s); });
    return erste.pos;
}

qsizetype NaechstesZeichen::ab(qsizetype ab)
{
    // The previous answer still holds when it lies at or after the new start: nothing between
    // the previous start and that answer matched.
    if (m_gefragt >= 0 && ab >= m_gefragt && (m_fund < 0 || m_fund >= ab))
        return m_fund;
    m_gefragt = ab;
    m_fund = ab > m_puffer.size() ? -1 : m_puffer.indexOf(m_zeichen, ab);
    return m_fund;
}

qsizetype ScanWerte(const Textteile& puffer, QChar familie, WerteTabelle& tabelle)
{
    return ScanWerte(puffer, ersteSchluessel(puffer, familie), tabelle);
}

qsizetype ScanWerte(const Textteile& puffer, const std::array<qsizetype, 21>& pos, WerteTabelle& tabelle)
{
    if (pos[1] < 0)
        return -1;

    // Visit the keys in buffer order so that the ";" searches run forward only.
    std::array<int, 20> reihe;
    std::iota(reihe.begin(), reihe.end(), 1);
    std::sort(reihe.begin(), reihe.end(), [&](int a, int b) { return pos[a] < pos[b]; });

    NaechstesZeichen semikolon(puffer, u';');
    for (int i : reihe) {
        if (pos[i] < 0)
            continue;
        const qsizetype wert = wertAnfang(pos[i]);
        const qsizetype e = semikolon.ab(wert);
        if (e >= 0)
            tabelle[i] = puffer.mid(wert, e - wert);
    }
    return pos[1];
}

QString Zeitnormierung(const QString& text)
{
    QString s = text;
    if (text.indexOf(u':') == 1)
        s = u'0' + text;
    if (s.indexOf(u':', 3) == 4)
        s = s.left(3) + u'0' + s.mid(3);
    return s;
}

}  // namespace warmex
