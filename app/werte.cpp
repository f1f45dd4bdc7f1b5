#include "app/werte.h"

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

qsizetype naechsterSchluessel(QStringView puffer, QChar familie, qsizetype ab, int& nr)
{
    const char16_t* d = puffer.utf16();
    const qsizetype n = puffer.size();
    const char16_t f = familie.unicode();
    auto istSchluessel = [&](qsizetype p) {
        return p + 4 <= n && istZiffer(QChar(d[p + 2])) && istZiffer(QChar(d[p + 3]));
    };
    auto treffer = [&](qsizetype p) {
        nr = (d[p + 2] - u'0') * 10 + (d[p + 3] - u'0');
        return p;
    };
    qsizetype i = std::max<qsizetype>(ab, 0);
#ifdef WARMEX_SSE2
    // The pair "letter, 0" is rare outside keys: compare each character with the letter and its
    // successor with "0", then check the digits only where both match. Each step reads d[i] to
    // d[i + 8].
    const __m128i buchstabe = _mm_set1_epi16(static_cast<short>(f));
    const __m128i null = _mm_set1_epi16(u'0');
    for (; i + 9 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 1));
        const __m128i beide = _mm_and_si128(_mm_cmpeq_epi16(a, buchstabe), _mm_cmpeq_epi16(b, null));
        // Two mask bits per character; keep the low one.
        for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(beide)) & 0x5555u; m != 0; m &= m - 1) {
            const qsizetype p = i + std::countr_zero(m) / 2;
            if (istSchluessel(p))
                return treffer(p);
        }
    }
#endif
    for (; i + 4 <= n; ++i) {
        if (d[i] == f && d[i + 1] == u'0' && istSchluessel(i))
            return treffer(i);
    }
    return -1;
}

std::array<qsizetype, 21> ersteSchluessel(QStringView puffer, QChar familie)
{
    std::array<qsizetype, 21> pos;
    pos.fill(-1);
    int offen = 20;
    int nr = 0;
    for (qsizetype i = naechsterSchluessel(puffer, familie, 0, nr); i >= 0 && offen > 0;
         i = naechsterSchluessel(puffer, familie, i + 1, nr)) {
        if (nr >= 1 && nr <= 20 && pos[nr] < 0) {
            pos[nr] = i;
            --offen;
        }
    }
    return pos;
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

qsizetype ScanWerte(QStringView puffer, QChar familie, WerteTabelle& tabelle)
{
    const auto pos = ersteSchluessel(puffer, familie);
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
        const qsizetype wert = pos[i] + 5;
        const qsizetype e = semikolon.ab(wert);
        if (e >= 0)
            tabelle[i] = puffer.mid(wert, e - wert).toString();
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
