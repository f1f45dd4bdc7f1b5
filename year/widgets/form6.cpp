/*
 * Shows one year file as a table of months with sums and costs, or one month across the listed
 * year files, and opens curve windows. Both views fill the same grid through List100, so m_ansicht
 * records which of them is on display. The year view builds up in a fixed order: months, then sums
 * read back from the grid, then costs read back from the sum row. Saving takes its values from
 * that sum row too. The curves load their files into local lists and leave grid and List100 alone.
 */
#include "year/widgets/form6.h"

#include <QDir>
#include <QListWidget>

#include "common/dateien.h"
#include "common/vbtext.h"
#include "common/widgets/vbcontrols.h"
#include "kern/kontext.h"
#include "kern/umgebung.h"
#include "year/archivliste.h"
#include "year/iniwriter.h"
#include "year/jahressummen.h"
#include "year/widgets/kurven.h"
#include "year/widgets/vbgrid.h"

namespace warmex {

namespace {

constexpr int Zeilen = 15;
constexpr int Spalten = 14;
// In the year view row 0 holds the headers and rows 1 to 12 the months, so a month's number is its
// row. The month view uses the same rows for years.
constexpr int SummenZeile = 13;
constexpr int PreisZeile = 14;
constexpr int RechtsUnten = 8;

}  // namespace

Form6::Form6(Kontext& kontext, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_kontext(kontext)
{
    setObjectName(QStringLiteral("Form6"));
    // Closing the window deletes it, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(warmexIcon());
    setWindowTitle(QStringLiteral("Warmexsarchiv"));
    setFont(sansFont(8.25));
    setFixedSize(tw(13935), tw(6060));
    eigenesFenster(this);

    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    platziere(File1, 120, 240, 1215, 3990);
    // The folder is listed only here: a year file added later appears when the window is opened
    // again.
    File1->addItems(jahresDateien());

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    platziere(List1, 1440, 240, 1215, 3960);
    List1->addItems(monatsNamen());

    Grid1 = new VbGrid(QStringLiteral("Grid1"), Zeilen, Spalten, 1, 0, this);
    platziere(Grid1, 2760, 240, 11055, 4095);

    auto* c6 = new VbKnopf(QStringLiteral("Command6"), QStringLiteral("Kurve Jahr"), false, this);
    platziere(c6, 120, 4440, 1215, 375);
    auto* c5 = new VbKnopf(QStringLiteral("Command5"), QStringLiteral("Kurve Monat"), false, this);
    platziere(c5, 1440, 4440, 1215, 375);
    auto* c4 = new VbKnopf(QStringLiteral("Command4"), QStringLiteral("Kurve Summe"), false, this);
    platziere(c4, 2760, 4440, 1335, 375);
    auto* c3 = new VbKnopf(QStringLiteral("Command3"), QStringLiteral("Kurve Preis"), false, this);
    platziere(c3, 2760, 4920, 1335, 375);
    auto* c2 = new VbKnopf(QStringLiteral("Command2"), QStringLiteral("Save"), false, this);
    platziere(c2, 7200, 5280, 1335, 375);
    auto* c1 = new VbKnopf(QStringLiteral("Command1"), QStringLiteral("End"), false, this);
    platziere(c1, 12480, 5520, 1215, 375);

    // The selection is the choice, made by mouse or keys; the focus alone gives a list a current
    // row without choosing it. A click on the row already chosen shows its view again (and reads
    // the file afresh).
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] { File1_Click(); });
    // A click that changes the selection raises both signals and runs the handler twice. Each run
    // rebuilds the whole view, so the second only repeats the first.
    connect(File1, &QListWidget::itemClicked, this, [this] { File1_Click(); });
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(c1, &QPushButton::clicked, this, &Form6::Command1_Click);
    connect(c2, &QPushButton::clicked, this, &Form6::Command2_Click);
    connect(c3, &QPushButton::clicked, this, &Form6::Command3_Click);
    connect(c4, &QPushButton::clicked, this, &Form6::Command4_Click);
    connect(c5, &QPushButton::clicked, this, &Form6::Command5_Click);
    connect(c6, &QPushButton::clicked, this, &Form6::Command6_Click);
}

// Also used for inhalt.ini, which therefore lies beside the year files.
QString Form6::jahrDatei(const QString& name) const { return QDir(m_kontext.umgebung.jahrOrdner()).filePath(name); }

QString Form6::gewaehlteDatei() const
{
    const QList<QListWidgetItem*> gewaehlt = File1->selectedItems();
    return gewaehlt.isEmpty() ? QString() : gewaehlt.first()->text();
}

int Form6::gewaehlterMonat() const
{
    const QList<QListWidgetItem*> gewaehlt = List1->selectedItems();
    // The list is in calendar order, so "März" in row 2 gives month 3, and 0 is free to mean that
    // none is selected.
    return gewaehlt.isEmpty() ? 0 : List1->row(gewaehlt.first()) + 1;
}

QStringList Form6::jahresDateien() const
{
    // Names come from the folder listing itself, so they carry no path parts.
    return dateienNachMuster(m_kontext.umgebung.jahrOrdner(), QStringLiteral("Ja*.*"));
}

void Form6::MakeGrid1()
{
    // The month view may have enlarged the grid; both views start from 15 rows again.
    Grid1->setRowCount(Zeilen);
    Grid1->Clear();
    const QStringList& koepfe = jahresKoepfe();
    for (int c = 0; c < Spalten; ++c)
        Grid1->setzeZelle(0, c, koepfe[c]);
    for (int r = 1; r <= 12; ++r)
        Grid1->setzeZelle(r, 0, monatsNamen()[r - 1]);
    Grid1->setzeZelle(SummenZeile, 0, QStringLiteral("Summe"));
    Grid1->setzeZelle(PreisZeile, 0, QStringLiteral("Preis [EU]"));
    for (int c = 4; c < Spalten; ++c)
        Grid1->setColWidth(c, 700);
}

// Needs List100 loaded and MakeGrid1 done. monatsFelder returns 13 fields even for a missing line,
// which matches columns 1 to 13, so the index stays in range.
void Form6::MakeGrid1_Value()
{
    for (int r = 1; r <= 12; ++r) {
        const QStringList felder = monatsFelder(List100.value(r));
        for (int c = 1; c < Spalten; ++c)
            Grid1->setzeZelle(r, c, felder[c - 1]);
    }
}

// Writes into the grid's current row, so the caller must call setRow first. `monat` selects the
// line of List100, not the row.
void Form6::MakeGrid1_Value_Monat(int monat, const QString& zeilenText)
{
    const int r = Grid1->Row();
    Grid1->setzeZelle(r, 0, zeilenText);
    const QStringList felder = monatsFelder(List100.value(monat));
    for (int c = 1; c < Spalten; ++c)
        Grid1->setzeZelle(r, c, felder[c - 1]);
}

// Adds up the cell texts, not List100, so it must run after MakeGrid1_Value.
void Form6::MakeGrid1_Summe()
{
    for (int c : SummenSpalten) {
        QStringList zellen;
        for (int r = 1; r <= 12; ++r)
            zellen.append(Grid1->zelle(r, c));
        // Row and column choose the cell that the alignment and text calls below then change.
        Grid1->setRow(SummenZeile);
        Grid1->setCol(c);
        Grid1->setCellAlignment(RechtsUnten);
        Grid1->setText(vorzeichenSpalte(spaltenSumme(zellen)));
    }
}

void Form6::MakeGrid1_Preis()
{
    // A missing price line reads as empty prices: the costs are then 0.
    const std::array<float, 6> preise = preisFelder(List100.value(13));
    std::array<std::int64_t, 3> summen{};
    // Reads the sums back from the sum row, so MakeGrid1_Summe must have run before. Columns 1 to
    // 3 are gas, water and electricity, the order jahresKosten expects.
    for (int c = 1; c <= 3; ++c)
        summen[c - 1] = rundeGerade(Val(Grid1->zelle(SummenZeile, c)));
    const std::array<std::int64_t, 3> kosten = jahresKosten(summen, preise);
    for (int c = 1; c <= 3; ++c) {
        Grid1->setRow(PreisZeile);
        Grid1->setCol(c);
        Grid1->setCellAlignment(RechtsUnten);
        Grid1->setText(vorzeichenSpalte(kosten[c - 1]));
    }
}

void Form6::File1_Click()
{
    const QString datei = gewaehlteDatei();
    if (datei.isEmpty())
        return;
    // A failed load still redraws the view; the result is kept so that Command2_Click refuses to
    // store its sums.
    m_jahrGelesen = Load_Liste(jahrDatei(datei), List100);
    MakeGrid1();
    MakeGrid1_Value();
    MakeGrid1_Summe();
    MakeGrid1_Preis();
    m_ansicht = Ansicht::Jahr;
}

// Fills one row per year file with the chosen month. It needs no selected year and leaves an
// existing one selected, which is why saving asks for m_ansicht as well.
void Form6::List1_Click()
{
    const int monat = gewaehlterMonat();
    if (monat < 1)
        return;
    MakeGrid1();
    // Removes the month names and the sum and price labels that MakeGrid1 put into column 0; the
    // headers of the other columns stay.
    for (int r = 0; r < Zeilen; ++r)
        Grid1->setzeZelle(r, 0, QString());
    Grid1->setzeZelle(0, 0, QStringLiteral("Jahr"));
    // More year files than rows: the grid grows, so every year stays visible.
    const int anzahl = File1->count();
    // One row is the header: 14 files just fit into 15 rows, 20 files need 21. This must come
    // before the loop below selects those rows.
    if (anzahl + 1 > Zeilen)
        Grid1->setRowCount(anzahl + 1);
    for (int i = 0; i < anzahl; ++i) {
        // List100 is overwritten for each file and ends up with the last one in the list, so after
        // this view it must not be taken for the selected year.
        const QString name = File1->item(i)->text();
        (void)Load_Liste(jahrDatei(name), List100);
        Grid1->setRow(i + 1);
        MakeGrid1_Value_Monat(monat, name.mid(2, 4));
    }
    m_ansicht = Ansicht::Monat;
}

void Form6::Command1_Click() { close(); }

void Form6::Command2_Click()
{
    // Only the year view's sum row belongs to the chosen file; in the month view row 13 holds
    // another year's month (or nothing), and a file that could not be read shows zeros: either
    // would overwrite the stored sums.
    const QString datei = gewaehlteDatei();
    if (datei.isEmpty() || m_ansicht != Ansicht::Jahr || !m_jahrGelesen)
        return;
    const QString ini = jahrDatei(QStringLiteral("inhalt.ini"));
    const QStringList schluessel{QStringLiteral("Gas"), QStringLiteral("Wasser"), QStringLiteral("Strom")};
    bool ok = true;
    // The call stands before `&& ok` so that all three keys are tried; with ok in front, one
    // failure would skip the rest. The section is the year file's name.
    for (int c = 1; c <= 3; ++c)
        ok = Put_IniWert(ini, datei, schluessel[c - 1], Grid1->zelle(SummenZeile, c)) && ok;
    // Put_IniWert has already refused the link by itself; the check here only decides whether this
    // failure is reported as one.
    if (!ok && istVerknuepfung(ini))
        meldeVerknuepfung(m_kontext.umgebung.logbuch, ini, m_gemeldeteLinks);
}

void Form6::zeigeKurve(QPointer<QWidget>& fenster, QWidget* neu)
{
    // Keeps one window per kind of curve. The QPointer becomes null when its window is destroyed,
    // so a window already deleted is not touched here.
    if (fenster)
        fenster->close();
    fenster = neu;
    neu->show();
    neu->raise();
}

void Form6::Command6_Click()
{
    const QString datei = gewaehlteDatei();
    if (datei.isEmpty())
        return;
    // Loads the file again instead of using List100, which holds another year's lines after the
    // month view.
    QStringList liste;
    (void)Load_Liste(jahrDatei(datei), liste);
    zeigeKurve(m_kurveJahr, new KurvenFenster(QStringLiteral("KurveJahr"), QStringLiteral("Kurve Jahr"),
                                              kurvenJahr(werteJahrAus(datei, liste)), this));
}

namespace {

// Returns one entry per listed file, in list order, even when a file cannot be loaded. The list is
// new in each round, so a failed load cannot pass on the lines of the year before.
QList<JahresAuswertung> alleJahre(const QString& ordner, const QListWidget* dateien)
{
    QList<JahresAuswertung> jahre;
    for (int i = 0; i < dateien->count(); ++i) {
        const QString name = dateien->item(i)->text();
        QStringList liste;
        (void)Load_Liste(QDir(ordner).filePath(name), liste);
        jahre.append(werteJahrAus(name, liste));
    }
    return jahre;
}

}  // namespace

// Needs a selected month but no selected year, since it compares that month across the listed
// files.
void Form6::Command5_Click()
{
    const int monat = gewaehlterMonat();
    if (monat < 1)
        return;
    zeigeKurve(m_kurveMonat,
               new KurvenFenster(QStringLiteral("KurveMonat"), QStringLiteral("Kurve Monat"),
                                 kurvenMonat(monat, alleJahre(m_kontext.umgebung.jahrOrdner(), File1)), this));
}

// Needs no selection. The files are read again on each click, so the curve follows the disk and
// not the grid.
void Form6::Command4_Click()
{
    zeigeKurve(m_kurveSumme, new KurvenFenster(QStringLiteral("KurveSumme"), QStringLiteral("Kurve Summe"),
                                               kurvenSumme(alleJahre(m_kontext.umgebung.jahrOrdner(), File1)), this));
}

// Takes the same evaluation of all listed years as the sum curve, but keeps its own window
// pointer, so both can stay open side by side.
void Form6::Command3_Click()
{
    zeigeKurve(m_kurvePreis, new KurvenFenster(QStringLiteral("KurvePreis"), QStringLiteral("Kurve Preis"),
                                               kurvenPreis(alleJahre(m_kontext.umgebung.jahrOrdner(), File1)), this));
}

}  // namespace warmex
