// PufferAnsicht: where the lines, the caret and the scroll bars stand.

#include "link/widgets/pufferansicht.h"

#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <climits>

#include "kern/empfangspuffer.h"

namespace warmex {

// Maps buffer positions to places in the viewport and back. baue lays out one line at a time with
// QTextLayout, ursprung says where it starts, and the caret rectangle and the hit test are built
// from these two. The vertical scroll bar counts lines, the horizontal one pixels, and the line
// height is at least 1 since it is divided by.
int PufferAnsicht::zeilenHoehe() const { return std::max(1, fontMetrics().lineSpacing()); }

int PufferAnsicht::sichtbareZeilen() const { return std::max(1, (viewport()->height() - Rand) / zeilenHoehe()); }

QPointF PufferAnsicht::ursprung(qsizetype zeile) const
{
    return QPointF(Rand - horizontalScrollBar()->value(),
                   Rand + double(zeile - verticalScrollBar()->value()) * zeilenHoehe());
}

void PufferAnsicht::baue(QTextLayout& layout, qsizetype zeile, bool vorschau) const
{
    const Textteile text = m_puffer.teile();
    const qsizetype a = m_index.anfang(zeile);
    QString s = text.mid(a, m_index.inhaltsEnde(text, zeile) - a);
    // Characters a layout would take for breaks of its own are shown as replacement marks.
    for (QChar& c : s) {
        // One character replaces one, so columns in the layout still match offsets in the buffer.
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
            c = QChar::ReplacementCharacter;
    }
    layout.setText(s);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(80);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    if (vorschau && !m_vorschau.isEmpty())
        layout.setPreeditArea(int(ganz(m_puffer.position()) - a), m_vorschau);
    layout.beginLayout();
    QTextLine zeile1 = layout.createLine();
    // So wide that ordinary lines are not cut; callers read lineAt(0) alone.
    if (zeile1.isValid())
        zeile1.setLineWidth(1e6);
    layout.endLayout();
}

void PufferAnsicht::richteBalkenEin()
{
    QScrollBar* v = verticalScrollBar();
    const int sichtbar = sichtbareZeilen();
    v->setPageStep(sichtbar);
    // 1000 lines with 40 visible give a range of 0 to 960.
    v->setRange(0, int(std::clamp<qsizetype>(m_index.zeilen() - sichtbar, 0, INT_MAX)));
    QScrollBar* h = horizontalScrollBar();
    const int zeichen = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('x')));
    // An estimate from the count of the widest line times the width of an x, so no line has to be
    // laid out.
    const qsizetype breite = m_index.breiteste() * zeichen + 2 * Rand + 1;
    h->setSingleStep(zeichen);
    h->setPageStep(viewport()->width());
    h->setRange(0, int(std::clamp<qsizetype>(breite - viewport()->width(), 0, INT_MAX)));
}

qsizetype PufferAnsicht::ganz(qsizetype pos) const
{
    const Textteile t = m_puffer.teile();
    pos = std::clamp<qsizetype>(pos, 0, t.size());
    // Between CR and LF is no valid place: in a CR LF b, 2 becomes 3.
    return pos > 0 && pos < t.size() && t[pos - 1] == u'\r' && t[pos] == u'\n' ? pos + 1 : pos;
}

qsizetype PufferAnsicht::caretZeile() const
{
    const qsizetype p = ganz(m_puffer.position());
    const qsizetype k = m_index.zeileVon(p);
    // The flag has effect just at the start of a line made by a display break; elsewhere a set
    // flag is ignored.
    if (m_hinten && k > 0 && m_index.anfang(k) == p && m_index.nachUmbruch(m_puffer.teile(), k))
        return k - 1;
    return k;
}

QRect PufferAnsicht::zeichenRechteck(qsizetype pos) const
{
    pos = ganz(pos);
    const qsizetype k = m_index.zeileVon(pos);
    QTextLayout layout;
    baue(layout, k);
    const QPointF o = ursprung(k);
    const qreal x = layout.lineAt(0).cursorToX(int(pos - m_index.anfang(k)));
    return QRect(int(o.x() + x), int(o.y()), 1, zeilenHoehe());
}

PufferAnsicht::Stelle PufferAnsicht::stelleBei(QPoint punkt) const
{
    const qsizetype k = std::clamp<qsizetype>(verticalScrollBar()->value() + (punkt.y() - Rand) / zeilenHoehe(), 0,
                                              m_index.zeilen() - 1);
    QTextLayout layout;
    baue(layout, k);
    const QPointF o = ursprung(k);
    const int spalte = layout.lineAt(0).xToCursor(punkt.x() - o.x());
    const qsizetype pos = m_index.anfang(k) + spalte;
    // A click behind the last character of a line broken for display gives the next line's start;
    // the flag keeps the caret in the clicked line.
    const bool hinten = k + 1 < m_index.zeilen() && pos == m_index.anfang(k + 1);
    return {pos, hinten};
}

qsizetype PufferAnsicht::positionBei(QPoint punkt) const { return stelleBei(punkt).pos; }

void PufferAnsicht::zeigeCaret()
{
    const qsizetype k = caretZeile();
    QScrollBar* v = verticalScrollBar();
    if (k < v->value())
        v->setValue(int(k));
    else if (k >= v->value() + sichtbareZeilen())
        v->setValue(int(k - sichtbareZeilen() + 1));
    QTextLayout layout;
    baue(layout, k, true);
    const qsizetype p = ganz(m_puffer.position());
    // The preview's length is added so that the end of composed text comes into view.
    const int x = int(layout.lineAt(0).cursorToX(int(std::min(p - m_index.anfang(k), qsizetype(layout.text().size())))
                                                 + m_vorschau.size()));
    QScrollBar* h = horizontalScrollBar();
    const int breite = viewport()->width() - 2 * Rand;
    // Jumps leave room around the caret: with 400 wide and x at 1000, going right scrolls to 700,
    // going left to 900.
    if (x < h->value())
        h->setValue(std::max(0, x - breite / 4));
    else if (x > h->value() + breite)
        h->setValue(x - breite * 3 / 4);
}

}  // namespace warmex
