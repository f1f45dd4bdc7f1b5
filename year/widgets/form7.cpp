#include "year/widgets/form7.h"

#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>

#include "common/dateien.h"
#include "common/vbtext.h"
#include "common/widgets/vbcontrols.h"
#include "kern/kontext.h"
#include "kern/umgebung.h"
#include "year/jahresarchiv.h"
#include "year/jahressummen.h"
#include "year/widgets/vbgrid.h"

namespace warmex {

namespace {

QListWidget* liste(QWidget* parent, const QString& name, int links, int oben, int breite, int hoehe)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    platziere(l, links, oben, breite, hoehe);
    return l;
}

}  // namespace

Form7::Form7(Kontext& kontext, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_kontext(kontext)
{
    setObjectName(QStringLiteral("Form7"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(warmexIcon());
    setWindowTitle(QStringLiteral("Form7"));
    setFont(sansFont(8.25));
    setFixedSize(tw(12765), tw(10545));
    eigenesFenster(this);

    File1 = liste(this, QStringLiteral("File1"), 240, 240, 1215, 3990);
    List1 = liste(this, QStringLiteral("List1"), 1560, 240, 1215, 3960);
    Grid1 = new VbGrid(QStringLiteral("Grid1"), 32, 18, 1, 1, this);
    platziere(Grid1, 2880, 240, 9615, 8055);
    vbLabel(this, QStringLiteral("Label1"), QStringLiteral("8 Uhr Aussentemperatur"), 240, 4440, 2535, 255);
    Grid2 = new VbGrid(QStringLiteral("Grid2"), 9, 2, 0, 1, this);
    platziere(Grid2, 240, 4800, 2535, 2415);
    vbLabel(this, QStringLiteral("Label2"), QStringLiteral("Sommertage > 25 °C"), 240, 7440, 2535, 255);
    Label3 = vbLabel(this, QStringLiteral("Label3"), QString(), 240, 7800, 2535, 255);
    vbLabel(this, QStringLiteral("Label4"), QStringLiteral("Gas [qm]"), 240, 8280, 1095, 255);
    Text1 = vbText(this, QStringLiteral("Text1"), QString(), 1440, 8280, 855, 285);
    vbLabel(this, QStringLiteral("Label6"), QStringLiteral("Wasser [qm]"), 240, 8640, 1095, 375);
    Text2 = vbText(this, QStringLiteral("Text2"), QString(), 1440, 8640, 855, 285);
    vbLabel(this, QStringLiteral("Label5"), QStringLiteral("Strom [kwh]"), 240, 9000, 1095, 255);
    Text3 = vbText(this, QStringLiteral("Text3"), QString(), 1440, 9000, 855, 285);
    Command2 = new VbKnopf(QStringLiteral("Command2"), QStringLiteral("Write Jahres Archiv"), false, this);
    platziere(Command2, 240, 9960, 2535, 375);
    Command1 = new VbKnopf(QStringLiteral("Command1"), QStringLiteral("End"), false, this);
    platziere(Command1, 11280, 9960, 1215, 375);

    // Starting a year: the year to create, and the button, on the bottom row beside the write.
    JahrNeu = new QSpinBox(this);
    JahrNeu->setObjectName(QStringLiteral("JahrNeu"));
    JahrNeu->setRange(1000, 9999);
    const QDate heute = m_kontext.umgebung.uhr ? m_kontext.umgebung.uhr->jetzt().date() : QDate::currentDate();
    JahrNeu->setValue(heute.isValid() ? heute.year() : 2000);
    platziere(JahrNeu, 2880, 9960, 855, 375);
    CommandNeu = new VbKnopf(QStringLiteral("CommandNeu"), QStringLiteral("Neues Jahr"), false, this);
    platziere(CommandNeu, 3840, 9960, 1215, 375);

    connect(Command1, &QPushButton::clicked, this, &Form7::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form7::Command2_Click);
    connect(CommandNeu, &QPushButton::clicked, this, &Form7::CommandNeu_Click);
    // Choosing a month (mouse, keys or code) loads it; the focus alone gives the list a current
    // row without choosing it. A click on the month already chosen loads it again, so that a
    // daily file added since is seen.
    connect(List1, &QListWidget::itemSelectionChanged, this, &Form7::List1_Click);
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (List1->row(item) + 1 == m_monatVorDruck)
            List1_Click();
    });
    List1->viewport()->installEventFilter(this);

    // Load.
    fuelleFile1();
    MakeGrid1();
    List1->addItems(monatsNamen());
    Label3->clear();
    Text1->setText(QStringLiteral("45"));
    Text2->setText(QStringLiteral("6"));
    Text3->setText(QStringLiteral("270"));
}

void Form7::fuelleFile1()
{
    const QString gewaehlt = jahresdatei();
    File1->clear();
    File1->addItems(dateienNachMuster(m_kontext.umgebung.jahrOrdner(), QStringLiteral("Ja*.*")));
    const QList<QListWidgetItem*> wieder = File1->findItems(gewaehlt, Qt::MatchExactly);
    if (!gewaehlt.isEmpty() && !wieder.isEmpty())
        File1->setCurrentItem(wieder.first());
}

bool Form7::eventFilter(QObject* objekt, QEvent* e)
{
    // Seen before the list handles the press, so the month is still the one chosen before it.
    if (objekt == List1->viewport() && e->type() == QEvent::MouseButtonPress)
        m_monatVorDruck = gewaehlterMonat();
    return QWidget::eventFilter(objekt, e);
}

QString Form7::jahresdatei() const
{
    const QList<QListWidgetItem*> gewaehlt = File1->selectedItems();
    return gewaehlt.isEmpty() ? QString() : gewaehlt.first()->text();
}

int Form7::gewaehlterMonat() const
{
    const QList<QListWidgetItem*> gewaehlt = List1->selectedItems();
    return gewaehlt.isEmpty() ? 0 : List1->row(gewaehlt.first()) + 1;
}

void Form7::MakeGrid1()
{
    Grid1->Clear();
    const QStringList& koepfe = tagesKoepfe();
    for (int c = 0; c < koepfe.size(); ++c)
        Grid1->setzeZelle(0, c, koepfe[c]);
    for (int d = 1; d <= 31; ++d)
        Grid1->setzeZelle(d, 0, mitNullen(d, 2));
    Grid1->setColWidth(0, 400);
    for (int c = 3; c <= 17; ++c)
        Grid1->setColWidth(c, 1000);
}

void Form7::MakeGrid2()
{
    Grid2->Clear();
    const QStringList& texte = statistikBeschriftungen();
    for (int r = 0; r < texte.size(); ++r)
        Grid2->setzeZelle(r, 0, texte[r]);
}

void Form7::List1_Click()
{
    const QString datei = jahresdatei();
    const int monat = gewaehlterMonat();
    if (datei.isEmpty() || monat < 1)
        return;
    m_geladeneDatei = datei;
    m_geladenerMonat = monat - 1;

    MakeGrid1();
    const Monatstabelle tabelle = ladeMonat(m_kontext.umgebung.archivOrdner(), zweistelligesJahrAus(datei), monat);
    for (int d = 1; d <= 31; ++d)
        for (int c = 1; c <= TagesSpalten; ++c)
            Grid1->setzeZelle(d, c, tabelle[d - 1][c - 1]);

    MakeGrid2();
    QStringList aus8;
    QStringList ausMax;
    const int tage = monatslaenge(vierstelligesJahrAus(datei), monat);
    for (int d = 1; d <= tage; ++d) {
        aus8.append(Grid1->zelle(d, SpalteAus8));
        ausMax.append(Grid1->zelle(d, SpalteAusMax));
    }
    const Monatsstatistik s = berechneStatistik(aus8, ausMax);
    const QStringList werte = s.werte();
    for (int r = 0; r < werte.size(); ++r)
        Grid2->setzeZelle(r, 1, werte[r]);
    Label3->setText(s.sommertageText());
}

void Form7::Command2_Click()
{
    const QString datei = jahresdatei();
    const int monat = gewaehlterMonat();
    if (datei.isEmpty() || monat < 1)
        return;

    // The year file separates its fields with ","; a typed comma must not add a field.
    const std::pair<QLineEdit*, QString> felder[] = {{Text1, QStringLiteral("Gas [qm]")},
                                                     {Text2, QStringLiteral("Wasser [qm]")},
                                                     {Text3, QStringLiteral("Strom [kwh]")}};
    QStringList werte;
    for (const auto& [feld, name] : felder) {
        QString wert;
        if (pruefeVerbrauch(feld->text(), wert) == Verbrauchspruefung::Abgelehnt) {
            meldung(QStringLiteral("%1: \"%2\" kann nicht gespeichert werden.\n"
                                   "Erlaubt ist höchstens ein Dezimalkomma (z. B. 45,5) ohne Punkt und ohne "
                                   "Zeilenumbruch.\nEs wurde nichts geschrieben.")
                        .arg(name, feld->text()));
            feld->setFocus();
            return;
        }
        werte.append(wert);
    }

    // The statistic shown may belong to another year file, or be none at all when the month
    // was chosen before the file: the line gets the statistic of the month it is written for.
    if (m_geladeneDatei != datei || m_geladenerMonat != monat - 1)
        List1_Click();

    QStringList statistik;
    for (int r = 0; r < 9; ++r)
        statistik.append(Grid2->zelle(r, 1));
    const QString pfad = QDir(m_kontext.umgebung.jahrOrdner()).filePath(datei);
    // A vanished file is passed over silently, as before; one that is there but was left as it
    // was (unreadable, LF line ends, not replaceable) must not look written. A symbolic link is
    // never written through, and named once on standard error.
    if (schreibeMonatszeile(pfad, monat, monatszeile(monat, werte[0], werte[1], werte[2], statistik)))
        return;
    if (istVerknuepfung(pfad))
        meldeVerknuepfung(m_kontext.umgebung.logbuch, pfad, m_gemeldeteLinks);
    if (QFileInfo::exists(pfad))
        meldung(QStringLiteral("Die Jahresdatei %1 konnte nicht geschrieben werden und bleibt unverändert.\n"
                               "Sie muss les- und schreibbar sein, jede Zeile mit CR LF endend.")
                    .arg(datei));
}

void Form7::Command1_Click() { close(); }

void Form7::CommandNeu_Click()
{
    const int jahr = JahrNeu->value();
    const QString name = jahresdateiname(jahr);
    switch (legeJahresdateiAn(m_kontext.umgebung.jahrOrdner(), jahr)) {
    case NeuesJahrErgebnis::Angelegt: {
        fuelleFile1();
        const QList<QListWidgetItem*> neu = File1->findItems(name, Qt::MatchExactly);
        if (!neu.isEmpty())
            File1->setCurrentItem(neu.first());
        break;
    }
    case NeuesJahrErgebnis::Vorhanden:
        meldung(QStringLiteral("Die Jahresdatei %1 gibt es schon. Sie bleibt unverändert.").arg(name));
        fuelleFile1();
        break;
    case NeuesJahrErgebnis::UngueltigesJahr:
        meldung(QStringLiteral("Das Jahr %1 ist kein vierstelliges Jahr.").arg(jahr));
        break;
    case NeuesJahrErgebnis::Fehler:
        meldung(QStringLiteral("Die Jahresdatei %1 konnte nicht angelegt werden.").arg(name));
        break;
    }
}

void Form7::meldung(const QString& text)
{
    // Window-modal and opened without a nested event loop: the window stays responsive to its
    // own events, and the box closes itself when confirmed.
    delete findChild<QMessageBox*>(QStringLiteral("Meldung"), Qt::FindDirectChildrenOnly);
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("Meldung"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

}  // namespace warmex
