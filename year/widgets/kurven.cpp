#include "year/widgets/kurven.h"

#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/vbtext.h"
#include "common/widgets/vbcontrols.h"

#ifdef WARMEX_HAVE_CHARTS
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#endif

namespace warmex {

namespace {

/// Gas, water and electricity: grid columns 1 to 3.
const QStringList& verbrauchsKoepfe()
{
    static const QStringList k{jahresKoepfe()[1], jahresKoepfe()[2], jahresKoepfe()[3]};
    return k;
}

QString reihenName(int i)
{
    static const QStringList namen{QStringLiteral("Gas"), QStringLiteral("Wasser"), QStringLiteral("Strom")};
    return namen[i];
}

/// A field as a curve value: an empty field is no point at all, not a zero, and neither is a
/// number beyond the range of a double, which no axis can show.
std::optional<double> feldWert(const QString& feld)
{
    if (feld.trimmed().isEmpty())
        return std::nullopt;
    const double wert = Val(feld);
    if (!std::isfinite(wert))
        return std::nullopt;
    return wert;
}

QStringList jahreVon(const QList<JahresAuswertung>& jahre)
{
    // A category axis drops a repeated label, which would shift every later point onto the
    // wrong year; files that read as the same year ("Ja2008 - Kopie.csv") show their names.
    QStringList k;
    for (const JahresAuswertung& j : jahre) {
        const auto gleichesJahr = [&j](const JahresAuswertung& a) { return a.jahr == j.jahr; };
        k.append(std::count_if(jahre.cbegin(), jahre.cend(), gleichesJahr) > 1 ? j.datei : j.jahr);
    }
    return k;
}

#ifdef WARMEX_HAVE_CHARTS
QChartView* zeichne(const KurvenDiagramm& d, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(d.titel);
    chart->legend()->setVisible(d.reihen.size() > 1);
    chart->legend()->setAlignment(Qt::AlignRight);

    auto* x = new QBarCategoryAxis;
    x->append(d.kategorien.isEmpty() ? QStringList{QString()} : d.kategorien);
    x->setTitleText(d.xAchse);
    if (d.kategorien.size() > 8) {
        // Twelve month names side by side: a smaller font keeps "September" whole.
        QFont f = x->labelsFont();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        x->setLabelsFont(f);
    }
    auto* y = new QValueAxis;
    y->setTitleText(d.yAchse);
    y->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    double tief = 0.0;
    double hoch = 0.0;
    for (const KurvenReihe& r : d.reihen) {
        auto* s = new QLineSeries;
        s->setName(r.name);
        s->setPointsVisible(true);
        for (qsizetype i = 0; i < r.werte.size(); ++i) {
            if (!r.werte[i])
                continue;
            s->append(double(i), *r.werte[i]);
            tief = std::min(tief, *r.werte[i]);
            hoch = std::max(hoch, *r.werte[i]);
        }
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    if (hoch <= tief)
        hoch = tief + 1.0;
    y->setRange(tief, hoch + (hoch - tief) * 0.05);
    y->applyNiceNumbers();

    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}
#endif

}  // namespace

QList<KurvenDiagramm> kurvenJahr(const JahresAuswertung& jahr)
{
    QList<KurvenDiagramm> d;
    for (int i = 0; i < 3; ++i) {
        KurvenDiagramm k{reihenName(i) + QStringLiteral(" im Jahr ") + jahr.jahr,
                         QStringLiteral("Monat"),
                         verbrauchsKoepfe()[i],
                         monatsNamen(),
                         {}};
        KurvenReihe r{reihenName(i), {}};
        for (const QStringList& felder : jahr.monate)
            r.werte.append(feldWert(felder[i]));
        k.reihen.append(r);
        d.append(k);
    }
    return d;
}

QList<KurvenDiagramm> kurvenMonat(int monat, const QList<JahresAuswertung>& jahre)
{
    QList<KurvenDiagramm> d;
    const QString name = monatsNamen().value(monat - 1);
    for (int i = 0; i < 3; ++i) {
        KurvenDiagramm k{reihenName(i) + QStringLiteral(" im ") + name + QStringLiteral(" je Jahr"),
                         QStringLiteral("Jahr"),
                         verbrauchsKoepfe()[i],
                         jahreVon(jahre),
                         {}};
        KurvenReihe r{reihenName(i), {}};
        for (const JahresAuswertung& j : jahre)
            r.werte.append(monat >= 1 && monat <= 12 ? feldWert(j.monate[monat - 1][i]) : std::nullopt);
        k.reihen.append(r);
        d.append(k);
    }
    return d;
}

QList<KurvenDiagramm> kurvenSumme(const QList<JahresAuswertung>& jahre)
{
    QList<KurvenDiagramm> d;
    for (int i = 0; i < 3; ++i) {
        KurvenDiagramm k{reihenName(i) + QStringLiteral(": Jahressumme"),
                         QStringLiteral("Jahr"),
                         verbrauchsKoepfe()[i],
                         jahreVon(jahre),
                         {}};
        KurvenReihe r{reihenName(i), {}};
        for (const JahresAuswertung& j : jahre)
            r.werte.append(double(j.summen[i]));
        k.reihen.append(r);
        d.append(k);
    }
    return d;
}

QList<KurvenDiagramm> kurvenPreis(const QList<JahresAuswertung>& jahre)
{
    KurvenDiagramm k{
        QStringLiteral("Jahreskosten"), QStringLiteral("Jahr"), QStringLiteral("Preis [EU]"), jahreVon(jahre), {}};
    for (int i = 0; i < 3; ++i) {
        KurvenReihe r{reihenName(i), {}};
        for (const JahresAuswertung& j : jahre)
            r.werte.append(double(j.kosten[i]));
        k.reihen.append(r);
    }
    return {k};
}

KurvenFenster::KurvenFenster(const QString& name, const QString& titel, const QList<KurvenDiagramm>& diagramme,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), m_diagramme(diagramme)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titel);
    setWindowIcon(warmexIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
#ifdef WARMEX_HAVE_CHARTS
    for (const KurvenDiagramm& d : m_diagramme)
        layout->addWidget(zeichne(d, this));
#endif
    // Wide enough for the twelve month names under a year curve.
    resize(1000, m_diagramme.size() > 1 ? 760 : 420);
    // On a small screen (768 px high is common) that size reaches below its bottom edge, title
    // bar and lower chart out of reach: shrink to the free area and centre it there.
    if (QScreen* schirm = parent ? parent->screen() : screen()) {
        const QRect frei = schirm->availableGeometry();
        const QSize rahmen(16, 40);  // borders and title bar; the frame is not known before showing
        resize(size().boundedTo(frei.size() - rahmen));
        QRect lage(QPoint(), size() + rahmen);
        lage.moveCenter(frei.center());
        move(lage.topLeft());
    }
    // Larger than the viewer: held above it, the chart would hide its lists and buttons.
    eigenesFenster(this);
}

}  // namespace warmex
