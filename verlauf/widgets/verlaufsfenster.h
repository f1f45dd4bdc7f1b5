#pragma once

#include <QDate>
#include <QWidget>
#include <vector>

#include "kern/werte.h"
#include "verlauf/verlaufsdaten.h"

class QCheckBox;
class QDateEdit;
class QPushButton;
class QChart;
class QDateTimeAxis;
class QValueAxis;
class QLineSeries;
class QAreaSeries;

namespace warmex {

class VerlaufsAnsicht;

/// The window "Verlauf": the temperatures of a day or of seven days over time, the outputs as
/// on-bands below the curves and the set points from the P answer as dashed lines. Zoom with the
/// wheel or by drawing a box, pan with the middle button or the arrow keys, right click to zoom
/// out. Reads only the days it shows and takes new rows as they are recorded.
class Verlaufsfenster final : public QWidget {
    Q_OBJECT

public:
    Verlaufsfenster(QString ordner, const WerteTabelle& PWert, QDate tag, QWidget* parent = nullptr);

    /// Shows `tag`, or the seven days that end with it.
    void zeige(QDate tag, bool siebenTage);
    /// A row was recorded for `tag` (connected to Verlaufsschreiber::zeileGeschrieben).
    void neueZeile(QDate tag, const QByteArray& zeile);

    /// The chart as a picture, and the rows shown as CSV in °C; false when the file failed.
    bool speicherePng(const QString& pfad);
    bool speichereCsv(const QString& pfad) const;

    [[nodiscard]] const std::vector<Verlaufspunkt>& punkte() const { return m_punkte; }
    [[nodiscard]] QChart* diagramm() const { return m_chart; }

private:
    void baueReihen();
    void zeichne(qint64 von, qint64 bis);
    [[nodiscard]] QDate ersterTag() const;

    QString m_ordner;
    const WerteTabelle& m_pwert;
    std::vector<Verlaufspunkt> m_punkte;
    QDate m_tag;
    bool m_siebenTage = false;
    bool m_zeichnet = false;

    QDateEdit* m_tagWahl = nullptr;
    QCheckBox* m_siebenWahl = nullptr;
    QPushButton* m_png = nullptr;
    QPushButton* m_csv = nullptr;
    VerlaufsAnsicht* m_ansicht = nullptr;
    QChart* m_chart = nullptr;
    QDateTimeAxis* m_zeitAchse = nullptr;
    QValueAxis* m_gradAchse = nullptr;
    QValueAxis* m_bandAchse = nullptr;
    std::array<QLineSeries*, 4> m_kurven{};
    std::array<QLineSeries*, 3> m_soll{};
    std::array<QAreaSeries*, 3> m_baender{};
};

}  // namespace warmex
