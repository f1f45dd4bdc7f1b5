#include "link/pufferabbild.h"

#include <algorithm>

namespace warmex {

namespace {

bool istZeilenende(QChar c) { return c == u'\r' || c == u'\n'; }

void sammlePaare(QStringView text, qsizetype von, qsizetype bis, std::vector<qsizetype>& ziel)
{
    for (qsizetype i = von; i + 1 < bis; ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            ziel.push_back(i++);
    }
}

/// Removes the entries in [von, bis) and moves those from `bis` on by `verschiebung`; returns
/// where entries for the range go.
std::vector<qsizetype>::iterator schneide(std::vector<qsizetype>& v, qsizetype von, qsizetype bis,
                                          qsizetype verschiebung)
{
    const auto anfang = std::lower_bound(v.begin(), v.end(), von);
    const auto ende = std::lower_bound(anfang, v.end(), bis);
    if (verschiebung != 0) {
        for (auto it = ende; it != v.end(); ++it)
            *it += verschiebung;
    }
    return v.erase(anfang, ende);
}

}  // namespace

void PufferAbbild::neu(QStringView text)
{
    m_paare.clear();
    m_umbrueche.clear();
    m_laenge = text.size();
    sammlePaare(text, 0, text.size(), m_paare);
    brecheUm(text, 0, text.size());
}

QString PufferAbbild::ansichtsText(QStringView text, qsizetype von, qsizetype bis) const
{
    QString aus;
    aus.reserve(bis - von);
    auto umbruch = std::upper_bound(m_umbrueche.begin(), m_umbrueche.end(), von);
    qsizetype lauf = von;
    for (qsizetype i = von; i < bis; ++i) {
        const char16_t c = text[i].unicode();
        const bool umbrechen = umbruch != m_umbrueche.end() && *umbruch == i && i > von;
        if (!umbrechen && c != u'\r' && c != u'\n' && c != 0x2029 && c != 0xFDD0 && c != 0xFDD1)
            continue;
        aus.append(text.mid(lauf, i - lauf));
        lauf = i;
        if (umbrechen) {
            aus.append(u'\n');
            ++umbruch;
            if (c != u'\r' && c != u'\n' && c != 0x2029 && c != 0xFDD0 && c != 0xFDD1)
                continue;
        }
        if (c == u'\r' || c == u'\n') {
            aus.append(u'\n');
            if (c == u'\r' && i + 1 < bis && text[i + 1] == u'\n')
                ++i;
        } else {
            aus.append(QChar::ReplacementCharacter);
        }
        lauf = i + 1;
    }
    aus.append(text.mid(lauf, bis - lauf));
    return aus;
}

qsizetype PufferAbbild::zurAnsicht(qsizetype p) const
{
    // Every pair that ends before p has cost one character, every display break up to p added one.
    const auto paare = std::lower_bound(m_paare.begin(), m_paare.end(), p - 1) - m_paare.begin();
    const auto umbrueche = std::upper_bound(m_umbrueche.begin(), m_umbrueche.end(), p) - m_umbrueche.begin();
    return p - paare + umbrueche;
}

qsizetype PufferAbbild::ansichtsEnde(qsizetype p) const
{
    const bool umbruch = std::binary_search(m_umbrueche.begin(), m_umbrueche.end(), p);
    return zurAnsicht(p) - (umbruch ? 1 : 0);
}

bool PufferAbbild::istUmbruch(qsizetype q) const
{
    const qsizetype p = zumPuffer(q);
    return std::binary_search(m_umbrueche.begin(), m_umbrueche.end(), p) && zurAnsicht(p) == q + 1;
}

bool PufferAbbild::imPaar(qsizetype p) const { return std::binary_search(m_paare.begin(), m_paare.end(), p - 1); }

qsizetype PufferAbbild::zumPuffer(qsizetype q) const
{
    // zurAnsicht grows with p: take the first p shown at q or later.
    qsizetype lo = 0;
    qsizetype hi = m_laenge;
    while (lo < hi) {
        const qsizetype mitte = lo + (hi - lo) / 2;
        if (zurAnsicht(mitte) < q)
            lo = mitte + 1;
        else
            hi = mitte;
    }
    return imPaar(lo) ? lo + 1 : lo;
}

qsizetype PufferAbbild::zumPufferVor(qsizetype q) const
{
    qsizetype lo = 0;
    qsizetype hi = m_laenge;
    while (lo < hi) {
        const qsizetype mitte = lo + (hi - lo + 1) / 2;
        if (zurAnsicht(mitte) <= q)
            lo = mitte;
        else
            hi = mitte - 1;
    }
    return imPaar(lo) ? lo - 1 : lo;
}

void PufferAbbild::brecheUm(QStringView text, qsizetype von, qsizetype bis)
{
    // How far the line already runs at `von`: back to its start or its last display break.
    const auto vorher = std::upper_bound(m_umbrueche.begin(), m_umbrueche.end(), von);
    const qsizetype grenze
        = std::max(vorher == m_umbrueche.begin() ? qsizetype(0) : *std::prev(vorher), von - Zeilenlaenge);
    qsizetype lauf = 0;
    for (qsizetype i = von - 1; i >= grenze && !istZeilenende(text[i]); --i)
        ++lauf;

    std::vector<qsizetype> neue;
    for (qsizetype i = von; i < bis; ++i) {
        if (istZeilenende(text[i])) {
            lauf = 0;
            continue;
        }
        if (lauf >= Zeilenlaenge && i > von) {
            neue.push_back(i);
            lauf = 0;
        }
        ++lauf;
    }
    const auto pos = std::upper_bound(m_umbrueche.begin(), m_umbrueche.end(), von);
    m_umbrueche.insert(pos, neue.begin(), neue.end());
}

PufferAbbild::Aenderung PufferAbbild::aendern(QStringView text, qsizetype von, qsizetype entfernt, qsizetype eingefuegt)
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

    Aenderung r{a, bisNeu, zurAnsicht(a), ansichtsEnde(bisAlt)};

    const qsizetype verschiebung = bisNeu - bisAlt;
    std::vector<qsizetype> neuePaare;
    sammlePaare(text, a, bisNeu, neuePaare);
    const auto pos = schneide(m_paare, a, bisAlt, verschiebung);
    m_paare.insert(pos, neuePaare.begin(), neuePaare.end());
    // The display breaks inside the old range go with it; those at its edges stay.
    schneide(m_umbrueche, a + 1, bisAlt, verschiebung);
    m_laenge = text.size();
    brecheUm(text, a, bisNeu);
    return r;
}

}  // namespace warmex
