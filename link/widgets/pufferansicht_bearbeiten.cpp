// PufferAnsicht: typing, deleting and the clipboard.

#include "link/widgets/pufferansicht.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "kern/empfangspuffer.h"

namespace warmex {

// Edits the buffer at the caret. Typed and pasted text passes through tippe, where empty text
// removes the selection; loesche without a selection works out one range itself and replaces it
// with nothing. Both keep the removed text in m_weg before the buffer changes and restart the
// blinking caret.
void PufferAnsicht::tippe(const QString& text)
{
    // Neither end may stay between CR and LF, or half a line end would be replaced.
    m_puffer.setzeAuswahl(ganz(m_puffer.anker()), ganz(m_puffer.position()));
    if (text.isEmpty() && m_puffer.anker() == m_puffer.position())
        return;
    m_weg = auswahlText();
    m_puffer.einfuegen(text);
    blinkeNeu();
}

void PufferAnsicht::loesche(bool vorwaerts, bool wort)
{
    const Textteile t = m_puffer.teile();
    if (m_puffer.anker() != m_puffer.position()) {
        tippe(QString());
        return;
    }
    const qsizetype p = ganz(m_puffer.position());
    qsizetype von = p;
    qsizetype bis = p;
    if (wort) {
        const Stelle s = schritt(vorwaerts ? Schritt::WortRechts : Schritt::WortLinks);
        (vorwaerts ? bis : von) = s.pos;
    } else if (vorwaerts) {
        if (p >= t.size())
            return;
        const qsizetype k = m_index.zeileVon(p);
        // At a line's end Delete takes the whole line end; a display break is no character, so
        // there it takes the character behind it.
        if (p == m_index.inhaltsEnde(t, k) && k + 1 < m_index.zeilen() && m_index.anfang(k + 1) > p)
            bis = m_index.anfang(k + 1);
        else
            bis = p + (p + 1 < t.size() && t[p].isHighSurrogate() && t[p + 1].isLowSurrogate() ? 2 : 1);
    } else {
        if (p == 0)
            return;
        const qsizetype k = m_index.zeileVon(p);
        // Backspace at a line start removes the whole line end: in ab CR LF cd with the caret at
        // 4, the content above ends at 2, so 2 to 4 goes. After a display break that end equals p,
        // and one character goes.
        if (p == m_index.anfang(k) && k > 0 && m_index.inhaltsEnde(t, k - 1) < p)
            von = m_index.inhaltsEnde(t, k - 1);
        else
            von = p - (p >= 2 && t[p - 1].isLowSurrogate() && t[p - 2].isHighSurrogate() ? 2 : 1);
    }
    // A word step at the edge of the text finds nothing to remove.
    if (bis <= von)
        return;
    m_weg = t.mid(von, bis - von);
    m_puffer.ersetzen(von, bis - von, {});
    blinkeNeu();
}

void PufferAnsicht::kopiere()
{
    if (m_puffer.anker() != m_puffer.position())
        QApplication::clipboard()->setText(auswahlText());
}

void PufferAnsicht::schneideAus()
{
    // Copying comes first, as the text is gone after the deletion.
    kopiere();
    loescheAuswahl();
}

void PufferAnsicht::fuegeEin()
{
    const QMimeData* daten = QApplication::clipboard()->mimeData();
    if (daten && daten->hasText())
        tippe(daten->text());
}

void PufferAnsicht::loescheAuswahl()
{
    if (m_puffer.anker() != m_puffer.position())
        tippe(QString());
}

void PufferAnsicht::waehleAlles()
{
    m_puffer.setzeAuswahl(0, m_puffer.teile().size());
    m_hinten = false;
    zeigeCaret();
    viewport()->update();
    caretBewegt();
    auswahlFuerX11();
}

}  // namespace warmex
