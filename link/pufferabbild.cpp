#include "link/pufferabbild.h"

#include <algorithm>

namespace warmex {

namespace {

void sammlePaare(QStringView text, qsizetype von, qsizetype bis, std::vector<qsizetype>& ziel)
{
    for (qsizetype i = von; i + 1 < bis; ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            ziel.push_back(i++);
    }
}

}  // namespace

QString PufferAbbild::ansichtsText(QStringView stueck)
{
    QString aus;
    aus.reserve(stueck.size());
    qsizetype lauf = 0;
    for (qsizetype i = 0; i < stueck.size(); ++i) {
        const char16_t c = stueck[i].unicode();
        if (c != u'\r' && c != u'\n' && c != 0x2029 && c != 0xFDD0 && c != 0xFDD1)
            continue;
        aus.append(stueck.mid(lauf, i - lauf));
        if (c == u'\r' || c == u'\n') {
            aus.append(u'\n');
            if (c == u'\r' && i + 1 < stueck.size() && stueck[i + 1] == u'\n')
                ++i;
        } else {
            aus.append(QChar::ReplacementCharacter);
        }
        lauf = i + 1;
    }
    aus.append(stueck.mid(lauf));
    return aus;
}

void PufferAbbild::neu(QStringView text)
{
    m_paare.clear();
    sammlePaare(text, 0, text.size(), m_paare);
}

qsizetype PufferAbbild::zurAnsicht(qsizetype p) const
{
    // Every pair that ends before p has cost one character.
    const auto vorher = std::lower_bound(m_paare.begin(), m_paare.end(), p - 1) - m_paare.begin();
    return p - vorher;
}

qsizetype PufferAbbild::zumPuffer(qsizetype q) const
{
    // Pair i stands at document position m_paare[i] - i, which grows with i.
    qsizetype lo = 0;
    qsizetype hi = qsizetype(m_paare.size());
    while (lo < hi) {
        const qsizetype mitte = lo + (hi - lo) / 2;
        if (m_paare[std::size_t(mitte)] - mitte < q)
            lo = mitte + 1;
        else
            hi = mitte;
    }
    return q + lo;
}

PufferAbbild::Aenderung PufferAbbild::aendern(QStringView text, qsizetype von, qsizetype entfernt,
                                              qsizetype eingefuegt)
{
    qsizetype a = von;
    qsizetype bisAlt = von + entfernt;
    qsizetype bisNeu = von + eingefuegt;
    // A CR just before the change may now meet an LF, or have lost it; an LF just after it the
    // same. Characters before `von` and after the change are the same in the old and new text.
    if (a > 0 && text[a - 1] == u'\r')
        --a;
    if (bisNeu < text.size() && text[bisNeu] == u'\n') {
        ++bisAlt;
        ++bisNeu;
    }

    Aenderung r{a, bisNeu, zurAnsicht(a), zurAnsicht(bisAlt)};

    const auto anfang = std::lower_bound(m_paare.begin(), m_paare.end(), a);
    const auto ende = std::lower_bound(anfang, m_paare.end(), bisAlt);
    const qsizetype verschiebung = bisNeu - bisAlt;
    if (verschiebung != 0) {
        for (auto it = ende; it != m_paare.end(); ++it)
            *it += verschiebung;
    }
    std::vector<qsizetype> neuePaare;
    sammlePaare(text, a, bisNeu, neuePaare);
    const auto pos = m_paare.erase(anfang, ende);
    m_paare.insert(pos, neuePaare.begin(), neuePaare.end());
    return r;
}

}  // namespace warmex
