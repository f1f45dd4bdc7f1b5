#pragma once

#include <QTableWidget>

namespace warmex {

/// A grid with the few operations the year windows use: Clear, a current cell (Row, Col), its
/// Text, ColWidth in twips and CellAlignment. Row and column counts and the fixed rows and
/// columns are set once; fixed cells look like headers.
class VbGrid final : public QTableWidget {
    Q_OBJECT

public:
    VbGrid(const QString& name, int zeilen, int spalten, int festeZeilen, int festeSpalten, QWidget* parent);

    /// Empties every cell, fixed ones included, and resets its alignment.
    void Clear();
    void setRow(int zeile) { m_zeile = zeile; }
    void setCol(int spalte) { m_spalte = spalte; }
    [[nodiscard]] int Row() const { return m_zeile; }
    [[nodiscard]] int Col() const { return m_spalte; }
    /// Text of the current cell ("" after Clear).
    [[nodiscard]] QString Text() const { return zelle(m_zeile, m_spalte); }
    void setText(const QString& text) { setzeZelle(m_zeile, m_spalte, text); }
    void setColWidth(int spalte, int twips);
    /// 8 = right and bottom; other values align left and centred.
    void setCellAlignment(int wert);

    /// Direct access by row and column.
    [[nodiscard]] QString zelle(int zeile, int spalte) const;
    void setzeZelle(int zeile, int spalte, const QString& text);

private:
    QTableWidgetItem* eintrag(int zeile, int spalte);

    int m_zeile = 0;
    int m_spalte = 0;
    int m_festeZeilen;
    int m_festeSpalten;
};

}  // namespace warmex
