// PufferAnsicht: caret and selection.

#include "link/widgets/pufferansicht.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTextLayout>
#include <algorithm>

#include "kern/empfangspuffer.h"

namespace warmex {

// Moves the caret and the selection. bewege turns a step into a place through schritt, which
// changes nothing itself, and setzeCaret stores the place, scrolls to it and repaints. A place is
// a position plus the flag hinten, since at a display break one position stands both at the end of
// one line and at the start of the next. Afterwards caretBewegt informs accessibility tools and
// may start the timer that draws the gaps near.
void PufferAnsicht::setzeCaret(Stelle s, bool auswaehlen)
{
    const qsizetype anker = auswaehlen ? m_puffer.anker() : s.pos;
    m_puffer.setzeAuswahl(anker, s.pos);
    m_hinten = s.hinten;
    blinkeNeu();
    zeigeCaret();
    viewport()->update();
    caretBewegt();
}

void PufferAnsicht::caretBewegt()
{
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent ereignis(this, int(zurAnzeige(m_puffer.position())));
        QAccessible::updateAccessibility(&ereignis);
    }
    // A short distance is left to the next key; the timer starts once a gap is at least a
    // sixteenth of a step away.
    if (lueckenFern(Lueckenschritt / 16) && isVisible())
        m_lueckenTakt.start();
}

bool PufferAnsicht::lueckenFern(qsizetype ab) const
{
    // Replacing a selection begins at its lower end, so the gaps are wanted there. Distances in
    // the index are multiplied by Zeilenanteil to be compared with those in the buffer.
    const qsizetype stelle = std::min(m_puffer.anker(), m_puffer.position());
    return m_puffer.lueckenAbstand() >= ab || m_index.lueckenAbstand(stelle) * Zeilenanteil >= ab;
}

void PufferAnsicht::rueckeLuecke()
{
    // The first key typed at a new place in a large buffer would move half of it, and half of
    // the line index, at once; moved a step at a time between other events, both gaps are there
    // before the key.
    if (isVisible()) {
        m_puffer.rueckeLueckeVor(Lueckenschritt);
        m_index.rueckeLueckeVor(std::min(m_puffer.anker(), m_puffer.position()), Lueckenschritt / Zeilenanteil);
    }
    // Once started, the timer runs until both distances are zero, not merely below the starting
    // threshold; a hidden box stops it at once.
    if (!isVisible() || !lueckenFern(1))
        m_lueckenTakt.stop();
}

void PufferAnsicht::auswahlFuerX11()
{
    QClipboard* ablage = QApplication::clipboard();
    if (ablage->supportsSelection() && m_puffer.anker() != m_puffer.position())
        ablage->setText(auswahlText(), QClipboard::Selection);
}

PufferAnsicht::Stelle PufferAnsicht::schritt(Schritt s) const
{
    const Textteile t = m_puffer.teile();
    const qsizetype n = t.size();
    const qsizetype p = ganz(m_puffer.position());
    const qsizetype k = caretZeile();
    const qsizetype a = m_index.anfang(k);
    const qsizetype inhalt = m_index.inhaltsEnde(t, k);
    const bool umbruchDanach = k + 1 < m_index.zeilen() && m_index.nachUmbruch(t, k + 1);
    switch (s) {
    case Schritt::Links:
        if (p > a) {
            const bool paar = p - 2 >= a && t[p - 1].isLowSurrogate() && t[p - 2].isHighSurrogate();
            return {p - (paar ? 2 : 1), false};
        }
        if (k == 0)
            return {0, false};
        // At a display break the end of the line above is the same position: with a break at 80,
        // Left goes from 80 on the lower line to 80 on the upper one, and the next Left to 79.
        return {m_index.inhaltsEnde(t, k - 1), m_index.nachUmbruch(t, k)};
    case Schritt::Rechts:
        if (p < inhalt) {
            const bool paar = p + 1 < inhalt && t[p].isHighSurrogate() && t[p + 1].isLowSurrogate();
            const qsizetype neu = p + (paar ? 2 : 1);
            return {neu, neu == inhalt && umbruchDanach};
        }
        if (k + 1 >= m_index.zeilen())
            return {n, false};
        return {m_index.anfang(k + 1), false};
    case Schritt::WortLinks: {
        qsizetype i = p;
        // Gaps first, then the word: in foo bar, with the space no word character, 7 leads to 4
        // and 4 to 0. To the right the word comes first, so 0 leads to 4.
        while (i > 0 && !istWortzeichen(t[i - 1]))
            --i;
        while (i > 0 && istWortzeichen(t[i - 1]))
            --i;
        return {ganz(i), false};
    }
    case Schritt::WortRechts: {
        qsizetype i = p;
        while (i < n && istWortzeichen(t[i]))
            ++i;
        while (i < n && !istWortzeichen(t[i]))
            ++i;
        return {ganz(i), false};
    }
    case Schritt::ZeilenAnfang:
        return {a, false};
    case Schritt::ZeilenEnde:
        return {inhalt, umbruchDanach};
    case Schritt::Anfang:
        return {0, false};
    case Schritt::Ende:
        return {n, false};
    case Schritt::Hoch:
    case Schritt::Runter:
    case Schritt::SeiteHoch:
    case Schritt::SeiteRunter: {
        const qsizetype weite = s == Schritt::Hoch || s == Schritt::Runter ? 1 : sichtbareZeilen();
        const qsizetype ziel = s == Schritt::Hoch || s == Schritt::SeiteHoch ? k - weite : k + weite;
        if (ziel < 0)
            return {0, false};
        if (ziel >= m_index.zeilen())
            return {n, false};
        QTextLayout hier;
        baue(hier, k);
        const qreal x = m_zielX >= 0 ? m_zielX : hier.lineAt(0).cursorToX(int(std::min(p, inhalt) - a));
        QTextLayout dort;
        baue(dort, ziel);
        const qsizetype pos = m_index.anfang(ziel) + dort.lineAt(0).xToCursor(x);
        return {pos, ziel + 1 < m_index.zeilen() && pos == m_index.anfang(ziel + 1)};
    }
    }
    return {p, false};
}

void PufferAnsicht::bewege(Schritt s, bool auswaehlen)
{
    const bool senkrecht
        = s == Schritt::Hoch || s == Schritt::Runter || s == Schritt::SeiteHoch || s == Schritt::SeiteRunter;
    qreal zielX = -1;
    if (senkrecht) {
        // The wanted x is taken at the first vertical step and kept, so passing a short line does
        // not lose the column.
        if (m_zielX < 0) {
            QTextLayout hier;
            const qsizetype k = caretZeile();
            baue(hier, k);
            const qsizetype p = ganz(m_puffer.position());
            m_zielX = hier.lineAt(0).cursorToX(
                int(std::min(p, m_index.inhaltsEnde(m_puffer.teile(), k)) - m_index.anfang(k)));
        }
        zielX = m_zielX;
    }
    const qsizetype anker = m_puffer.anker();
    const qsizetype position = m_puffer.position();
    Stelle ziel;
    // Left and Right first collapse a selection: with 3 to 7 selected they go to 3 or 7 without a
    // further step.
    if (!auswaehlen && anker != position && (s == Schritt::Links || s == Schritt::Rechts))
        ziel = {s == Schritt::Links ? std::min(anker, position) : std::max(anker, position), false};
    else
        ziel = schritt(s);
    setzeCaret(ziel, auswaehlen);
    // A step that is not vertical stores -1, so the next vertical one measures anew.
    m_zielX = zielX;
    if (auswaehlen)
        auswahlFuerX11();
}

}  // namespace warmex
