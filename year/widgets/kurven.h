#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "year/jahressummen.h"

namespace warmex {

/// One curve: a value per category, none where the file holds nothing.
struct KurvenReihe {
    QString name;
    QList<std::optional<double>> werte;
};

/// One chart of a curve window.
struct KurvenDiagramm {
    QString titel;
    QString xAchse;
    QString yAchse;
    QStringList kategorien;
    QList<KurvenReihe> reihen;
};

// What the four curve buttons of the year archive viewer show.
[[nodiscard]] QList<KurvenDiagramm> kurvenJahr(const JahresAuswertung& jahr);
[[nodiscard]] QList<KurvenDiagramm> kurvenMonat(int monat, const QList<JahresAuswertung>& jahre);
[[nodiscard]] QList<KurvenDiagramm> kurvenSumme(const QList<JahresAuswertung>& jahre);
[[nodiscard]] QList<KurvenDiagramm> kurvenPreis(const QList<JahresAuswertung>& jahre);

/// A window with the charts stacked from top to bottom. Without Qt Charts it stays empty.
class KurvenFenster final : public QWidget {
    Q_OBJECT

public:
    KurvenFenster(const QString& name, const QString& titel, const QList<KurvenDiagramm>& diagramme, QWidget* parent);

    [[nodiscard]] const QList<KurvenDiagramm>& diagramme() const { return m_diagramme; }

private:
    QList<KurvenDiagramm> m_diagramme;
};

}  // namespace warmex
