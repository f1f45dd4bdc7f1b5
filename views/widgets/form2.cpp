#include "views/widgets/form2.h"

#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "common/dateien.h"
#include "common/widgets/vbcontrols.h"
#include "kern/anfrage.h"
#include "kern/kontext.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"
#include "views/tagesarchiv.h"

namespace warmex {

Form2::Form2(Kontext& kontext, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_kontext(kontext),
      m_ordner(kontext.umgebung.archivOrdner())
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(warmexIcon());
    setWindowTitle(QStringLiteral("Archiv"));
    setFont(sansFont(8.25));
    // The whole outer size goes to the client area: below a title bar the bottom row of buttons
    // (ending at 6735) would be cut off.
    setFixedSize(tw(9765), tw(6855));
    baueFenster();
    // Frames as the controller program drew them: the caption sits on the top border line and
    // the contents are placed from the frame's own top edge.
    setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 6px; top: -1px; padding: 0 2px; }"));

    // Load.
    Label11->setText(QDir::toNativeSeparators(m_ordner));
    Label11->setToolTip(Label11->text());  // a long data folder does not fit the label
    aktualisiereDateien();
    zeigeWerte();

    Timer1 = new VbTimer(QStringLiteral("Timer1"), 1000, m_kontext.umgebung.zeitgeberLaufen, this);
    connect(Timer1, &VbTimer::Timer, this, &Form2::Timer1_Timer);
    Timer1->setEnabled(true);
}

void Form2::baueFenster()
{
    auto rahmen = [this](const char* name, const QString& titel, int links) {
        auto* f = new QGroupBox(titel, this);
        f->setObjectName(QString::fromLatin1(name));
        platziere(f, links, 240, 2295, 3495);
        return f;
    };
    auto kasten = [this](QWidget* eltern, int nr, int oben, int breite) {
        m_text[nr] = vbText(eltern, QStringLiteral("Text%1").arg(nr), QString(), 1440, oben, breite, 285);
    };

    // The three device frames share their rows; the temperature rows follow in two of them.
    struct Geraet {
        const char* name;
        QString titel;
        int links;
        int erster;  // Text box of the run time; switch-ons and consumption follow
        QString verbrauch;
        QString temperatur;  // empty: no temperature rows
        int max;  // Text box of the maximum; minimum and 8 o'clock follow
    };
    const Geraet geraete[] = {
        {"Frame1", QStringLiteral("Brenner"), 120, 1, QStringLiteral("Verbrauch [qm]"), QString(), 0},
        {"Frame2", QStringLiteral("Warmexspumpe"), 2520, 4, QStringLiteral("Verbrauch [KWh]"),
         QStringLiteral("Vorlauftemperatur [°C]"), 16},
        {"Frame3", QStringLiteral("Wasserpumpe"), 4920, 7, QStringLiteral("Verbrauch [KWh]"),
         QStringLiteral("Wassertemperatur [°C)"), 19},
    };
    const int zeilen[] = {2280, 2640, 3000};
    const QString zeilenNamen[] = {QStringLiteral("Max"), QStringLiteral("Min"), QStringLiteral("8 Uhr")};
    auto label = [](QWidget* eltern, const QString& text, int links, int oben) {
        vbLabel(eltern, QStringLiteral("Beschriftung"), text, links, oben);
    };
    for (const Geraet& g : geraete) {
        QGroupBox* f = rahmen(g.name, g.titel, g.links);
        label(f, QStringLiteral("Laufzeit [min]"), 120, 480);
        kasten(f, g.erster, 480, 735);
        label(f, QStringLiteral("Schaltungen"), 120, 840);
        kasten(f, g.erster + 1, 840, 735);
        label(f, g.verbrauch, 120, 1560);
        kasten(f, g.erster + 2, 1560, 735);
        if (g.temperatur.isEmpty())
            continue;
        label(f, g.temperatur, 120, 1920);
        for (int i = 0; i < 3; ++i) {
            label(f, zeilenNamen[i], 720, zeilen[i]);
            kasten(f, g.max + i, zeilen[i], 735);
        }
    }

    QGroupBox* frame4 = rahmen("Frame4", QStringLiteral("Temperatur"), 7320);
    label(frame4, QStringLiteral("Wohnraum [°C]"), 240, 240);
    const int wohnraum[] = {480, 840, 1200};
    label(frame4, QStringLiteral("Aussen [°C]"), 240, 1920);
    for (int i = 0; i < 3; ++i) {
        label(frame4, zeilenNamen[i], 720, wohnraum[i]);
        kasten(frame4, 10 + i, wohnraum[i], 615);
        label(frame4, zeilenNamen[i], 720, zeilen[i]);
        kasten(frame4, 13 + i, zeilen[i], 615);
    }

    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    platziere(File1, 120, 3840, 2295, 2235);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    platziere(List1, 2520, 3840, 7095, 2010);
    for (QListWidget* l : {File1, List1}) {
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setUniformItemSizes(true);
    }

    Command3 = new VbKnopf(QStringLiteral("Command3"), QStringLiteral("Löschen"), false, this);
    platziere(Command3, 2520, 5760, 7095, 375);
    Label11 = vbLabel(this, QStringLiteral("Label11"), QString(), 120, 6120, 2295, 255);
    Command2 = new VbKnopf(QStringLiteral("Command2"), QStringLiteral("Laden von der Warmex"), false, this);
    platziere(Command2, 120, 6360, 2295, 375);
    Command1 = new VbKnopf(QStringLiteral("Command1"), QStringLiteral("<<< &Zurück"), false, this);
    platziere(Command1, 8640, 6360, 975, 375);

    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form2::Command3_Click);
    // Every change of the chosen file reads it, whether by mouse, drag or keyboard; a click on the
    // file that was already chosen reads it again.
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_fuellen)
            File1_Click();
    });
    connect(File1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (File1->row(item) == m_zeileVorDruck)
            File1_Click();
    });
    File1->viewport()->installEventFilter(this);
}

bool Form2::eventFilter(QObject* objekt, QEvent* e)
{
    // Seen before the list handles the press, so the row is still the one chosen before it.
    if (objekt == File1->viewport() && e->type() == QEvent::MouseButtonPress)
        m_zeileVorDruck = gewaehlteZeile();
    return QWidget::eventFilter(objekt, e);
}

void Form2::aktualisiereDateien()
{
    const QStringList dateien = dateienNachMuster(m_ordner, QStringLiteral("*.*"));
    if (dateien == m_dateien)
        return;
    const int alt = gewaehlteZeile();
    const QString gewaehlt = alt >= 0 ? File1->item(alt)->text() : QString();
    m_fuellen = true;
    File1->clear();
    File1->addItems(dateien);
    const qsizetype zeile = gewaehlt.isEmpty() ? -1 : dateien.indexOf(gewaehlt);
    if (zeile >= 0)
        File1->setCurrentRow(int(zeile));
    else
        File1->setCurrentRow(-1);
    m_fuellen = false;
    m_dateien = dateien;
}

int Form2::gewaehlteZeile() const
{
    // The selection, not the current row: while the mouse drags, the selection moves first.
    const QList<QListWidgetItem*> gewaehlt = File1->selectedItems();
    return gewaehlt.isEmpty() ? -1 : File1->row(gewaehlt.first());
}

void Form2::File1_Click()
{
    const int zeile = gewaehlteZeile();
    if (zeile < 0)
        return;
    const QListWidgetItem* item = File1->item(zeile);
    // A file that vanished or cannot be read leaves the list empty and the counters as they are.
    QStringList eintraege;
    (void)leseArchivDatei(QDir(m_ordner).filePath(item->text()), eintraege);
    List1->clear();
    List1->addItems(eintraege);
    dekodiereArchiv(eintraege, m_kontext.zustand);
}

void Form2::Timer1_Timer()
{
    aktualisiereDateien();
    zeigeWerte();
}

void Form2::zeigeWerte()
{
    const std::array<QString, 22> texte = archivAnzeige(m_kontext.zustand);
    // The caret goes to the start, so a figure wider than its box ("1200.000") shows its leading
    // digits; at the end it would hide them and read as a smaller number.
    for (int i = 1; i <= 21; ++i) {
        m_text[i]->setText(texte[i]);
        m_text[i]->setCursorPosition(0);
    }
}

void Form2::Command1_Click() { close(); }

void Form2::Command2_Click() { SendeAnfrage(m_kontext, u"A"); }

void Form2::Command3_Click() { List1->clear(); }

}  // namespace warmex
