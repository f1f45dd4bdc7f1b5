// PufferAnsicht: painting the visible lines.

#include "link/widgets/pufferansicht.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>

#include "kern/empfangspuffer.h"

namespace warmex {

// Paints the lines of the region that needs it and keeps the scroll ranges in step with size and
// font. Each line is laid out anew by baue; selection, caret and drop mark are worked out per line
// from buffer positions. While m_aktuell is false just the background is filled and the line index
// is not consulted.
void PufferAnsicht::paintEvent(QPaintEvent* e)
{
    QPainter maler(viewport());
    maler.fillRect(e->rect(), palette().brush(QPalette::Base));
    maler.setPen(palette().color(QPalette::Text));
    if (!m_aktuell)
        return;
    const Textteile text = m_puffer.teile();
    const qsizetype auswahlVon = ganz(std::min(m_puffer.anker(), m_puffer.position()));
    const qsizetype auswahlBis = ganz(std::max(m_puffer.anker(), m_puffer.position()));
    const qsizetype caret = caretZeile();
    const qsizetype ziel = m_ziel >= 0 ? m_index.zeileVon(m_ziel) : -1;
    QTextCharFormat markiert;
    markiert.setBackground(palette().brush(QPalette::Highlight));
    markiert.setForeground(palette().brush(QPalette::HighlightedText));
    // Only the lines in the region asked for: a key repaints its own line.
    const qsizetype oben = verticalScrollBar()->value();
    const qsizetype erste = oben + std::max(0, (e->rect().top() - Rand) / zeilenHoehe());
    // One line beyond the full ones covers the row cut off at the bottom; the end is exclusive.
    const qsizetype letzte = std::min(
        {m_index.zeilen(), oben + sichtbareZeilen() + 1, oben + (e->rect().bottom() - Rand) / zeilenHoehe() + 1});
    for (qsizetype k = erste; k < letzte; ++k) {
        QTextLayout layout;
        baue(layout, k, k == caret);
        const qsizetype a = m_index.anfang(k);
        const qsizetype inhalt = m_index.inhaltsEnde(text, k);
        const QPointF o = ursprung(k);
        QList<QTextLayout::FormatRange> auswahl;
        // A selection beginning at the content's end still counts: in ab CR LF with 2 to 4
        // selected, no text is marked, but the room for the line end is.
        if (auswahlVon < auswahlBis && auswahlVon <= inhalt && auswahlBis > a) {
            const qsizetype s = std::max(auswahlVon, a);
            const qsizetype e = std::min(auswahlBis, inhalt);
            if (e > s)
                auswahl.append({int(s - a), int(e - s), markiert});
            // A selected line end shows as a little room behind the line.
            if (auswahlBis > inhalt && inhalt < m_index.ende(k)) {
                // Not reached at a display break, where the content's end and the line's end
                // coincide.
                const qreal x = layout.lineAt(0).cursorToX(int(inhalt - a));
                maler.fillRect(QRectF(o.x() + x, o.y(), fontMetrics().horizontalAdvance(u' '), zeilenHoehe()),
                               palette().brush(QPalette::Highlight));
            }
        }
        layout.draw(&maler, o, auswahl);
        if (k == caret && hasFocus() && m_caretAn) {
            const qsizetype p = ganz(m_puffer.position());
            // The preview stands in front of the caret, so its length is added.
            layout.drawCursor(&maler, o, int(std::min(p - a, inhalt - a)) + int(m_vorschau.size()), 1);
        }
        if (k == ziel)
            layout.drawCursor(&maler, o, int(std::min(m_ziel - a, inhalt - a)), 1);
    }
}

void PufferAnsicht::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Page steps and ranges follow from the viewport's size.
    richteBalkenEin();
}

void PufferAnsicht::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    // Line height and character width come from the font, so the ranges are stale after these.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        richteBalkenEin();
        viewport()->update();
    }
}

// The lines are drawn from the scroll values, so a repaint is all that scrolling needs.
void PufferAnsicht::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace warmex
