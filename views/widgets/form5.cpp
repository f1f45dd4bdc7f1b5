#include "views/widgets/form5.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>

#include "common/widgets/vbcontrols.h"
#include "kern/anfrage.h"
#include "kern/kontext.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"
#include "views/parameter.h"

namespace warmex {

namespace {

/// A frame as the controls of old drew it: the caption sits on the top line, so the places
/// given inside the frame count from the caption's top.
class VbRahmen final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int mitte = fm.height() / 2;
        const QRect linie = rect().adjusted(0, mitte, -1, -1);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(linie);
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(linie.adjusted(1, 1, 1, 1));
        const QRect titel(6, 0, fm.horizontalAdvance(title()) + 4, fm.height());
        p.fillRect(titel, palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(titel, Qt::AlignCenter, title());
    }
};

QGroupBox* rahmen(QWidget* parent, const QString& name, const QString& titel, int links, int oben)
{
    auto* r = new VbRahmen(titel, parent);
    r->setObjectName(name);
    r->setFont(sansFont(9.75, true));
    platziere(r, links, oben, 3615, 3975);
    return r;
}

/// Shrinks a button's font in small steps until its caption fits, as "MS Sans Serif" is
/// narrower than the sans that stands in for it.
void passeSchrift(QPushButton* knopf)
{
    const QString text = QString(knopf->text()).remove(u'&');
    QFont f = knopf->font();
    while (QFontMetrics(f).horizontalAdvance(text) + 8 > knopf->width() && f.pointSizeF() > 7.0)
        f.setPointSizeF(f.pointSizeF() - 0.25);
    knopf->setFont(f);
}

QComboBox* kombi(QWidget* parent, const QString& name, int links, int oben)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setFont(sansFont(8.25));
    c->setEditable(true);
    // The lists are fixed; typed text is shown until the next refresh but never becomes an item.
    c->setInsertPolicy(QComboBox::NoInsert);
    platziere(c, links, oben, 1095, 315);
    return c;
}

}  // namespace

Form5::Form5(Kontext& kontext, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_kontext(kontext)
{
    setObjectName(QStringLiteral("Form5"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Parameter für AT Mega"));
    setWindowIcon(warmexIcon());
    setFont(sansFont(9.75));
    setFixedSize(tw(7710), tw(5355));

    const QFont klein = sansFont(8.25);
    auto* Frame1 = rahmen(this, QStringLiteral("Frame1"), QStringLiteral("Wasser"), 120, 240);
    vbLabel(Frame1, QStringLiteral("Label1"), QStringLiteral("Tag"), 120, 360, 0, 0, klein);
    vbLabel(Frame1, QStringLiteral("Label2"), QStringLiteral("Nacht"), 120, 720, 0, 0, klein);
    vbLabel(Frame1, QStringLiteral("Label3"), QStringLiteral("Wassertemperatur [°C]"), 120, 1200, 0, 0, klein);
    vbLabel(Frame1, QStringLiteral("Label4"), QStringLiteral("Maximale Brennerzeit [min]"), 120, 1800, 0, 0, klein);
    vbLabel(Frame1, QStringLiteral("Label6"), QStringLiteral("Pausenzeit Brenner [min]"), 120, 2280, 0, 0, klein);
    vbLabel(Frame1, QStringLiteral("Label5"), QStringLiteral("Zeit Vorlauf/Nachlauf[sec]"), 120, 2880, 0, 0, klein);
    vbLabel(Frame1, QStringLiteral("Label7"), QStringLiteral("Maximale Wartezeit [min]"), 120, 3600, 0, 0, klein);
    kombi(Frame1, QStringLiteral("Combo1"), 2280, 1080);
    kombi(Frame1, QStringLiteral("Combo2"), 2280, 1680);
    kombi(Frame1, QStringLiteral("Combo3"), 2280, 2160);
    kombi(Frame1, QStringLiteral("Combo4"), 2280, 2760);
    kombi(Frame1, QStringLiteral("Combo5"), 2280, 3480);

    auto* Frame2 = rahmen(this, QStringLiteral("Frame2"), QStringLiteral("Warmex"), 3960, 240);
    vbLabel(Frame2, QStringLiteral("Label8"), QStringLiteral("Tag"), 120, 360, 0, 0, klein);
    vbLabel(Frame2, QStringLiteral("Label9"), QStringLiteral("Nacht"), 120, 720, 0, 0, klein);
    vbLabel(Frame2, QStringLiteral("Label10"), QStringLiteral("Raumtemperatur Tag [°C]"), 120, 1200, 0, 0, klein);
    vbLabel(Frame2, QStringLiteral("Label11"), QStringLiteral("Raumtemperatur Nacht [°C]"), 120, 1560, 0, 0, klein);
    kombi(Frame2, QStringLiteral("Combo10"), 2400, 1080);
    kombi(Frame2, QStringLiteral("Combo11"), 2400, 1440);

    // The four time boxes sit on the window itself, over the frames.
    kombi(this, QStringLiteral("Combo6"), 2400, 480);
    kombi(this, QStringLiteral("Combo7"), 2400, 840);
    kombi(this, QStringLiteral("Combo8"), 6360, 480);
    kombi(this, QStringLiteral("Combo9"), 6360, 840);

    auto* Command2 = new VbKnopf(QStringLiteral("Command2"), QStringLiteral("Laden von der Warmex"), false, this);
    platziere(Command2, 120, 4320, 1815, 375);
    auto* Command1 = new VbKnopf(QStringLiteral("Command1"), QStringLiteral("<<< Zurück"), false, this);
    platziere(Command1, 6480, 4800, 1095, 375);
    passeSchrift(Command2);
    passeSchrift(Command1);
    connect(Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form5::Command2_Click);

    Timer1 = new VbTimer(QStringLiteral("Timer1"), 3000, m_kontext.umgebung.zeitgeberLaufen, this);
    connect(Timer1, &VbTimer::Timer, this, &Form5::Timer1_Timer);

    // Load.
    Timer1->setEnabled(true);
    for (const ParameterBox& p : parameterBoxen()) {
        QComboBox* c = box(p.name);
        c->addItems(p.eintraege);
        c->setCurrentIndex(-1);  // empty until the first refresh
    }
}

QComboBox* Form5::box(const QString& name) const { return findChild<QComboBox*>(name); }

void Form5::Timer1_Timer()
{
    Timer1->setEnabled(false);
    for (const ParameterBox& p : parameterBoxen()) {
        QComboBox* c = box(p.name);
        const QString text = parameterText(p, m_kontext.zustand.PWert);
        // A value from the list selects its item; any other value is shown as the box's text.
        // Text typed since the last refresh is replaced even when the item stays the same.
        c->setCurrentIndex(c->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        c->setEditText(text);
    }
}

void Form5::Command1_Click() { close(); }

void Form5::Command2_Click()
{
    SendeAnfrage(m_kontext, u"P");
    Timer1->setEnabled(true);
}

}  // namespace warmex
