#include "app/werte.h"

#include <algorithm>
#include <numeric>

namespace warmex {

namespace {
bool istZiffer(QChar c) { return c >= u'0' && c <= u'9'; }
}  // namespace

std::array<qsizetype, 21> ersteSchluessel(QStringView puffer, QChar familie)
{
    std::array<qsizetype, 21> pos;
    pos.fill(-1);
    int offen = 20;
    const qsizetype n = puffer.size();
    qsizetype i = 0;
    while (offen > 0) {
        i = puffer.indexOf(familie, i);
        if (i < 0 || i + 4 > n)
            break;
        if (puffer[i + 1] == u'0' && istZiffer(puffer[i + 2]) && istZiffer(puffer[i + 3])) {
            const int nr = (puffer[i + 2].unicode() - u'0') * 10 + (puffer[i + 3].unicode() - u'0');
            if (nr >= 1 && nr <= 20 && pos[nr] < 0) {
                pos[nr] = i;
                --offen;
            }
        }
        ++i;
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
