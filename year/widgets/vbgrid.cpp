/*
 * Builds a table whose cells come into being on first write. Writes and alignment go through one
 * lookup that creates a missing item and styles it by position, while reading and clearing leave
 * missing items alone. Row and column sizes arrive in twips and pass through tw before Qt sees
 * them.
 */
#include "year/widgets/vbgrid.h"

#include <QHeaderView>

#include "common/widgets/vbcontrols.h"

namespace warmex {

VbGrid::VbGrid(const QString& name, int zeilen, int spalten, int festeZeilen, int festeSpalten, QWidget* parent)
    : QTableWidget(zeilen, spalten, parent), m_festeZeilen(festeZeilen), m_festeSpalten(festeSpalten)
{
    setObjectName(name);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(tw(240));
    horizontalHeader()->setDefaultSectionSize(tw(960));
    // Qt raises narrower columns to the header's minimum section size, so a low minimum keeps
    // small widths as asked.
    horizontalHeader()->setMinimumSectionSize(4);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // A text wider than its cell is cut at the border, without an ellipsis.
    setTextElideMode(Qt::ElideNone);
}

QTableWidgetItem* VbGrid::eintrag(int zeile, int spalte)
{
    QTableWidgetItem* it = item(zeile, spalte);
    if (!it) {
        it = new QTableWidgetItem;
        // With one fixed row and one fixed column, (0, 5) and (5, 0) become unselectable header
        // cells, while (1, 1) stays ordinary.
        if (zeile < m_festeZeilen || spalte < m_festeSpalten) {
            it->setBackground(palette().color(QPalette::Button));
            it->setFlags(Qt::ItemIsEnabled);
        }
        setItem(zeile, spalte, it);
    }
    return it;
}

void VbGrid::Clear()
{
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) {
                // Clear also drops the cell formatting, so a cleared grid starts plain.
                it->setText(QString());
                // An invalid variant restores the default alignment; the item survives, so a fixed
                // cell keeps its colour and flags.
                it->setData(Qt::TextAlignmentRole, QVariant());
            }
}

void VbGrid::setColWidth(int spalte, int twips) { setColumnWidth(spalte, tw(twips)); }

void VbGrid::setCellAlignment(int wert)
{
    const Qt::Alignment ausrichtung
        = wert == 8 ? (Qt::AlignRight | Qt::AlignBottom) : (Qt::AlignLeft | Qt::AlignVCenter);
    eintrag(m_zeile, m_spalte)->setTextAlignment(ausrichtung);
}

QString VbGrid::zelle(int zeile, int spalte) const
{
    // A cell never written and one out of range both read as empty.
    const QTableWidgetItem* it = item(zeile, spalte);
    return it ? it->text() : QString();
}

void VbGrid::setzeZelle(int zeile, int spalte, const QString& text)
{
    if (zeile < 0 || zeile >= rowCount() || spalte < 0 || spalte >= columnCount())
        return;
    eintrag(zeile, spalte)->setText(text);
}

}  // namespace warmex
