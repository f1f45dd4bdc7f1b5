/*
 * Draws the recorded temperatures, outputs and set points over time and exports them as PNG or
 * CSV. zeige reads the chosen days into m_punkte and hands their limits to zeichne, which fills
 * the series that baueReihen made once. Panning or zooming in the view moves the time axis, whose
 * rangeChanged signal calls zeichne for the new limits without reading the files again. neueZeile
 * appends to m_punkte and redraws the section on view. m_zeichnet keeps zeichne from triggering
 * itself when it sets the time axis.
 */
#include "verlauf/widgets/verlaufsfenster.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "common/dateien.h"
#include "common/widgets/vbcontrols.h"
#include "kern/skalen.h"

namespace warmex {

/// The chart view: the wheel zooms around the pointer, the middle button pans.
class VerlaufsAnsicht final : public QChartView {
public:
    explicit VerlaufsAnsicht(QChart* chart, QWidget* parent) : QChartView(chart, parent)
    {
        // A horizontal rubber band zooms in time alone; the temperature range is worked out by
        // zeichne.
        setRubberBand(QChartView::HorizontalRubberBand);
        setRenderHint(QPainter::Antialiasing);
    }

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        // 1.25 and 0.8 are inverses, so one step in and one step out lead back to the same range.
        const double faktor = e->angleDelta().y() > 0 ? 1.25 : 0.8;
        const QRectF flaeche = chart()->plotArea();
        const double mitte = e->position().x() - flaeche.center().x();
        // QChart::zoom works around the centre of the plot. With the pointer 100 pixels right of
        // it, scrolling by 100 brings the time under the pointer to the centre, and scrolling back
        // by 100 after the zoom returns that time to the pointer.
        chart()->scroll(mitte, 0);
        chart()->zoom(faktor);
        chart()->scroll(-mitte, 0);
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::MiddleButton) {
            m_zuletzt = e->position();
            e->accept();
            return;
        }
        // The base class needs the other buttons for the rubber band and for zooming out with the
        // right button.
        QChartView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::MiddleButton) {
            // Old minus new position: dragging 10 pixels to the right scrolls by -10, so the
            // curves follow the pointer. m_zuletzt then moves on, because the next event must
            // scroll just the distance since this one.
            chart()->scroll(m_zuletzt.x() - e->position().x(), 0);
            m_zuletzt = e->position();
            e->accept();
            return;
        }
        QChartView::mouseMoveEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // The step is in pixels, so the time it covers shrinks as the view is zoomed in.
        const qreal schritt = chart()->plotArea().width() / 10;
        if (e->key() == Qt::Key_Left)
            chart()->scroll(-schritt, 0);
        else if (e->key() == Qt::Key_Right)
            chart()->scroll(schritt, 0);
        else
            QChartView::keyPressEvent(e);
    }

private:
    QPointF m_zuletzt;
};

namespace {

// zeichne casts the array index to Kurve, so names and colours must keep the order of that type;
// the same holds for the two arrays of the outputs and Ausgang.
constexpr std::array<const char*, 4> KurvenNamen = {"Raum", "Aussen", "Warmwasser", "Vorlauf"};
constexpr std::array<const char*, 4> KurvenFarben = {"#d62728", "#1f77b4", "#ff7f0e", "#2ca02c"};
constexpr std::array<const char*, 3> AusgangNamen = {"Brenner", "Wasserpumpe", "Heizpumpe"};
constexpr std::array<const char*, 3> AusgangFarben = {"#e04040", "#ffa040", "#40a040"};
// Set points: P003 hot water, P010 and P011 room by day and by night.
constexpr std::array<int, 3> SollIndex = {3, 10, 11};
constexpr std::array<const char*, 3> SollNamen = {"Soll Wasser", "Soll Raum Tag", "Soll Raum Nacht"};
// Index into KurvenFarben: the hot water set point takes the colour of Warmwasser (2), both room
// set points that of Raum (0).
constexpr std::array<int, 3> SollKurve = {2, 0, 0};
// The on-bands take the lowest quarter of the plot, one lane per output.
constexpr double BandHoehe = 12;

/// The set point P`nr` in °C, in the scale the controller sends it.
std::optional<double> sollwert(const WerteTabelle& PWert, int nr)
{
    // Empty or non-numeric text yields no value, so zeichne clears that line instead of drawing it
    // at 0.
    bool ok = false;
    const double w = PWert[nr].trimmed().toDouble(&ok);
    return ok ? inGrad(u'P', nr, w) : std::nullopt;
}

}  // namespace

// PWert is kept by reference and read again at each redraw, so the table must outlive the window,
// and a changed set point appears with the next redraw. baueReihen has to run before the
// connections because it creates m_zeitAchse, and zeige comes last because it fills the series.
Verlaufsfenster::Verlaufsfenster(QString ordner, const WerteTabelle& PWert, QDate tag, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ordner(std::move(ordner)), m_pwert(PWert)
{
    setObjectName(QStringLiteral("Verlauf"));
    setWindowTitle(QStringLiteral("Verlauf"));
    setWindowIcon(warmexIcon());
    resize(960, 600);

    m_tagWahl = new QDateEdit(tag, this);
    m_tagWahl->setObjectName(QStringLiteral("Tag"));
    m_tagWahl->setCalendarPopup(true);
    m_tagWahl->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_siebenWahl = new QCheckBox(QStringLiteral("7 Tage"), this);
    m_siebenWahl->setObjectName(QStringLiteral("SiebenTage"));
    m_png = new QPushButton(QStringLiteral("Als PNG speichern"), this);
    m_png->setObjectName(QStringLiteral("AlsPng"));
    m_csv = new QPushButton(QStringLiteral("Als CSV speichern"), this);
    m_csv->setObjectName(QStringLiteral("AlsCsv"));
    auto* tagText = new QLabel(QStringLiteral("Tag:"), this);
    tagText->setTextFormat(Qt::PlainText);

    // No parent is given because the chart view takes ownership of the chart.
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->legend()->setFont(sansFont(8.25));
    m_ansicht = new VerlaufsAnsicht(m_chart, this);
    m_ansicht->setObjectName(QStringLiteral("Diagramm"));
    baueReihen();

    auto* leiste = new QHBoxLayout;
    leiste->addWidget(tagText);
    leiste->addWidget(m_tagWahl);
    leiste->addWidget(m_siebenWahl);
    leiste->addStretch();
    leiste->addWidget(m_png);
    leiste->addWidget(m_csv);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(leiste);
    layout->addWidget(m_ansicht, 1);

    connect(m_tagWahl, &QDateEdit::dateChanged, this, [this](QDate d) { zeige(d, m_siebenWahl->isChecked()); });
    connect(m_siebenWahl, &QCheckBox::toggled, this, [this](bool an) { zeige(m_tagWahl->date(), an); });
    // Without the m_zeichnet check, the setRange at the end of zeichne would come back here and
    // start another drawing.
    connect(m_zeitAchse, &QDateTimeAxis::rangeChanged, this, [this](const QDateTime& von, const QDateTime& bis) {
        if (!m_zeichnet)
            zeichne(von.toMSecsSinceEpoch(), bis.toMSecsSinceEpoch());
    });
    connect(m_png, &QPushButton::clicked, this, [this] {
        const QString pfad = QFileDialog::getSaveFileName(this, QStringLiteral("Als PNG speichern"),
                                                          QStringLiteral("Verlauf.png"), QStringLiteral("PNG (*.png)"));
        if (!pfad.isEmpty())
            speicherePng(pfad);
    });
    connect(m_csv, &QPushButton::clicked, this, [this] {
        const QString pfad = QFileDialog::getSaveFileName(this, QStringLiteral("Als CSV speichern"),
                                                          QStringLiteral("Verlauf.csv"), QStringLiteral("CSV (*.csv)"));
        if (!pfad.isEmpty())
            speichereCsv(pfad);
    });
    zeige(tag, false);
}

// Creates axes and series once; zeichne later swaps just their points. A series and its axes must
// be in the chart before attachAxis. The bands have their own hidden 0 to 100 axis, so their
// height does not depend on the temperatures shown.
void Verlaufsfenster::baueReihen()
{
    m_zeitAchse = new QDateTimeAxis(m_chart);
    m_gradAchse = new QValueAxis(m_chart);
    m_gradAchse->setTitleText(QStringLiteral("°C"));
    m_bandAchse = new QValueAxis(m_chart);
    m_bandAchse->setRange(0, 100);
    m_bandAchse->setVisible(false);
    m_chart->addAxis(m_zeitAchse, Qt::AlignBottom);
    m_chart->addAxis(m_gradAchse, Qt::AlignLeft);
    m_chart->addAxis(m_bandAchse, Qt::AlignRight);

    for (int a = 0; a < 3; ++a) {
        // QAreaSeries does not own its two edge lines, so the chart is made their parent.
        auto* band = new QAreaSeries(new QLineSeries(m_chart), new QLineSeries(m_chart));
        band->setName(QString::fromLatin1(AusgangNamen[a]));
        QColor farbe(QString::fromLatin1(AusgangFarben[a]));
        farbe.setAlpha(110);
        band->setBrush(farbe);
        band->setPen(Qt::NoPen);
        m_chart->addSeries(band);
        band->attachAxis(m_zeitAchse);
        band->attachAxis(m_bandAchse);
        m_baender[a] = band;
    }
    for (int i = 0; i < 4; ++i) {
        auto* kurve = new QLineSeries(m_chart);
        kurve->setName(QString::fromLatin1(KurvenNamen[i]));
        kurve->setPen(QPen(QColor(QString::fromLatin1(KurvenFarben[i])), 1.5));
        m_chart->addSeries(kurve);
        kurve->attachAxis(m_zeitAchse);
        kurve->attachAxis(m_gradAchse);
        m_kurven[i] = kurve;
    }
    for (int s = 0; s < 3; ++s) {
        auto* soll = new QLineSeries(m_chart);
        soll->setName(QString::fromLatin1(SollNamen[s]));
        QPen stift(QColor(QString::fromLatin1(KurvenFarben[SollKurve[s]])), 1, s == 2 ? Qt::DotLine : Qt::DashLine);
        soll->setPen(stift);
        m_chart->addSeries(soll);
        soll->attachAxis(m_zeitAchse);
        soll->attachAxis(m_gradAchse);
        m_soll[s] = soll;
    }
}

// The shown day counts as one of the seven: for the 10th, minus 6 gives the 4th, and the 4th to
// the 10th are seven days.
QDate Verlaufsfenster::ersterTag() const { return m_siebenTage ? m_tag.addDays(-6) : m_tag; }

void Verlaufsfenster::zeige(QDate tag, bool siebenTage)
{
    // Both members are set first, since ersterTag reads them below.
    m_tag = tag;
    m_siebenTage = siebenTage;
    m_punkte = leseVerlauf(m_ordner, ersterTag(), siebenTage ? 7 : 1);
    const qint64 von = QDateTime(ersterTag(), QTime(0, 0)).toMSecsSinceEpoch();
    // Midnight of the next day instead of 24 hours added, so that a day on which the clocks change
    // gets its 23 or 25 hours.
    const qint64 bis = QDateTime(m_tag.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    m_chart->setTitle(siebenTage ? QStringLiteral("%1 bis %2")
                                       .arg(ersterTag().toString(QStringLiteral("dd.MM.yyyy")),
                                            m_tag.toString(QStringLiteral("dd.MM.yyyy")))
                                 : QLocale(QLocale::German).toString(m_tag, QStringLiteral("dddd, dd.MM.yyyy")));
    m_zeitAchse->setFormat(siebenTage ? QStringLiteral("dd.MM. hh:mm") : QStringLiteral("hh:mm"));
    // Ticks include both ends: over a full day 13 ticks make 12 steps of two hours, over seven
    // days 8 ticks make 7 steps of one day.
    m_zeitAchse->setTickCount(siebenTage ? 8 : 13);
    zeichne(von, bis);
}

void Verlaufsfenster::zeichne(qint64 von, qint64 bis)
{
    m_zeichnet = true;
    // One column per pixel; the floor of 100 covers a plot that has not been laid out yet and has
    // hardly any width.
    const int spalten = std::max(100, int(m_chart->plotArea().width()));
    double tief = INFINITY, hoch = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        const QList<QPointF> punkte = verdichte(m_punkte, Kurve(i), von, bis, spalten);
        for (const QPointF& p : punkte) {
            tief = std::min(tief, p.y());
            hoch = std::max(hoch, p.y());
        }
        m_kurven[i]->replace(punkte);
    }
    for (int s = 0; s < 3; ++s) {
        const std::optional<double> w = sollwert(m_pwert, SollIndex[s]);
        if (w) {
            // Set points count towards the range, so their lines stay in view even where the
            // curves do not reach them.
            tief = std::min(tief, *w);
            hoch = std::max(hoch, *w);
            m_soll[s]->replace({QPointF(double(von), *w), QPointF(double(bis), *w)});
        } else {
            m_soll[s]->clear();
        }
    }
    for (int a = 0; a < 3; ++a) {
        // A lane is 4 units high with half a unit free at either edge: 0.5 to 3.5, 4.5 to 7.5 and
        // 8.5 to 11.5.
        const double unten = a * BandHoehe / 3 + 0.5, oben = (a + 1) * BandHoehe / 3 - 0.5;
        // The upper edge runs along the lane's floor and steps up for an on time: 1000 to 2000 in
        // the first lane adds (1000, 0.5), (1000, 3.5), (2000, 3.5), (2000, 0.5). The lower edge
        // stays on the floor, so nothing is filled while the output is off.
        QList<QPointF> rand{QPointF(double(von), unten)};
        for (const Zeitspanne& z : einZeiten(m_punkte, Ausgang(a), von, bis, spalten)) {
            rand << QPointF(double(z.von), unten) << QPointF(double(z.von), oben) << QPointF(double(z.bis), oben)
                 << QPointF(double(z.bis), unten);
        }
        rand << QPointF(double(bis), unten);
        m_baender[a]->upperSeries()->replace(rand);
        m_baender[a]->lowerSeries()->replace({QPointF(double(von), unten), QPointF(double(bis), unten)});
    }
    // With neither a point nor a readable set point the limits are still infinite, which no axis
    // can show.
    if (!std::isfinite(tief)) {
        tief = 0;
        hoch = 25;
    }
    // Room below the curves for the bands.
    const double spanne = std::max(5.0, hoch - tief);
    // For 18 to 48 the span is 30, giving 18 - 12 = 6 and 48 + 1.5 rounded up to 50, before
    // applyNiceNumbers adjusts the ends. The minimum span of 5 keeps a flat curve from collapsing
    // the axis: 20 alone gives 18 to 21.
    m_gradAchse->setRange(std::floor(tief - spanne * 0.4), std::ceil(hoch + spanne * 0.05));
    m_gradAchse->applyNiceNumbers();
    m_zeitAchse->setRange(QDateTime::fromMSecsSinceEpoch(von), QDateTime::fromMSecsSinceEpoch(bis));
    m_zeichnet = false;
}

void Verlaufsfenster::neueZeile(QDate tag, const QByteArray& zeile)
{
    if (tag < ersterTag() || tag > m_tag)
        return;
    // leseVerlaufszeilen appends to the points, so an unchanged size means the row held nothing to
    // draw.
    const size_t vorher = m_punkte.size();
    leseVerlaufszeilen(zeile, m_punkte);
    if (m_punkte.size() == vorher)
        return;
    // Passing the axis's present limits keeps the user's zoom.
    zeichne(m_zeitAchse->min().toMSecsSinceEpoch(), m_zeitAchse->max().toMSecsSinceEpoch());
}

bool Verlaufsfenster::speicherePng(const QString& pfad)
{
    // The picture is encoded in memory first, so the target file is not touched when encoding
    // fails.
    QByteArray bytes;
    QBuffer puffer(&bytes);
    return puffer.open(QIODevice::WriteOnly) && m_ansicht->grab().save(&puffer, "PNG") && ersetzeDatei(pfad, bytes);
}

bool Verlaufsfenster::speichereCsv(const QString& pfad) const
{
    // Exports the loaded days whole, whatever section is zoomed in, with times in local time.
    QByteArray bytes = "Zeit;Raum;Aussen;Warmwasser;Vorlauf;Brenner;Wasserpumpe;Heizpumpe\r\n";
    for (const Verlaufspunkt& p : m_punkte) {
        bytes += QDateTime::fromMSecsSinceEpoch(p.zeit).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
        for (float g : p.grad) {
            bytes += ';';
            // NaN marks a missing value. Its separator is already written, so 21.5, missing, 48.0
            // become ";21.5;;48.0" and the columns stay aligned.
            if (!std::isnan(g))
                bytes += QByteArray::number(g, 'f', 1);
        }
        for (bool e : p.ein)
            bytes += e ? ";1" : ";0";
        bytes += "\r\n";
    }
    return ersetzeDatei(pfad, bytes);
}

}  // namespace warmex
