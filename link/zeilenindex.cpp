#include "link/zeilenindex.h"

#include <algorithm>

namespace warmex {

namespace {

/// Walks `text` from the line start `von` and appends the starts of the lines behind it to
/// `ziel`. It stops at the first position behind `aenderungsEnde` where `alterAnfang` names a
/// start the index had before the change: from there on the text and its lines are the old
/// ones. Returns where it stopped (the text's size when it ran to the end); `breiteste` grows
/// with every line it finishes.
template <typename AlterAnfang>
qsizetype durchlaufe(const Textteile& text, qsizetype von, qsizetype aenderungsEnde, AlterAnfang alterAnfang,
                     std::vector<qsizetype>& ziel, qsizetype& breiteste)
{
    const qsizetype n = text.size();
    qsizetype zeilenAnfang = von;
    qsizetype i = von;
    auto neueZeile = [&](qsizetype anfang, qsizetype inhalt) {
        breiteste = std::max(breiteste, inhalt);
        ziel.push_back(anfang);
        zeilenAnfang = anfang;
    };
    while (i < n) {
        if (i > aenderungsEnde && alterAnfang(i)) {
            if (!ziel.empty() && ziel.back() == i)
                ziel.pop_back();  // the old index holds this start already
            return i;
        }
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            const qsizetype inhalt = i - zeilenAnfang;
            i += c == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
            neueZeile(i, inhalt);
            continue;
        }
        if (i - zeilenAnfang == ZeilenIndex::Zeilenlaenge)
            neueZeile(i, i - zeilenAnfang);
        ++i;
    }
    breiteste = std::max(breiteste, n - zeilenAnfang);
    return n;
}

/// The last of `zeilen` lines whose start, as `start` gives it, lies at or before `stelle`; the
/// starts rise, the first is 0.
template <typename Start>
qsizetype letzteZeileBis(qsizetype zeilen, qsizetype stelle, Start start)
{
    qsizetype unten = 0;
    qsizetype oben = zeilen;  // the first line that starts behind `stelle` lies in (unten, oben]
    while (oben - unten > 1) {
        const qsizetype mitte = unten + (oben - unten) / 2;
        if (start(mitte) <= stelle)
            unten = mitte;
        else
            oben = mitte;
    }
    return unten;
}

}  // namespace

ZeilenIndex::ZeilenIndex() { m_zeilen.setze({Zeile{}}); }

void ZeilenIndex::neu(const Textteile& text)
{
    std::vector<qsizetype> anfaenge{0};
    m_ab = 0;
    m_verschiebung = 0;
    m_anzeigeVerschiebung = 0;
    m_laenge = text.size();
    m_breiteste = 0;
    durchlaufe(
        text, 0, text.size(), [](qsizetype) { return false; }, anfaenge, m_breiteste);
    std::vector<Zeile> liste(anfaenge.size());
    for (size_t k = 0; k < anfaenge.size(); ++k)
        liste[k].anfang = anfaenge[k];
    anfaenge = {};
    m_zeilen.setze(std::move(liste));
    m_ab = zeilen();
    zaehleAnzeige(text, 1);
}

void ZeilenIndex::zaehleAnzeige(const Textteile& text, qsizetype von)
{
    // A line takes its characters and one break in the shown text.
    auto hinter = [&](qsizetype k) { return anzeigeAnfang(k) + inhaltsEnde(text, k) - anfang(k) + 1; };
    for (qsizetype k = std::max<qsizetype>(von, 1); k < m_ab; ++k)
        m_zeilen[k].anzeige = hinter(k - 1);
    if (m_ab > 0 && m_ab < zeilen())
        m_anzeigeVerschiebung += hinter(m_ab - 1) - anzeigeAnfang(m_ab);
}

void ZeilenIndex::verlege(qsizetype bis)
{
    bis = std::clamp<qsizetype>(bis, 0, zeilen());
    if (m_ab >= zeilen()) {
        m_verschiebung = 0;  // owed to no start
        m_anzeigeVerschiebung = 0;
    }
    if (m_verschiebung != 0 || m_anzeigeVerschiebung != 0) {
        for (qsizetype k = bis; k < m_ab; ++k) {
            m_zeilen[k].anfang -= m_verschiebung;
            m_zeilen[k].anzeige -= m_anzeigeVerschiebung;
        }
        for (qsizetype k = m_ab; k < bis; ++k) {
            m_zeilen[k].anfang += m_verschiebung;
            m_zeilen[k].anzeige += m_anzeigeVerschiebung;
        }
    }
    m_ab = bis;
}

void ZeilenIndex::aendern(const Textteile& text, qsizetype von, qsizetype entfernt, qsizetype eingefuegt)
{
    const qsizetype verschiebung = eingefuegt - entfernt;
    // The line before the change starts the walk: a CR at its end may meet an LF that came in.
    const qsizetype erste = zeileVon(std::max<qsizetype>(von - 1, 0));
    // The first old start that lies wholly behind the removed characters.
    qsizetype alt = zeileVon(von + entfernt) + 1;
    std::vector<qsizetype> neue;
    const qsizetype ende = durchlaufe(
        text, anfang(erste), von + eingefuegt,
        [&](qsizetype pos) {
            while (alt < zeilen() && anfang(alt) + verschiebung < pos)
                ++alt;
            return alt < zeilen() && anfang(alt) + verschiebung == pos;
        },
        neue, m_breiteste);
    const qsizetype bis = ende < text.size() ? alt : zeilen();

    // The old starts from `bis` on stay, moved by the change; those between are replaced.
    verlege(bis);
    m_verschiebung += verschiebung;
    std::vector<Zeile> neueZeilen(neue.size());
    for (size_t k = 0; k < neue.size(); ++k)
        neueZeilen[k].anfang = neue[k];
    m_zeilen.ersetze(erste + 1, bis - (erste + 1), neueZeilen);
    m_ab = erste + 1 + qsizetype(neue.size());
    m_laenge = text.size();
    // The lines behind `erste` are new or moved; the shown starts before them stay.
    zaehleAnzeige(text, erste + 1);
}

qsizetype ZeilenIndex::inhaltsEnde(const Textteile& text, qsizetype zeile) const
{
    const qsizetype a = anfang(zeile);
    qsizetype e = ende(zeile);
    if (e > a && text[e - 1] == u'\n')
        --e;
    if (e > a && text[e - 1] == u'\r')
        --e;
    return e;
}

qsizetype ZeilenIndex::zeileVon(qsizetype pos) const
{
    return letzteZeileBis(zeilen(), pos, [this](qsizetype k) { return anfang(k); });
}

bool ZeilenIndex::nachUmbruch(const Textteile& text, qsizetype zeile) const
{
    if (zeile <= 0 || zeile >= zeilen())
        return false;
    const qsizetype a = anfang(zeile);
    return a > 0 && text[a - 1] != u'\r' && text[a - 1] != u'\n';
}

qsizetype ZeilenIndex::zeileVonAnzeige(qsizetype anzeige) const
{
    return letzteZeileBis(zeilen(), anzeige, [this](qsizetype k) { return anzeigeAnfang(k); });
}

qsizetype ZeilenIndex::zurAnzeige(const Textteile& text, qsizetype pos) const
{
    pos = std::clamp<qsizetype>(pos, 0, text.size());
    const qsizetype zeile = zeileVon(pos);
    const qsizetype a = anfang(zeile);
    const qsizetype inhalt = inhaltsEnde(text, zeile);
    if (pos > inhalt)  // between the CR and the LF of a pair: behind the break
        return anzeigeAnfang(zeile) + inhalt - a + 1;
    return anzeigeAnfang(zeile) + pos - a;
}

qsizetype ZeilenIndex::zumPuffer(const Textteile& text, qsizetype anzeige) const
{
    const qsizetype k = zeileVonAnzeige(anzeige);
    const qsizetype lauf = anzeigeAnfang(k);
    const qsizetype laenge = inhaltsEnde(text, k) - anfang(k);
    if (anzeige > lauf + laenge)  // behind the end of the last line
        return text.size();
    return anfang(k) + std::max<qsizetype>(anzeige - lauf, 0);
}

QString ZeilenIndex::anzeigeText(const Textteile& text, qsizetype von, qsizetype bis) const
{
    QString aus;
    for (qsizetype k = zeileVonAnzeige(von); k < zeilen(); ++k) {
        const qsizetype lauf = anzeigeAnfang(k);
        if (lauf >= bis)
            break;
        const qsizetype a = anfang(k);
        const qsizetype laenge = inhaltsEnde(text, k) - a;
        const qsizetype s = std::max(von, lauf);
        const qsizetype e = std::min(bis, lauf + laenge);
        if (e > s)
            aus.append(text.mid(a + s - lauf, e - s));
        if (k + 1 < zeilen() && von <= lauf + laenge && lauf + laenge < bis)
            aus.append(u'\n');
    }
    return aus;
}

qsizetype ZeilenIndex::anzeigeLaenge(const Textteile& text) const
{
    const qsizetype letzte = zeilen() - 1;
    return anzeigeAnfang(letzte) + inhaltsEnde(text, letzte) - anfang(letzte);
}

}  // namespace warmex
