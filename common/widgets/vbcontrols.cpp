/*
 * Supplies the widgets, fonts and colours from which windows are laid out with form-style numbers.
 * Coordinates go through tw, and colours stay packed integers until vbFarbe turns them into a
 * QColor, when a shape is painted or a button's palette is set. The name given to a control
 * becomes its Qt object name. Shapes and lines only draw, while pictures and timers report to
 * their owner by signals.
 */
#include "common/widgets/vbcontrols.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWindow>
#include <algorithm>

// Resources of a static library must be registered by hand, outside any namespace.
static void ladeRessourcen() { Q_INIT_RESOURCE(warmex); }

namespace warmex {

// With the top bit set, the low byte picks a role of the application's current palette, and an
// unlisted one falls back to the button face. Otherwise the lowest byte is red, then green, then
// blue: 0x0000FF is pure red, 0xFF0000 pure blue.
QColor vbFarbe(std::uint32_t wert)
{
    if (wert & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (wert & 0xFFu) {
        case 0x04:  // menu bar
            return pal.color(QPalette::Window);
        case 0x05:  // window background
            return pal.color(QPalette::Base);
        case 0x08:  // window text
            return pal.color(QPalette::WindowText);
        case 0x0F:  // button face
        default:
            return pal.color(QPalette::Button);
        }
    }
    return QColor(int(wert & 0xFF), int((wert >> 8) & 0xFF), int((wert >> 16) & 0xFF));
}

QFont sansFont(double punkte, bool fett)
{
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(punkte);
    f.setBold(fett);
    return f;
}

QFont systemFont(double punkte, bool fett)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // f.family() is evaluated before setFamilies replaces the list, so the system's own fixed font
    // remains as the last fallback.
    f.setFamilies({QStringLiteral("Fixedsys"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                   f.family()});
    f.setPointSizeF(punkte);
    f.setBold(fett);
    return f;
}

void platziere(QWidget* w, int links, int oben, int breite, int hoehe)
{
    w->setGeometry(tw(links), tw(oben), tw(breite), tw(hoehe));
}

void eigenesFenster(QWidget* fenster)
{
    // The platform window takes the parent's window as its transient parent when it is created;
    // that relation is what keeps it stacked above the parent.
    (void)fenster->winId();
    // This must follow winId(), because the window handle may not exist before it.
    if (QWindow* w = fenster->windowHandle())
        w->setTransientParent(nullptr);
}

VbKnopf::VbKnopf(const QString& name, const QString& text, bool grafisch, QWidget* parent)
    : QPushButton(text, parent), m_grafisch(grafisch)
{
    setObjectName(name);
    // Tab reaches the button but a click does not move the focus to it, so a field being edited
    // keeps it.
    setFocusPolicy(Qt::TabFocus);
    if (m_grafisch)
        setAutoFillBackground(true);
}

void VbKnopf::setBackColor(std::uint32_t farbe)
{
    // Setting the same colour again leaves the palette alone and causes no repaint. A button that
    // is not graphical only remembers the value; its look does not change.
    if (farbe == m_backColor)
        return;
    m_backColor = farbe;
    if (m_grafisch) {
        QPalette pal = palette();
        pal.setColor(QPalette::Button, vbFarbe(farbe));
        setPalette(pal);
    }
}

VbForm::VbForm(const QString& name, Art art, std::uint32_t fuellFarbe, QWidget* parent)
    : QWidget(parent), m_art(art), m_fuellFarbe(fuellFarbe)
{
    setObjectName(name);
    // Mouse events go to whatever lies beneath, so a shape placed over a control does not block
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VbForm::setFillColor(std::uint32_t farbe)
{
    if (farbe == m_fuellFarbe)
        return;
    m_fuellFarbe = farbe;
    update();
}

void VbForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_art == Art::Kreis);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(vbFarbe(m_fuellFarbe));
    if (m_art == Art::Rechteck) {
        // A one-pixel outline reaches one pixel beyond the rectangle's size, so without the -1 the
        // right and bottom edges would be cut off.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        // A circle control draws the largest circle that fits, centred.
        const int d = std::min(width(), height()) - 1;
        // In a widget of 40 by 20, d is 19 and the circle starts at (10, 0).
        p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
    }
}

VbLinie::VbLinie(const QString& name, int x1, int y1, int x2, int y2, std::uint32_t farbe, QWidget* parent, int breite)
    : QWidget(parent), m_farbe(farbe), m_breite(breite)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPoint a(tw(x1), tw(y1));
    const QPoint b(tw(x2), tw(y2));
    // The margin keeps a thick or smoothed line from being clipped at the widget's edge, and gives
    // a level or upright line an area to be drawn in.
    const int rand = breite + 1;
    const QRect r = QRect(a, b).normalized().adjusted(-rand, -rand, rand, rand);
    setGeometry(r);
    // The end points are kept relative to the widget. A line from pixel (10, 5) to (50, 5) of
    // width 1 has its corner at (8, 3) and runs from (2, 2) to (42, 2).
    m_von = a - r.topLeft();
    m_nach = b - r.topLeft();
}

void VbLinie::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(vbFarbe(m_farbe), m_breite));
    p.drawLine(m_von, m_nach);
}

QLabel* vbLabel(QWidget* parent, const QString& name, const QString& text, int links, int oben, int breite, int hoehe,
                const QFont& font)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Text that looks like HTML is shown as it stands.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font.family().isEmpty() && !font.bold() && font.pointSizeF() <= 0 ? parent->font() : font);
    // Unless both width and height are positive, the label takes the size of its text.
    if (breite > 0 && hoehe > 0) {
        platziere(l, links, oben, breite, hoehe);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        l->move(tw(links), tw(oben));
        l->adjustSize();
    }
    return l;
}

QLineEdit* vbText(QWidget* parent, const QString& name, const QString& text, int links, int oben, int breite, int hoehe,
                  const QFont& font, bool nurLesen)
{
    auto* t = new QLineEdit(text, parent);
    t->setObjectName(name);
    // A font without a point size leaves the field's own font in place.
    if (font.pointSizeF() > 0)
        t->setFont(font);
    t->setReadOnly(nurLesen);
    t->setTextMargins(1, 0, 1, 0);
    platziere(t, links, oben, breite, hoehe);
    return t;
}

VbBild::VbBild(const QString& name, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void VbBild::mouseReleaseEvent(QMouseEvent* e)
{
    // A press that is dragged off the picture before the release does not count as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT Click();
}

VbTimer::VbTimer(const QString& name, int intervall, bool laeuft, QObject* parent)
    : QObject(parent), m_timer(this), m_laeuft(laeuft)
{
    setObjectName(name);
    m_timer.setInterval(intervall);
    connect(&m_timer, &QTimer::timeout, this, &VbTimer::Timer);
}

void VbTimer::setEnabled(bool an)
{
    // The timer runs only when it is enabled here and laeuft was true at construction; the
    // constructor itself never starts it. Enabling it while it runs starts the interval afresh.
    m_an = an;
    if (an && m_laeuft)
        m_timer.start();
    else
        m_timer.stop();
}

QIcon warmexIcon()
{
    // Built on the first call and kept. The resources must be registered before the paths are
    // added, or the images would not be found.
    static const QIcon icon = [] {
        ladeRessourcen();
        // Rendered sizes rather than the SVG itself, so the icon needs no image plugin.
        QIcon i;
        for (int groesse : {16, 32, 48, 64, 128, 256})
            i.addFile(QStringLiteral(":/warmex/warmex-%1.png").arg(groesse), QSize(groesse, groesse));
        return i;
    }();
    return icon;
}

}  // namespace warmex
