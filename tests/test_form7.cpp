/*
 * Tests the month window Form7, which joins a year file picked in File1 with the daily archive
 * files of the month picked in List1. Choosing a month loads its days into Grid1 and a statistic
 * into Grid2; Command2 then rewrites that month's line in the year file from three text boxes and
 * the statistic. The year files are listed when the window is built, so tests usually put files in
 * place, call oeffnen, pick a file and a month, write, and compare the bytes. Further cases cover
 * new years, interrupted saves, linked files and opening from Form1.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/widgets/form1.h"
#include "common/ansi.h"
#include "common/vbtext.h"
#include "common/widgets/vbcontrols.h"
#include "tests/testkit.h"
#include "year/archivliste.h"
#include "year/jahresarchiv.h"
#include "year/widgets/form6.h"
#include "year/widgets/form7.h"
#include "year/widgets/vbgrid.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// The folder is read from the environment variable WARMEX_TESTDATA at each call. If the variable
// is unset, the path becomes relative to the working directory.
QString testdaten(const char* name)
{
    return QDir(qEnvironmentVariable("WARMEX_TESTDATA"))
        .filePath(QStringLiteral("jahresarchiv/") + QLatin1String(name));
}

/// A year file of 14 distinct lines, so that every kept line can be recognised.
QByteArray kennzeilen()
{
    QByteArray b;
    for (int i = 0; i < 14; ++i)
        b += "Zeile " + QByteArray::number(i) + ",a,b,\r\n";
    return b;
}

// Keeps the order of the list, so a comparison with the result checks the sorting too.
QStringList eintraege(const QListWidget* liste)
{
    QStringList texte;
    for (int i = 0; i < liste->count(); ++i)
        texte.append(liste->item(i)->text());
    return texte;
}

// Cuts the bytes at each line feed and strips the carriage return. Fourteen complete lines give
// fifteen pieces, the last one empty and dropped, so 14 remain. Both checks are EXPECTs: a wrong
// line end is reported, but the last character is cut off all the same. Empty input gives an empty
// list, which is why callers that have not checked the size read with value() and not with an
// index.
QList<QByteArray> zeilenVon(const QByteArray& bytes)
{
    QList<QByteArray> z = bytes.split('\n');
    EXPECT_TRUE(z.last().isEmpty()) << "the file ends with a line end";
    z.removeLast();
    for (QByteArray& zeile : z) {
        EXPECT_TRUE(zeile.endsWith('\r')) << zeile.constData();
        zeile.chop(1);
    }
    return z;
}

// form is declared after t and so destroyed before it, while the program it was built on still
// exists. It stays null until oeffnen; the helpers that put files in place work without it, those
// that touch controls do not.
struct Fenster {
    TestProgramm t;
    std::unique_ptr<Form7> form;

    /// The year file list is read when the window loads, so files go in first.
    void oeffnen() { form = std::make_unique<Form7>(t.k()); }

    void jahresdatei(const QString& name, const QByteArray& inhalt) { schreibeBytes(jahrPfad(name), inhalt); }
    QString jahrPfad(const QString& name) const { return QDir(t.jahr()).filePath(name); }

    /// A daily archive file as the archive writer leaves it: 20 record lines A001 to A020.
    void tag(const QString& yy, int monat, int tag, const QString& aus8, const QString& ausMax = QStringLiteral("0"))
    {
        // Day 1 of month 2 in year 08 gives 01.02.08.
        const QString datum = mitNullen(tag, 2) + u'.' + mitNullen(monat, 2) + u'.' + yy;
        QString text;
        // Record number and grid column go together: A010 carries the day's maximum and A011 the
        // outside temperature at 8 o'clock, the two values the statistic is made from. The others
        // carry their number times ten, so column 17 shows 170. A018 to A020 have no column in
        // Grid1.
        for (int i = 1; i <= 20; ++i) {
            const QString wert = i == 10 ? ausMax : i == 11 ? aus8 : QString::number(i * 10);
            text += datum + QStringLiteral(";08:00:00;A") + mitNullen(i, 3) + u';' + wert
                    + QStringLiteral(";[°C] Wert %1\r\n").arg(i);
        }
        // The text contains a degree sign, so it is turned into ANSI bytes and not written as
        // UTF-8.
        schreibeBytes(tagesdateiPfad(t.archiv(), tagesdateiStamm(yy, monat, tag)), zuAnsi(text));
    }

    // Looks a control up by its object name and may be used only after oeffnen. W can be a base
    // class, as QWidget is in the layout check.
    template <typename W>
    W* c(const char* name)
    {
        return steuerelement<W>(form.get(), QString::fromLatin1(name));
    }
    VbGrid* grid1() { return c<VbGrid>("Grid1"); }
    VbGrid* grid2() { return c<VbGrid>("Grid2"); }
    QListWidget* file1() { return c<QListWidget>("File1"); }
    QListWidget* list1() { return c<QListWidget>("List1"); }
    void setzeText(const char* name, const QString& text) { c<QLineEdit>(name)->setText(text); }

    // Exactly one entry must carry the name. A failed ASSERT leaves only this helper; the calling
    // test goes on with the selection it had.
    void waehleDatei(const QString& name)
    {
        const QList<QListWidgetItem*> treffer = file1()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(treffer.size(), 1) << name.toStdString();
        file1()->setCurrentItem(treffer.first());
    }
    /// Choosing a month loads it, as a click on the list does.
    void waehleMonat(int monat) { list1()->setCurrentRow(monat - 1); }
    // Goes through the button, so the window's own click handling runs with all its checks.
    void schreiben() { c<VbKnopf>("Command2")->click(); }

    // Rows 0 and 1 hold the lowest and highest 8 o'clock temperature of the month, rows 2 to 8 the
    // number of days in each temperature class, from cold to warm. In these tests -12 falls into
    // row 2, -7 into row 3, -3 into row 4, 0 and 3 into row 5, 7 and 8 into row 6, and 12 into row
    // 7. A number that is not negative has a blank where the minus sign would stand.
    QStringList statistik()
    {
        QStringList s;
        for (int r = 0; r < 9; ++r)
            s.append(grid2()->zelle(r, 1));
        return s;
    }
    // Null when the window holds no message box, which the tests take as proof that nothing was
    // reported to the user.
    QMessageBox* meldung() { return form->findChild<QMessageBox*>(QStringLiteral("Meldung")); }
};

}  // namespace

TEST(Form7, LadenBautDasLeereFensterAuf)
{
    Fenster f;
    // Three of the six names begin with Ja in upper or lower case. In xJa2011.csv the letters
    // stand in the wrong place, so it must be left out.
    for (const char* name : {"Ja2008.csv", "Ja2009.csv", "ja2010.csv", "inhalt.ini", "Notiz.txt", "xJa2011.csv"})
        f.jahresdatei(QString::fromLatin1(name), kennzeilen());
    f.oeffnen();
    Form7& w = *f.form;

    EXPECT_EQ(w.windowTitle(), "Form7");
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint) << "no control box";
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(w.size(), QSize(tw(12765), tw(10545)));

    QStringList dateien;
    for (int i = 0; i < f.file1()->count(); ++i)
        dateien.append(f.file1()->item(i)->text());
    EXPECT_EQ(dateien, (QStringList{"Ja2008.csv", "Ja2009.csv", "ja2010.csv"}))
        << "pattern Ja*.* as Windows matches it";
    EXPECT_TRUE(f.file1()->selectedItems().isEmpty());

    ASSERT_EQ(f.list1()->count(), 12);
    EXPECT_EQ(f.list1()->item(0)->text(), "Januar");
    EXPECT_EQ(f.list1()->item(2)->text(), "März");
    EXPECT_EQ(f.list1()->item(11)->text(), "Dezember");
    EXPECT_EQ(f.list1()->currentRow(), -1);

    VbGrid* g1 = f.grid1();
    // One heading row and 31 days, one day column and 17 values. A day number is therefore also
    // its row, whatever the length of the month.
    ASSERT_EQ(g1->rowCount(), 32);
    ASSERT_EQ(g1->columnCount(), 18);
    EXPECT_EQ(g1->zelle(0, 0), "Tag");
    EXPECT_EQ(g1->zelle(0, 1), "Anz Wasser");
    EXPECT_EQ(g1->zelle(0, 11), "Aus 8 °C");
    EXPECT_EQ(g1->zelle(0, 17), "Vor 8 °C");
    EXPECT_EQ(g1->zelle(1, 0), "01");
    EXPECT_EQ(g1->zelle(31, 0), "31");
    EXPECT_EQ(g1->zelle(1, 1), "");
    EXPECT_EQ(g1->columnWidth(0), tw(400));
    // Columns 1 and 2 keep Qt's default width; a width is expected to be set for column 0 and for
    // 3 to 17 only.
    EXPECT_EQ(g1->columnWidth(1), g1->horizontalHeader()->defaultSectionSize());
    EXPECT_EQ(g1->columnWidth(2), g1->horizontalHeader()->defaultSectionSize());
    for (int c = 3; c <= 17; ++c)
        EXPECT_EQ(g1->columnWidth(c), tw(1000)) << c;
    EXPECT_EQ(f.grid2()->rowCount(), 9);
    EXPECT_EQ(f.grid2()->columnCount(), 2);

    EXPECT_EQ(f.c<QLineEdit>("Text1")->text(), "45");
    EXPECT_EQ(f.c<QLineEdit>("Text2")->text(), "6");
    EXPECT_EQ(f.c<QLineEdit>("Text3")->text(), "270");
    // Label3 stays empty until a month has been loaded. Tests further down use this as a sign that
    // no load took place.
    EXPECT_EQ(f.c<QLabel>("Label3")->text(), "");
    EXPECT_EQ(f.c<QLabel>("Label1")->text(), "8 Uhr Aussentemperatur");
    EXPECT_EQ(f.c<QLabel>("Label2")->text(), "Sommertage > 25 °C");
    EXPECT_EQ(f.c<QLabel>("Label4")->text(), "Gas [qm]");
    EXPECT_EQ(f.c<QLabel>("Label6")->text(), "Wasser [qm]");
    EXPECT_EQ(f.c<QLabel>("Label5")->text(), "Strom [kwh]");
    EXPECT_EQ(f.c<VbKnopf>("Command2")->text(), "Write Jahres Archiv");
    EXPECT_EQ(f.c<VbKnopf>("Command1")->text(), "End");
    EXPECT_EQ(f.c<VbKnopf>("CommandNeu")->text(), "Neues Jahr");
    EXPECT_EQ(f.c<QSpinBox>("JahrNeu")->value(), 2011) << "this year by the clock";

    struct Platz {
        const char* name;
        int links, oben, breite, hoehe;
    };
    const Platz plaetze[] = {
        {"File1", 240, 240, 1215, 3990},  {"List1", 1560, 240, 1215, 3960},   {"Grid1", 2880, 240, 9615, 8055},
        {"Label1", 240, 4440, 2535, 255}, {"Grid2", 240, 4800, 2535, 2415},   {"Label2", 240, 7440, 2535, 255},
        {"Label3", 240, 7800, 2535, 255}, {"Label4", 240, 8280, 1095, 255},   {"Text1", 1440, 8280, 855, 285},
        {"Label6", 240, 8640, 1095, 375}, {"Text2", 1440, 8640, 855, 285},    {"Label5", 240, 9000, 1095, 255},
        {"Text3", 1440, 9000, 855, 285},  {"Command2", 240, 9960, 2535, 375}, {"Command1", 11280, 9960, 1215, 375},
    };
    for (const Platz& p : plaetze)
        EXPECT_EQ(f.c<QWidget>(p.name)->geometry(), QRect(tw(p.links), tw(p.oben), tw(p.breite), tw(p.hoehe)))
            << p.name;
    // The additions sit inside the window and clear of every listed control.
    for (const char* neu : {"JahrNeu", "CommandNeu"}) {
        // Compared with the rectangles of the table above, so a control that moves there has to be
        // changed in the table too.
        const QRect r = f.c<QWidget>(neu)->geometry();
        EXPECT_TRUE(w.rect().contains(r)) << neu;
        for (const Platz& p : plaetze)
            EXPECT_FALSE(r.intersects(f.c<QWidget>(p.name)->geometry())) << neu << " overlaps " << p.name;
    }
}

TEST(Form7, StatistikUeberDieTageDesMonats)
{
    struct Fall {
        const char* datei;
        const char* yy;
        int monat;
        int tage;
    };
    // 2008 and 2032 are leap years and give February 29 days, 2009 gives it 28; January and April
    // add the lengths 31 and 30.
    const Fall faelle[] = {
        {"Ja2008.csv", "08", 2, 29}, {"Ja2009.csv", "09", 2, 28}, {"Ja2032.csv", "32", 2, 29},
        {"Ja2011.csv", "11", 1, 31}, {"Ja2011.csv", "11", 4, 30},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::string(fall.datei) + " month " + std::to_string(fall.monat));
        // A new program and window for each case keep the 31 daily files of one case out of the
        // next.
        Fenster f;
        f.jahresdatei(QString::fromLatin1(fall.datei), kennzeilen());
        // Every day 1 to 31 has a file; the days past the month's end must not count.
        for (int d = 1; d <= 31; ++d)
            f.tag(QString::fromLatin1(fall.yy), fall.monat, d, QStringLiteral("12"), QStringLiteral("25"));
        f.oeffnen();
        f.waehleDatei(QString::fromLatin1(fall.datei));
        f.waehleMonat(fall.monat);
        // The number gets a leading blank: 29 becomes " 29", and Label3 reads "Anzahl:  29" with
        // two blanks. As each day has 12 at 8 o'clock and a maximum of 25, the count in row 7 and
        // the count of summer days both equal the length of the month.
        const QString n = vorzeichenSpalte(fall.tage);
        EXPECT_EQ(f.statistik(), (QStringList{" 12", " 12", " 0", " 0", " 0", " 0", " 0", n, " 0"}));
        EXPECT_EQ(f.c<QLabel>("Label3")->text(), "Anzahl: " + n);
        EXPECT_EQ(f.grid1()->zelle(31, 11), "12") << "all 31 days are loaded";
        EXPECT_EQ(f.grid1()->zelle(31, 10), "25");
        EXPECT_EQ(f.grid1()->zelle(1, 1), "10");
        EXPECT_EQ(f.grid1()->zelle(1, 17), "170");
        EXPECT_EQ(f.grid2()->zelle(7, 0), "< 15 °C");
        EXPECT_EQ(f.grid2()->zelle(8, 0), "> 15 °C ");
    }
}

TEST(Form7, FuenfzehnInKeinerKlasseFuenfundzwanzigEinSommertag)
{
    Fenster f;
    f.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
    // This day sits on two limits at once: 15 belongs neither to "< 15 °C" nor to "> 15 °C ", and
    // a maximum of exactly 25 already makes a summer day. The next day misses that with 24.9.
    f.tag("11", 4, 1, "15", "25");
    f.tag("11", 4, 2, "-3", "24.9");
    f.oeffnen();
    f.waehleDatei(QStringLiteral("Ja2011.csv"));
    f.waehleMonat(4);
    // 28 days without a file count as 0 °C; the day at 15 counts nowhere.
    EXPECT_EQ(f.statistik(), (QStringList{"-3", " 15", " 0", " 0", " 1", " 28", " 0", " 0", " 0"}));
    EXPECT_EQ(f.c<QLabel>("Label3")->text(), "Anzahl:  1");
}

TEST(Form7, MonatOhneTagesdateien)
{
    Fenster f;
    f.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
    f.tag("11", 5, 3, "20");  // another month
    f.oeffnen();
    f.waehleDatei(QStringLiteral("Ja2011.csv"));
    f.waehleMonat(6);
    // The zeros for the 30 missing days exist in the statistic only. The grid must leave the cells
    // of such days empty, so that a missing file cannot be mistaken for a measured 0.
    EXPECT_EQ(f.statistik(), (QStringList{" 0", " 0", " 0", " 0", " 0", " 30", " 0", " 0", " 0"}));
    EXPECT_EQ(f.c<QLabel>("Label3")->text(), "Anzahl:  0");
    for (int d = 1; d <= 31; ++d)
        for (int c = 1; c <= 17; ++c)
            ASSERT_EQ(f.grid1()->zelle(d, c), "") << d << "/" << c;
    EXPECT_EQ(f.grid1()->zelle(15, 0), "15");
}

TEST(Form7, SchreibenBehaeltJedeAndereZeile)
{
    // The first and the last month, whose lines border on lines that belong to no month. Both have
    // 31 days, so one expected line fits both: one day at -3, and the day at 3 together with 29
    // missing days makes 30.
    for (const int monat : {1, 12}) {
        SCOPED_TRACE(monat);
        Fenster f;
        f.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
        f.tag("11", monat, 1, "-3");
        f.tag("11", monat, 2, " 3");
        f.oeffnen();
        f.waehleDatei(QStringLiteral("Ja2011.csv"));
        f.waehleMonat(monat);
        f.schreiben();
        const QList<QByteArray> alt = zeilenVon(kennzeilen());
        const QList<QByteArray> neu = zeilenVon(leseBytes(f.jahrPfad(QStringLiteral("Ja2011.csv"))));
        ASSERT_EQ(neu.size(), 14);
        for (int i = 0; i < 14; ++i) {
            if (i != monat) {
                EXPECT_EQ(neu[i], alt[i]) << i;
            }
        }
        // Fourteen fields, each closed by a comma: the month, the three text boxes, the letter S
        // and the nine rows of Grid2 with their blanks.
        EXPECT_EQ(neu[monat], mitNullen(monat, 2).toLatin1() + ",45,6,270,S,-3, 3, 0, 0, 1, 30, 0, 0, 0,");
    }
}

TEST(Form7, JanuarUndFebruarInEinerOeffnung)
{
    Fenster f;
    ASSERT_TRUE(QFile::copy(testdaten("Ja2008.csv"), f.jahrPfad(QStringLiteral("Ja2008.csv"))));
    ASSERT_TRUE(QFile::copy(testdaten("A080201.csv"), QDir(f.t.archiv()).filePath(QStringLiteral("A080201.csv"))));
    f.tag("08", 1, 31, "-12.5", "1");
    f.oeffnen();
    f.waehleDatei(QStringLiteral("Ja2008.csv"));
    f.waehleMonat(1);
    f.setzeText("Text1", "330");
    f.schreiben();
    f.waehleMonat(2);
    f.setzeText("Text1", "290");
    f.setzeText("Text3", "255");
    f.schreiben();

    const QByteArray original = leseBytes(testdaten("Ja2008.csv"));
    const QList<QByteArray> alt = zeilenVon(original);
    const QList<QByteArray> neu = zeilenVon(leseBytes(f.jahrPfad(QStringLiteral("Ja2008.csv"))));
    ASSERT_EQ(neu.size(), 14);
    EXPECT_EQ(neu[0], alt[0]) << "the header with its \"°\" stays byte for byte";
    // One day at -12.5, written as -12, and 30 missing days make 31. The line must survive the
    // second write, so writing February has to start from the file as January left it.
    EXPECT_EQ(neu[1], "01,330,6,270,S,-12, 0, 1, 0, 0, 30, 0, 0, 0,");
    // February 1 comes from a real daily file: 8 o'clock outside -3, maximum 3.
    EXPECT_EQ(neu[2], "02,290,6,255,S,-3, 0, 0, 0, 1, 28, 0, 0, 0,");
    for (int i = 3; i < 14; ++i)
        EXPECT_EQ(neu[i], alt[i]) << i;
}

TEST(Form7, OhneJahresdateiBleibtAllesStehen)
{
    Fenster f;
    f.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
    f.tag("11", 3, 1, "7");
    f.oeffnen();
    // Marks that a load would overwrite: the daily file of 1 March would put 7 into this cell.
    f.grid1()->setzeZelle(1, 11, QStringLiteral("Marke"));
    f.grid2()->setzeZelle(0, 1, QStringLiteral("Marke"));
    f.waehleMonat(3);
    EXPECT_EQ(f.grid1()->zelle(1, 11), "Marke");
    EXPECT_EQ(f.grid2()->zelle(0, 1), "Marke");
    EXPECT_EQ(f.c<QLabel>("Label3")->text(), "");
    f.schreiben();
    EXPECT_EQ(leseBytes(f.jahrPfad(QStringLiteral("Ja2011.csv"))), kennzeilen());

    // A year file but no month: nothing is written either.
    Fenster g;
    g.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
    g.oeffnen();
    g.waehleDatei(QStringLiteral("Ja2011.csv"));
    g.schreiben();
    EXPECT_EQ(leseBytes(g.jahrPfad(QStringLiteral("Ja2011.csv"))), kennzeilen());
}

// The focus alone chooses nothing: activating the window and tabbing into the month list give the
// lists a current row without selecting it, so no month is loaded and none is written.
TEST(Form7, FokusInDenListenWaehltKeinenMonat)
{
    Fenster f;
    f.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
    f.tag("11", 1, 1, "7");
    f.oeffnen();
    f.form->show();
    f.form->activateWindow();
    // Keyboard focus needs an active window, and the checks on focusWidget depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
    QListWidget* dateien = f.file1();
    ASSERT_EQ(QApplication::focusWidget(), dateien);
    // A real click chooses the year file, so afterwards only the month is missing and the refusal
    // to write can have no other cause.
    QTest::mouseClick(dateien->viewport(), Qt::LeftButton, {}, dateien->visualItemRect(dateien->item(0)).center());
    QTest::keyClick(dateien, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.list1());
    // currentRow says 0 although no item is selected. The chosen month must therefore be taken
    // from the selection; going by the current row would write a January line here.
    ASSERT_EQ(f.list1()->currentRow(), 0) << "the focus makes Januar the list's current row";
    EXPECT_EQ(f.grid1()->zelle(1, 11), "") << "no month chosen, none loaded";
    EXPECT_EQ(f.c<QLabel>("Label3")->text(), "");
    f.schreiben();
    EXPECT_EQ(leseBytes(f.jahrPfad(QStringLiteral("Ja2011.csv"))), kennzeilen()) << "no month chosen, none written";

    // The space bar chooses the month the list stands on.
    QTest::keyClick(f.list1(), Qt::Key_Space);
    EXPECT_EQ(f.grid1()->zelle(1, 11), "7");
    f.schreiben();
    EXPECT_EQ(zeilenVon(leseBytes(f.jahrPfad(QStringLiteral("Ja2011.csv")))).value(1).left(3), "01,");
}

TEST(Form7, AndereJahresdateiGiltErstBeimNaechstenMonatsklick)
{
    Fenster f;
    f.jahresdatei(QStringLiteral("Ja2008.csv"), kennzeilen());
    f.jahresdatei(QStringLiteral("Ja2009.csv"), kennzeilen());
    f.tag("08", 2, 1, "-7");
    f.tag("09", 2, 1, "8");
    f.oeffnen();
    f.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.form.get()));
    f.waehleDatei(QStringLiteral("Ja2008.csv"));
    QListWidget* l = f.list1();
    // A mouse click needs the item's place on screen, hence the shown window and the wait above.
    // Item 1 is Februar.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(1)).center());
    EXPECT_EQ(f.grid1()->zelle(1, 11), "-7");
    f.waehleDatei(QStringLiteral("Ja2009.csv"));
    EXPECT_EQ(f.grid1()->zelle(1, 11), "-7") << "choosing a year file changes nothing yet";
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(1)).center());
    EXPECT_EQ(f.grid1()->zelle(1, 11), "8") << "clicking the same month loads the other year";
    // 8 is the only measured temperature, but the 27 days without a file count as 0 and make the
    // lowest value 0.
    EXPECT_EQ(f.grid2()->zelle(0, 1), " 0");
}

TEST(Form7, KlickAufDenGewaehltenMonatLiestIhnNeu)
{
    Fenster f;
    f.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
    f.tag("11", 3, 1, "7");
    f.oeffnen();
    f.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.form.get()));
    f.waehleDatei(QStringLiteral("Ja2011.csv"));
    QListWidget* l = f.list1();
    const QPoint maerz = l->visualItemRect(l->item(2)).center();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, maerz);
    ASSERT_EQ(f.grid1()->zelle(1, 11), "7");
    // The second day has no file yet and so shows nothing.
    EXPECT_EQ(f.grid1()->zelle(2, 11), "");
    EXPECT_EQ(f.statistik()[0], " 0") << "30 days without a file count as 0 °C";

    // The day's file arrives while the month is shown; clicking the month again shows it.
    f.tag("11", 3, 2, "-12");
    // The item is already current and selected, so Qt reports no change of row or selection for
    // this click. The window has to react to the click itself, or the new file would stay unseen.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, maerz);
    EXPECT_EQ(f.grid1()->zelle(1, 11), "7");
    EXPECT_EQ(f.grid1()->zelle(2, 11), "-12");
    // One day at -12, one at 7 and 29 missing days make the 31 days of March.
    EXPECT_EQ(f.statistik(), (QStringList{"-12", " 7", " 1", " 0", " 0", " 29", " 1", " 0", " 0"}));
}

TEST(Form7, JahreslistenNehmenNamenOhneEndung)
{
    // "Ja*.*" as Windows lists it: a name without a dot matches too, nothing hidden, no folder.
    struct Name {
        const char* name;
        bool gelistet;
    };
    // Upper and lower case are treated alike, and names with a leading dot are hidden on Unix. The
    // second of those has the shape of the temporary file that a save works on, so a save under
    // way must not show up as a year.
    const Name namen[] = {
        {"Ja2044", true},         {"Ja2045.csv", true},   {"JA2046.CSV", true},
        {"Ja2047.csv.alt", true}, {".Ja2048.csv", false}, {".Ja2045.csv.Ab12cD.tmp", false},
        {"xJa2049", false},       {"Jx2050", false},
    };
    Fenster f;
    QStringList erwartet;
    for (const Name& n : namen) {
        f.jahresdatei(QString::fromLatin1(n.name), kennzeilen());
        if (n.gelistet)
            erwartet.append(QString::fromLatin1(n.name));
    }
    for (const char* ordner : {"Ja2051", "Ja2052.csv"})
        ASSERT_TRUE(QDir(f.t.jahr()).mkdir(QString::fromLatin1(ordner)));
    // The lists sort without regard to case: JA2046.CSV belongs between Ja2045.csv and
    // Ja2047.csv.alt, where a case-sensitive sort would put it first.
    erwartet.sort(Qt::CaseInsensitive);

    f.oeffnen();
    EXPECT_EQ(eintraege(f.file1()), erwartet) << "Form7";
    // Form6 lists the same folder and has to apply the same rule as Form7.
    Form6 form6(f.t.k());
    EXPECT_EQ(eintraege(form6.findChild<QListWidget*>(QStringLiteral("File1"))), erwartet) << "Form6";

    // The file without a dot serves as a year file like any other: its month line is written.
    f.tag("44", 5, 1, "4");
    // The year has to come out of the name without the help of an extension: Ja2044 leads to the
    // daily files of year 44.
    f.waehleDatei(QStringLiteral("Ja2044"));
    f.waehleMonat(5);
    f.schreiben();
    EXPECT_EQ(zeilenVon(leseBytes(f.jahrPfad(QStringLiteral("Ja2044")))).value(5).left(20), "05,45,6,270,S, 0, 4,");
}

TEST(Form7, SchreibenNimmtDieStatistikDerGewaehltenDateiUndDesMonats)
{
    // The month line must never carry another year's temperatures, nor empty ones because the
    // month was chosen before the year file.
    Fenster f;
    f.jahresdatei(QStringLiteral("Ja2008.csv"), kennzeilen());
    f.jahresdatei(QStringLiteral("Ja2009.csv"), kennzeilen());
    f.tag("08", 2, 1, "-7");
    f.tag("09", 2, 1, "8");
    f.oeffnen();
    // No year file is chosen yet, so this loads nothing. schreiben must load the month for the
    // file chosen by then before it builds the line.
    f.waehleMonat(2);
    f.waehleDatei(QStringLiteral("Ja2008.csv"));
    f.schreiben();
    EXPECT_EQ(zeilenVon(leseBytes(f.jahrPfad(QStringLiteral("Ja2008.csv")))).value(2),
              "02,45,6,270,S,-7, 0, 0, 1, 0, 28, 0, 0, 0,");
    // Only the file changes and no month is clicked, so the grid still shows 2008 until schreiben
    // loads 2009. The days then add up to 27 + 1 = 28, after 1 + 28 = 29 for the leap year.
    f.waehleDatei(QStringLiteral("Ja2009.csv"));
    f.schreiben();
    EXPECT_EQ(zeilenVon(leseBytes(f.jahrPfad(QStringLiteral("Ja2009.csv")))).value(2),
              "02,45,6,270,S, 0, 8, 0, 0, 0, 27, 1, 0, 0,");
    EXPECT_EQ(f.grid1()->zelle(1, 11), "8") << "the window shows what was written";
}

TEST(Form7, KommaImVerbrauch)
{
    // A decimal comma is stored as a point; the line keeps its 14 fields.
    {
        Fenster f;
        f.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
        f.oeffnen();
        f.waehleDatei(QStringLiteral("Ja2011.csv"));
        f.waehleMonat(5);
        f.setzeText("Text1", "45,5");
        f.setzeText("Text2", "6.25");
        // Not a number, yet stored as typed: a box may hold words as long as the line keeps its
        // shape.
        f.setzeText("Text3", "ca. 270");
        f.schreiben();
        EXPECT_EQ(f.meldung(), nullptr);
        const QList<QByteArray> neu = zeilenVon(leseBytes(f.jahrPfad(QStringLiteral("Ja2011.csv"))));
        ASSERT_EQ(neu.size(), 14);
        EXPECT_EQ(neu[5], "05,45.5,6.25,ca. 270,S, 0, 0, 0, 0, 0, 31, 0, 0, 0,");
        EXPECT_EQ(f.c<QLineEdit>("Text1")->text(), "45,5") << "the box keeps what was typed";
    }
    // Text that would still split the line is refused with a message, and nothing is written.
    struct Fall {
        const char* box;
        QString text;
        const char* name;
    };
    // A single comma passes if the text has no point, as 45,5 did above. Two commas, or a point
    // and a comma together, are refused, and so is a line feed, which would end the line too
    // early.
    const Fall faelle[] = {
        {"Text1", QStringLiteral("1,2,3"), "Gas [qm]"},
        {"Text2", QStringLiteral("1.234,5"), "Wasser [qm]"},
        {"Text3", QStringLiteral("27\n0"), "Strom [kwh]"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.box);
        Fenster f;
        f.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
        f.oeffnen();
        f.waehleDatei(QStringLiteral("Ja2011.csv"));
        f.waehleMonat(5);
        f.setzeText(fall.box, fall.text);
        // Makes sure the box really holds the text, line feed included; otherwise the refusal
        // below would prove nothing.
        ASSERT_EQ(f.c<QLineEdit>(fall.box)->text(), fall.text);
        f.schreiben();
        EXPECT_EQ(leseBytes(f.jahrPfad(QStringLiteral("Ja2011.csv"))), kennzeilen());
        QMessageBox* box = f.meldung();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        // The message repeats what was typed. As plain text, a character such as < is shown and
        // not read as markup.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_TRUE(box->text().startsWith(QString::fromUtf8(fall.name) + QStringLiteral(": \"")))
            << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(QStringLiteral("nichts geschrieben")));
        if (fall.text.contains(u'\n'))
            speichereBild(box, QStringLiteral("form7_meldung"));
    }
}

TEST(Form7, VerschwundeneJahresdateiWirdNichtNeuAngelegt)
{
    Fenster f;
    f.jahresdatei(QStringLiteral("Ja2011.csv"), kennzeilen());
    f.oeffnen();
    f.waehleDatei(QStringLiteral("Ja2011.csv"));
    f.waehleMonat(1);
    // Removed after the list was read, so the name is still selected though the file is gone. The
    // window has to notice this at the moment of writing.
    ASSERT_TRUE(QFile::remove(f.jahrPfad(QStringLiteral("Ja2011.csv"))));
    f.schreiben();
    EXPECT_FALSE(QFile::exists(f.jahrPfad(QStringLiteral("Ja2011.csv"))));
    EXPECT_EQ(f.meldung(), nullptr) << "as before, silently";
}

TEST(Form7, JahresdateiMitLfZeilenendenWirdNichtGeschrieben)
{
    Fenster f;
    // Both lines end in a bare line feed instead of the \r\n of the other year files. Such a file
    // is refused with its bytes unchanged, and unlike a vanished file it is reported.
    const QByteArray inhalt = "kopf\n01,45,6,270,S,,,,,,,,,,\n";
    f.jahresdatei(QStringLiteral("Ja2026.csv"), inhalt);
    f.oeffnen();
    f.waehleDatei(QStringLiteral("Ja2026.csv"));
    f.waehleMonat(2);
    f.schreiben();
    EXPECT_EQ(leseBytes(f.jahrPfad(QStringLiteral("Ja2026.csv"))), inhalt);
    ASSERT_NE(f.meldung(), nullptr);
    EXPECT_TRUE(f.meldung()->text().startsWith(QStringLiteral("Die Jahresdatei Ja2026.csv konnte nicht geschrieben")));
    speichereBild(f.meldung(), QStringLiteral("form7_meldung_lf"));
}

TEST(Form7, NeuesJahrLegtDieDateiAnUndUeberschreibtNie)
{
    Fenster f;
    f.jahresdatei(QStringLiteral("Ja2010.csv"), kennzeilen());
    f.oeffnen();
    // With Ja2010.csv already present, the new name sorts to index 1 of the list.
    f.c<QSpinBox>("JahrNeu")->setValue(2027);
    f.c<VbKnopf>("CommandNeu")->click();
    const QString pfad = f.jahrPfad(QStringLiteral("Ja2027.csv"));
    ASSERT_TRUE(QFile::exists(pfad));
    EXPECT_EQ(f.meldung(), nullptr);
    ASSERT_EQ(f.file1()->count(), 2);
    EXPECT_EQ(f.file1()->item(1)->text(), "Ja2027.csv");
    ASSERT_EQ(f.file1()->selectedItems().size(), 1);
    EXPECT_EQ(f.file1()->selectedItems().first()->text(), "Ja2027.csv") << "the new year is chosen";

    // The new file takes a month line at once.
    f.waehleMonat(3);
    f.schreiben();
    const QList<QByteArray> zeilen = zeilenVon(leseBytes(pfad));
    ASSERT_EQ(zeilen.size(), 14);
    // March takes the three values the boxes start with and 31 days counted as 0. The lines around
    // it keep the empty form in which a new file is created.
    EXPECT_EQ(zeilen[3], "03,45,6,270,S, 0, 0, 0, 0, 0, 31, 0, 0, 0,");
    EXPECT_EQ(zeilen[2], "02,,,,,,,,,,,,,,");
    EXPECT_EQ(zeilen[13], "Preise,,,,,,,");

    // A second time the file is left alone and the user is told.
    const QByteArray vorher = leseBytes(pfad);
    // JahrNeu still stands at 2027, so this click asks for the same file again.
    f.c<VbKnopf>("CommandNeu")->click();
    EXPECT_EQ(leseBytes(pfad), vorher);
    ASSERT_NE(f.meldung(), nullptr);
    EXPECT_EQ(f.meldung()->text(), "Die Jahresdatei Ja2027.csv gibt es schon. Sie bleibt unverändert.");
    EXPECT_EQ(f.file1()->count(), 2);
}

TEST(Form7, AbgebrochenesSpeichernBleibtUnsichtbarUndWirdBeimStartEntfernt)
{
    Fenster f;
    const QString pfad = f.jahrPfad(QStringLiteral("Ja2024.csv"));
    f.jahresdatei(QStringLiteral("Ja2024.csv"), kennzeilen());
    // A save killed in the middle of its write: the file size limit stops the child there.
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    // The limits are set in the child alone, so the test process keeps its own. _exit is reached
    // only if the save was not cut short; it ends the child without running the exit handlers it
    // inherited from the test process.
    if (kind == 0) {
        // No core file when the signal ends the child.
        const rlimit keinKern{0, 0};
        // 100 bytes: the 14 lines of 50 characters need at least 700, so the write runs into the
        // limit and SIGXFSZ ends the process before any cleanup can run.
        const rlimit hundert{100, 100};
        ::setrlimit(RLIMIT_CORE, &keinKern);
        ::setrlimit(RLIMIT_FSIZE, &hundert);
        (void)Save_Liste(pfad, QStringList(14, QString(50, u'x')));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was cut short";
    // The old file is whole because a save works on a temporary file beside it and not on the year
    // file itself.
    EXPECT_EQ(leseBytes(pfad), kennzeilen());
    // QDir leaves out hidden files unless asked, and the leftover is one. With the year file
    // removed from the result, its name is the only entry left.
    QStringList rest = QDir(f.t.jahr()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(rest.size(), 2) << "the cut save left its temporary file";
    rest.removeAll(QStringLiteral("Ja2024.csv"));
    const QString rueckstand = QDir(f.t.jahr()).filePath(rest.value(0));

    // Neither year window lists it.
    f.oeffnen();
    EXPECT_EQ(eintraege(f.file1()), QStringList{QStringLiteral("Ja2024.csv")});
    Form6 form6(f.t.k());
    EXPECT_EQ(eintraege(form6.findChild<QListWidget*>(QStringLiteral("File1"))),
              QStringList{QStringLiteral("Ja2024.csv")});

    // A start keeps it while it may belong to a save under way, and removes it once it is a
    // day old; files of other names stay, however old.
    const auto altern = [](const QString& datei) {
        QFile d(datei);
        ASSERT_TRUE(d.open(QIODevice::Append));
        ASSERT_TRUE(d.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    };
    (void)Programm(f.t.programm->umgebung());
    EXPECT_TRUE(QFile::exists(rueckstand)) << "a fresh one is kept";
    // Near misses: a year file name with an addition, a hidden .tmp without a year in its name,
    // and one whose part before .tmp contains a hyphen. Names that are swept have six letters or
    // digits there, as in Zz09aB.
    const QStringList fremde{QStringLiteral("Ja2024.csv.backup"), QStringLiteral(".notiz.tmp"),
                             QStringLiteral(".Ja2024.csv.abc-12.tmp")};
    for (const QString& name : fremde) {
        f.jahresdatei(name, "meins");
        altern(f.jahrPfad(name));
    }
    altern(rueckstand);
    // The folder of the daily files is swept by the same rule as that of the year files.
    const QString tagesrest = QDir(f.t.archiv()).filePath(QStringLiteral(".A240101.csv.Zz09aB.tmp"));
    schreibeBytes(tagesrest, "halb");
    altern(tagesrest);
    (void)Programm(f.t.programm->umgebung());
    EXPECT_FALSE(QFile::exists(rueckstand));
    EXPECT_FALSE(QFile::exists(tagesrest));
    for (const QString& name : fremde)
        EXPECT_EQ(leseBytes(f.jahrPfad(name)), "meins") << name.toStdString();
    EXPECT_EQ(leseBytes(pfad), kennzeilen());
}

TEST(Form7, VerknuepfteJahresdateiWirdNieBeschriebenUndEinmalGemeldet)
{
    Fenster f;
    QTemporaryDir aussen;
    const QString opfer = aussen.filePath(QStringLiteral("opfer.csv"));
    const QString weg = aussen.filePath(QStringLiteral("weg.csv"));
    schreibeBytes(opfer, kennzeilen());
    schreibeBytes(weg, kennzeilen());
    // Both links exist before oeffnen, so the list contains them. Ja2024.csv keeps its target,
    // while the target of Ja2025.csv disappears after the list was read.
    ASSERT_TRUE(QFile::link(opfer, f.jahrPfad(QStringLiteral("Ja2024.csv"))));
    ASSERT_TRUE(QFile::link(weg, f.jahrPfad(QStringLiteral("Ja2025.csv"))));
    f.oeffnen();
    ASSERT_TRUE(QFile::remove(weg));  // dangling from now on
    // Created only now, so that it collects what the writes report and nothing from opening the
    // window.
    Fehlerausgabe fehler;
    for (const char* name : {"Ja2024.csv", "Ja2025.csv"}) {
        SCOPED_TRACE(name);
        f.waehleDatei(QString::fromLatin1(name));
        f.waehleMonat(1);
        for (int mal = 0; mal < 2; ++mal) {
            // Removes the box of the attempt before, so the last check speaks for the final write
            // alone, the one through the dangling link. If there is no box, deleting null does
            // nothing.
            delete f.meldung();
            f.schreiben();
        }
    }
    const QByteArray meldungen = fehler.text();
    // Two writes for each of the two links, four in all, but two messages: a path already reported
    // stays quiet.
    EXPECT_EQ(meldungen.count("warmex: "), 2) << "once per path:\n" << meldungen.constData();
    EXPECT_TRUE(meldungen.contains("Ja2024.csv") && meldungen.contains("Ja2025.csv")) << meldungen.constData();
    EXPECT_EQ(leseBytes(opfer), kennzeilen());
    // Hidden entries are listed as well, so a temporary file beside the target would show, and so
    // would a weg.csv created anew through its link.
    EXPECT_EQ(QDir(aussen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("opfer.csv")})
        << "nothing created outside";
    // A save that moves a finished file into place would turn the link into a regular file, so the
    // link itself has to be checked besides its target.
    EXPECT_TRUE(QFileInfo(f.jahrPfad(QStringLiteral("Ja2024.csv"))).isSymLink());
    EXPECT_EQ(f.meldung(), nullptr) << "a dangling link is passed over silently, as a vanished file";
}

TEST(Form7, EndSchliesstDasFenster)
{
    TestProgramm t;
    QPointer<Form7> w = new Form7(t.k());
    w->show();
    w->findChild<VbKnopf*>(QStringLiteral("Command1"))->click();
    // Closing hides the window at once, but its deletion waits for the posted events delivered in
    // the next step. Until then w may still be used.
    EXPECT_FALSE(w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "closing discards the window";
}

TEST(Form7, JahresknoepfeDesHauptfensters)
{
    TestProgramm t;
    // With this switch on, both year buttons are visible. It is set before Form1 is built from the
    // same program.
    t.k().umgebung.jahresArchiv = true;  // --year-archive
    Form1 haupt(t.betrieb());
    haupt.show();
    auto* monat = haupt.findChild<VbKnopf*>(QStringLiteral("Command22"));
    auto* jahr = haupt.findChild<VbKnopf*>(QStringLiteral("Command21"));
    ASSERT_NE(monat, nullptr);
    ASSERT_NE(jahr, nullptr);
    EXPECT_TRUE(monat->isVisible());
    EXPECT_TRUE(jahr->isVisible());

    monat->click();
    const QList<Form7*> offen = haupt.findChildren<Form7*>();
    ASSERT_EQ(offen.size(), 1);
    EXPECT_TRUE(offen.first()->isVisible());
    EXPECT_TRUE(offen.first()->isWindow());
    monat->click();
    EXPECT_EQ(haupt.findChildren<Form7*>().size(), 1) << "a second click shows the same window";

    jahr->click();
    ASSERT_EQ(haupt.findChildren<Form6*>().size(), 1);
    EXPECT_TRUE(haupt.findChildren<Form6*>().first()->isVisible());
    // Both are windows of their own on the desktop: the main window can be brought forward.
    for (QWidget* w : {static_cast<QWidget*>(offen.first()), static_cast<QWidget*>(haupt.findChild<Form6*>())}) {
        ASSERT_NE(w->windowHandle(), nullptr);
        // The opposite of Form5 and frmAbout, whose transient parent is the main window: a window
        // with such a parent is kept above it by the window manager.
        EXPECT_EQ(w->windowHandle()->transientParent(), nullptr) << w->objectName().toStdString();
    }
}

TEST(Form7, BildMitGeladenemMonat)
{
    Fenster f;
    ASSERT_TRUE(QFile::copy(testdaten("Ja2008.csv"), f.jahrPfad(QStringLiteral("Ja2008.csv"))));
    f.jahresdatei(QStringLiteral("Ja2009.csv"), kennzeilen());
    ASSERT_TRUE(QFile::copy(testdaten("A080201.csv"), QDir(f.t.archiv()).filePath(QStringLiteral("A080201.csv"))));
    // 28 values for the days 2 to 29, hence the index d - 2 below. Day 1 comes from the copied
    // daily file.
    const char* aus8[] = {"-8", "-11", "-6", "-2", "0", "1", "3", "4", "2",  "-1", "5", "7", "6", "9",
                          "11", "12",  "8",  "4",  "3", "2", "1", "0", "-1", "-4", "2", "6", "9", "10"};
    // The maximum d % 7 + 2 runs from 2 to 8, so no day becomes a summer day.
    for (int d = 2; d <= 29; ++d)
        f.tag("08", 2, d, QString::fromLatin1(aus8[d - 2]), QString::number(d % 7 + 2));
    f.oeffnen();
    f.waehleDatei(QStringLiteral("Ja2008.csv"));
    f.waehleMonat(2);
    f.form->show();
    speichereBild(f.form.get(), QStringLiteral("form7"));
    // -11 belongs to day 3 and 12 to day 17. The -3 of day 1 lies between them and changes neither
    // value.
    EXPECT_EQ(f.statistik()[0], "-11");
    EXPECT_EQ(f.statistik()[1], " 12");
}
