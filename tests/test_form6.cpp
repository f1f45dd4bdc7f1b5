/*
 * Checks the archive window Form6, which reads the year files of a folder and shows them as a year
 * view, a month view over all years, or curves. Fenster fills the folder before it creates the
 * form, and the tests then choose in the two lists and press buttons as a user would. Choosing a
 * file in File1 fills the grid with months, sums and prices; choosing in List1 fills it with one
 * row per year. Save writes the sums of the chosen year to inhalt.ini. The last two tests call the
 * curve functions directly on prepared lines.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "common/widgets/vbcontrols.h"
#include "tests/testkit.h"
#include "year/jahressummen.h"
#include "year/widgets/form6.h"
#include "year/widgets/kurven.h"
#include "year/widgets/vbgrid.h"

using namespace warmex;
using namespace warmex::test;

namespace {

/// The year folder with Ja2007.csv (only March filled), Ja2008.csv (a whole year with prices)
/// and Ja2009.csv (cut off in the middle of its first month line).
struct Fenster {
    // The files must be in place before the form is created, as its list shows the folder as read
    // then; tests that add year files later create another Form6. With an empty ini no settings
    // file is written, so a test can see whether Save creates one.
    explicit Fenster(const QByteArray& ini = {})
    {
        const QDir daten(qEnvironmentVariable("WARMEX_TESTDATA") + QStringLiteral("/jahresuebersicht"));
        for (const QString& name : daten.entryList(QDir::Files))
            schreibeBytes(QDir(t.jahr()).filePath(name), leseBytes(daten.filePath(name)));
        if (!ini.isEmpty())
            schreibeBytes(iniPfad(), ini);
        form = new Form6(t.k());
    }
    // Deletes the form while t still exists, since members go only after this body. A test may put
    // a new form in place of the old one, provided it deletes the old one itself.
    ~Fenster() { delete form; }

    QString iniPfad() const { return QDir(t.jahr()).filePath(QStringLiteral("inhalt.ini")); }
    VbGrid* grid() { return steuerelement<VbGrid>(form, QStringLiteral("Grid1")); }
    QListWidget* liste(const char* name) { return steuerelement<QListWidget>(form, QString::fromLatin1(name)); }
    // Goes through the button itself, so its signal connection is tested along with the handler.
    void klicke(const char* name) { steuerelement<QPushButton>(form, QString::fromLatin1(name))->click(); }
    void waehleJahr(const QString& datei)
    {
        QListWidget* l = liste("File1");
        // An unknown name gives a null item, so nothing gets chosen. Qt reports a change of
        // current item only if it differs, so choosing the file that is already current does not
        // load it again; a test that needs a reload picks another file in between.
        l->setCurrentItem(l->findItems(datei, Qt::MatchExactly).value(0));
    }
    // Months count from 1 and rows from 0, so March, 3, is row 2.
    void waehleMonat(int monat) { liste("List1")->setCurrentRow(monat - 1); }
    // Returns as many texts as the grid has columns, with the row heading first. Comparisons must
    // therefore cover the full width or cut the list with mid.
    QStringList zeile(int r)
    {
        QStringList z;
        for (int c = 0; c < grid()->columnCount(); ++c)
            z.append(grid()->zelle(r, c));
        return z;
    }
    QStringList spalte(int c)
    {
        QStringList s;
        for (int r = 0; r < grid()->rowCount(); ++r)
            s.append(grid()->zelle(r, c));
        return s;
    }
    Qt::Alignment ausrichtung(int r, int c)
    {
        const QTableWidgetItem* it = grid()->item(r, c);
        // A cell without an item and an item without an alignment both give the empty value, so
        // the caller can check that formatting is gone without knowing which of the two applies.
        return it ? Qt::Alignment(it->data(Qt::TextAlignmentRole).toInt()) : Qt::Alignment();
    }

    TestProgramm t;
    Form6* form = nullptr;
};

// The count comes first and the value second: n empty strings, used to fill up expected rows.
QStringList leer(int n) { return QStringList(n, QString()); }

}  // namespace

TEST(Form6, LadenUndLage)
{
    Fenster f;
    EXPECT_EQ(f.form->windowTitle(), "Warmexsarchiv");
    EXPECT_EQ(f.form->size(), QSize(tw(13935), tw(6060)));
    // Entries without a text are the lists and the grid. The null also guards the cast below,
    // which is valid for push buttons only.
    const struct {
        const char* name;
        int x, y, b, h;
        const char* text;
    } lage[] = {
        {"File1", 120, 240, 1215, 3990, nullptr},           {"List1", 1440, 240, 1215, 3960, nullptr},
        {"Grid1", 2760, 240, 11055, 4095, nullptr},         {"Command6", 120, 4440, 1215, 375, "Kurve Jahr"},
        {"Command5", 1440, 4440, 1215, 375, "Kurve Monat"}, {"Command4", 2760, 4440, 1335, 375, "Kurve Summe"},
        {"Command3", 2760, 4920, 1335, 375, "Kurve Preis"}, {"Command2", 7200, 5280, 1335, 375, "Save"},
        {"Command1", 12480, 5520, 1215, 375, "End"},
    };
    for (const auto& l : lage) {
        auto* w = f.form->findChild<QWidget*>(QString::fromLatin1(l.name));
        ASSERT_NE(w, nullptr) << l.name;
        EXPECT_EQ(w->geometry(), QRect(tw(l.x), tw(l.y), tw(l.b), tw(l.h))) << l.name;
        if (l.text) {
            EXPECT_EQ(static_cast<QPushButton*>(w)->text(), QString::fromUtf8(l.text)) << l.name;
        }
    }
    // The settings file in the same folder is no year file.
    schreibeBytes(f.iniPfad(), "[Ja2008.csv]\r\n");
    // A second form reads the folder afresh, now with the settings file in it. The count of 3
    // shows that the file is filtered out.
    Form6 neu(f.t.k());
    const QListWidget* dateien = neu.findChild<QListWidget*>(QStringLiteral("File1"));
    ASSERT_EQ(dateien->count(), 3);
    EXPECT_EQ(dateien->item(0)->text(), "Ja2007.csv");
    EXPECT_EQ(dateien->item(2)->text(), "Ja2009.csv");
    ASSERT_EQ(f.liste("List1")->count(), 12);
    EXPECT_EQ(f.liste("List1")->item(2)->text(), QStringLiteral("März"));
    // One header row, twelve months, the sums and the prices make 15; the row heading and thirteen
    // values make 14 columns.
    EXPECT_EQ(f.grid()->rowCount(), 15);
    EXPECT_EQ(f.grid()->columnCount(), 14);
    EXPECT_EQ(f.zeile(0), leer(14)) << "the grid stays empty until a choice is made";
}

TEST(Form6, JahresansichtMitSummenUndKosten)
{
    Fenster f;
    f.waehleJahr(QStringLiteral("Ja2008.csv"));
    EXPECT_EQ(f.form->ansicht(), Form6::Ansicht::Jahr);
    EXPECT_EQ(f.zeile(0), jahresKoepfe());
    EXPECT_EQ(f.spalte(0).mid(1), monatsNamen() + QStringList({"Summe", "Preis [EU]"}));
    // The leading spaces matter: the first fields appear as they stand in the file, while
    // calculated numbers such as the sums carry a space in front. Trimming either side would hide
    // a difference in the output.
    EXPECT_EQ(f.zeile(1).mid(1),
              (QStringList{"120", "2.5", "250", "S", "-14", " 4", " 3", " 8", " 12", " 8", " 0", " 0", " 0"}));
    // Water: 2.5 + 2.5 rounds to 4 on the way, so the year gives 100, not 101.
    EXPECT_EQ(f.zeile(13), (QStringList{"Summe", " 1000", " 100", " 3000", "", "", "", " 5", " 19", " 50", " 84", " 66",
                                        " 69", " 73"}));
    // Only gas, water and electricity have a price, so four filled cells and ten empty ones make
    // up the 14 columns.
    EXPECT_EQ(f.zeile(14), QStringList({"Preis [EU]", " 746", " 264", " 794"}) + leer(10));
    for (int c : {1, 3, 7, 13})
        EXPECT_EQ(f.ausrichtung(13, c), Qt::AlignRight | Qt::AlignBottom) << c;
    EXPECT_EQ(f.ausrichtung(14, 2), Qt::AlignRight | Qt::AlignBottom);
    EXPECT_EQ(f.grid()->columnWidth(4), tw(700));
    EXPECT_EQ(f.grid()->columnWidth(13), tw(700));
    f.form->show();
    speichereBild(f.form, QStringLiteral("form6_jahr"));

    // Empty fields show as empty cells and count 0; an empty price line costs nothing.
    f.waehleJahr(QStringLiteral("Ja2007.csv"));
    // January, February, April and December stand for the unfilled months; row 3, March, is the
    // one with data.
    for (int r : {1, 2, 4, 12})
        EXPECT_EQ(f.zeile(r).mid(1), leer(13)) << r;
    // With a single filled month the sums are that month's own values, 130, 8 and 260. Columns 4
    // to 6 stay blank because they are not added up. The result also shows that nothing of the
    // 2008 sums has been carried over.
    EXPECT_EQ(f.zeile(13),
              (QStringList{"Summe", " 130", " 8", " 260", "", "", "", " 0", " 2", " 9", " 18", " 2", " 0", " 0"}));
    EXPECT_EQ(f.zeile(14), QStringList({"Preis [EU]", " 0", " 0", " 0"}) + leer(10));

    // A file cut off in its first month line and without a price line still shows what it holds.
    f.waehleJahr(QStringLiteral("Ja2009.csv"));
    EXPECT_EQ(f.zeile(1), QStringList({"Januar", "45", "6", "2"}) + leer(10));
    // January is the only month there is, so the sums repeat its three values. Fields beyond the
    // cut count as empty.
    EXPECT_EQ(f.zeile(13).mid(1, 3), (QStringList{" 45", " 6", " 2"}));
    EXPECT_EQ(f.zeile(14).mid(1, 3), (QStringList{" 0", " 0", " 0"}));
}

TEST(Form6, MonatsansichtUeberAlleJahre)
{
    Fenster f;
    // The year view is opened first on purpose: its sums, prices and alignment are then in the
    // grid and have to be cleared by the month view.
    f.waehleJahr(QStringLiteral("Ja2008.csv"));
    f.waehleMonat(3);
    EXPECT_EQ(f.form->ansicht(), Form6::Ansicht::Monat);
    EXPECT_EQ(f.zeile(0), QStringList{"Jahr"} + jahresKoepfe().mid(1));
    EXPECT_EQ(f.zeile(1),
              (QStringList{"2007", "130", "8", "260", "S", "-5", " 10", " 0", " 2", " 9", " 18", " 2", " 0", " 0"}));
    EXPECT_EQ(f.zeile(2),
              (QStringList{"2008", "100", "9", "250", "S", "-3", " 12", " 0", " 0", " 5", " 20", " 6", " 0", " 0"}));
    EXPECT_EQ(f.zeile(3), QStringList{"2009"} + leer(13)) << "a year without that month line";
    // These rows held months, sums and prices a moment ago. Three years fill rows 1 to 3, so
    // anything left below would be stale.
    for (int r = 4; r <= 14; ++r)
        EXPECT_EQ(f.zeile(r), leer(14)) << r;
    EXPECT_EQ(f.ausrichtung(13, 1), Qt::Alignment()) << "the year view's formatting goes with it";
    speichereBild(f.form, QStringLiteral("form6_monat"));

    // Choosing a year brings the month names back.
    f.waehleJahr(QStringLiteral("Ja2007.csv"));
    EXPECT_EQ(f.spalte(0).mid(1, 12), monatsNamen());
}

TEST(Form6, MonatsansichtMitMehrJahrenAlsZeilen)
{
    Fenster f;
    // Thirteen more years, 1990 to 2002, join the three test files. That makes 16 rows of data,
    // more than the 14 below the header of the normal grid, so the grid has to grow.
    for (int jahr = 1990; jahr < 2003; ++jahr)
        schreibeBytes(QDir(f.t.jahr()).filePath(QStringLiteral("Ja%1.csv").arg(jahr)),
                      "Kopf\r\n01,1,2,3,S,,,,,,,,,,\r\n");
    // The form in f was created before these files existed, so the test uses one of its own.
    Form6 form(f.t.k());
    auto* grid = form.findChild<VbGrid*>(QStringLiteral("Grid1"));
    form.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(0);
    ASSERT_EQ(grid->rowCount(), 17) << "16 years and the header";
    EXPECT_EQ(grid->zelle(1, 0), "1990");
    EXPECT_EQ(grid->zelle(1, 1), "1");
    EXPECT_EQ(grid->zelle(16, 0), "2009");
    EXPECT_EQ(grid->zelle(16, 1), "45");
    // The year view has its 15 rows again.
    form.findChild<QListWidget*>(QStringLiteral("File1"))->setCurrentRow(0);
    // Must shrink back, or two rows of the month view would remain under the price line. Row 0 of
    // the list is Ja1990.csv, whose only month has gas 1, hence the sum " 1".
    EXPECT_EQ(grid->rowCount(), 15);
    EXPECT_EQ(grid->zelle(13, 1), " 1");
}

TEST(Form6, SaveSchreibtDieSummenInInhaltIni)
{
    const QByteArray andere = "[Ja2007.csv]\r\nGas= 130\r\n\r\n";
    // Section and key are spelled in another case than the program writes them, to test that an
    // existing entry is still found.
    Fenster f(andere + "[JA2008.CSV]\r\ngas= 1\r\n");
    f.klicke("Command2");
    EXPECT_EQ(leseBytes(f.iniPfad()), andere + "[JA2008.CSV]\r\ngas= 1\r\n") << "no year chosen: nothing stored";

    f.waehleJahr(QStringLiteral("Ja2008.csv"));
    f.klicke("Command2");
    // The old section and key keep their spelling and get the new value, and the missing keys are
    // added below. A search that minded case would have appended a second section. The section for
    // Ja2007.csv stays byte for byte the same.
    EXPECT_EQ(leseBytes(f.iniPfad()), andere + "[JA2008.CSV]\r\ngas= 1000\r\nWasser= 100\r\nStrom= 3000\r\n");

    // In the month view row 13 is another year's month (or empty) and must not become the sums.
    f.waehleMonat(3);
    f.klicke("Command2");
    EXPECT_EQ(leseBytes(f.iniPfad()), andere + "[JA2008.CSV]\r\ngas= 1000\r\nWasser= 100\r\nStrom= 3000\r\n");

    // A year file gone since the list was read shows zeros, which must not replace its sums.
    const QByteArray gespeichert = leseBytes(f.iniPfad());
    ASSERT_TRUE(QFile::remove(QDir(f.t.jahr()).filePath(QStringLiteral("Ja2008.csv"))));
    // Ja2008.csv is still the current item, so choosing it again would trigger nothing. The step
    // through Ja2007.csv forces a fresh read, which now finds no file.
    f.waehleJahr(QStringLiteral("Ja2007.csv"));
    f.waehleJahr(QStringLiteral("Ja2008.csv"));
    // Confirms the dangerous state: the grid does show a zero sum, so only a check for the missing
    // file can keep Save from storing it.
    EXPECT_EQ(f.zeile(13).value(1), " 0");
    f.klicke("Command2");
    EXPECT_EQ(leseBytes(f.iniPfad()), gespeichert);

    // A missing settings file is created.
    ASSERT_TRUE(QFile::remove(f.iniPfad()));
    f.waehleJahr(QStringLiteral("Ja2009.csv"));
    f.klicke("Command2");
    // In a new file the program uses its own spelling, the file name as section and capitalised
    // keys, unlike the kept "gas" above.
    EXPECT_EQ(leseBytes(f.iniPfad()), "[Ja2009.csv]\r\nGas= 45\r\nWasser= 6\r\nStrom= 2\r\n");
}

TEST(Form6, VerknuepfteInhaltIniWirdNieBeschriebenUndEinmalGemeldet)
{
    Fenster f;
    QTemporaryDir aussen;
    // Two kinds of link: one to an existing file, whose content must survive, and one to a name
    // that does not exist, where writing through the link would create the file.
    for (const QString& ziel :
         {aussen.filePath(QStringLiteral("opfer.ini")), aussen.filePath(QStringLiteral("neu.ini"))}) {
        SCOPED_TRACE(ziel.toStdString());
        const QByteArray opfer = "[Ja2008.csv]\r\nGas= 1\r\n";
        schreibeBytes(aussen.filePath(QStringLiteral("opfer.ini")), opfer);
        ASSERT_TRUE(QFile::link(ziel, f.iniPfad()));
        f.waehleJahr(QStringLiteral("Ja2008.csv"));
        // Set up after the year has been chosen, so the messages counted belong to the two clicks
        // on Save.
        Fehlerausgabe fehler;
        f.klicke("Command2");
        // The second click must stay silent: the message is given once, not on each attempt.
        f.klicke("Command2");
        const QByteArray meldungen = fehler.text();
        EXPECT_EQ(meldungen.count("warmex: "), 1) << meldungen.constData();
        EXPECT_TRUE(meldungen.contains("inhalt.ini")) << meldungen.constData();
        EXPECT_EQ(leseBytes(aussen.filePath(QStringLiteral("opfer.ini"))), opfer);
        EXPECT_EQ(QDir(aussen.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("opfer.ini")})
            << "nothing created outside";
        // Removes the link and not its target, which clears the name for the next round.
        ASSERT_TRUE(QFile::remove(f.iniPfad()));
        delete f.form;
        // The new form has reported nothing yet, so the second link can be expected to give its
        // own message. It also starts with no year chosen, so that choosing Ja2008.csv counts as a
        // change again.
        f.form = new Form6(f.t.k());
    }
}

// The focus alone chooses nothing: the lists get a current row when the window is activated and
// when Tab moves into them, without a selection, and the grid, "Save" and the curves wait for one.
TEST(Form6, FokusInDenListenWaehltNichts)
{
    Fenster f;
    f.form->show();
    f.form->activateWindow();
    // Focus is handed out only when the window becomes active, which may take a moment; the checks
    // below depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.form));
    QListWidget* dateien = f.liste("File1");
    QListWidget* monate = f.liste("List1");
    ASSERT_EQ(QApplication::focusWidget(), dateien);
    // This is the trap: the list has a current row that nobody picked. Code that asked for the
    // current row instead of the selection would load Ja2007.csv here.
    ASSERT_EQ(dateien->currentRow(), 0) << "the focus makes the first year file the list's current row";
    EXPECT_EQ(f.form->ansicht(), Form6::Ansicht::Leer);
    EXPECT_EQ(f.zeile(1), leer(14)) << "the grid stays empty until a choice is made";
    speichereBild(f.form, QStringLiteral("form6_aktiviert"));
    f.klicke("Command2");
    EXPECT_FALSE(QFile::exists(f.iniPfad())) << "Save with no year file chosen stores nothing";
    f.klicke("Command6");

    QTest::keyClick(dateien, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), monate);
    ASSERT_EQ(monate->currentRow(), 0);
    EXPECT_EQ(f.form->ansicht(), Form6::Ansicht::Leer);
    f.klicke("Command5");
    // Covers both curve clicks above, the year curve and the month curve, as neither may open a
    // window.
    EXPECT_EQ(f.form->findChild<KurvenFenster*>(), nullptr) << "no curve of a year or month not chosen";

    // Keys that move in a list, and the space bar, choose.
    QTest::keyClick(monate, Qt::Key_Down);
    EXPECT_EQ(f.form->ansicht(), Form6::Ansicht::Monat);
    EXPECT_EQ(f.zeile(1).value(0), "2007");
    QTest::keyClick(monate, Qt::Key_Backtab);
    // The space bar selects the row that is already current without moving, so the choice has to
    // be noticed even though the current row does not change.
    QTest::keyClick(dateien, Qt::Key_Space);
    EXPECT_EQ(f.form->ansicht(), Form6::Ansicht::Jahr);
    EXPECT_EQ(f.zeile(13).value(1), " 130") << "the year view of Ja2007.csv";
}

TEST(Form6, KurvenKnoepfeZeigenDieDateien)
{
    Fenster f;
    f.klicke("Command6");
    f.klicke("Command5");
    EXPECT_EQ(f.form->findChild<KurvenFenster*>(), nullptr) << "no year and no month chosen yet";

    f.waehleJahr(QStringLiteral("Ja2008.csv"));
    f.klicke("Command6");
    auto* jahr = f.form->findChild<KurvenFenster*>(QStringLiteral("KurveJahr"));
    ASSERT_NE(jahr, nullptr);
    ASSERT_EQ(jahr->diagramme().size(), 3);
    EXPECT_EQ(jahr->diagramme()[0].titel, "Gas im Jahr 2008");
    EXPECT_EQ(jahr->diagramme()[1].yAchse, "Wasser [qm]");
    // Points count from 0 with January first, so index 11 is December.
    EXPECT_EQ(jahr->diagramme()[0].reihen[0].werte.value(11), 120.0);

    f.waehleMonat(3);
    f.klicke("Command5");
    auto* monat = f.form->findChild<KurvenFenster*>(QStringLiteral("KurveMonat"));
    ASSERT_NE(monat, nullptr);
    EXPECT_EQ(monat->diagramme()[0].kategorien, (QStringList{"2007", "2008", "2009"}));
    const auto& gasMaerz = monat->diagramme()[0].reihen[0].werte;
    // The 2009 file has no March line. Its place on the axis stays, but the value is missing
    // rather than 0, which would draw a drop that never happened.
    EXPECT_EQ(gasMaerz, (QList<std::optional<double>>{130.0, 100.0, std::nullopt})) << "no point for no value";

    f.klicke("Command4");
    auto* summe = f.form->findChild<KurvenFenster*>(QStringLiteral("KurveSumme"));
    ASSERT_NE(summe, nullptr);
    // Diagram 2 is electricity. The values match the sum row of the year view for 2007, 2008 and
    // 2009.
    EXPECT_EQ(summe->diagramme()[2].reihen[0].werte, (QList<std::optional<double>>{260.0, 3000.0, 2.0}));

    f.klicke("Command3");
    auto* preis = f.form->findChild<KurvenFenster*>(QStringLiteral("KurvePreis"));
    ASSERT_NE(preis, nullptr);
    ASSERT_EQ(preis->diagramme().size(), 1);
    // Here a year without prices does give 0 and not a gap, just as its price row shows 0.
    EXPECT_EQ(preis->diagramme()[0].reihen[0].werte, (QList<std::optional<double>>{0.0, 746.0, 0.0}));
    // The charts are larger than the viewer; held above it they would hide its buttons.
    for (QWidget* w : {static_cast<QWidget*>(jahr), static_cast<QWidget*>(preis)}) {
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_EQ(w->windowHandle()->transientParent(), nullptr) << w->objectName().toStdString();
        // The charts are wider than the test screen: the window is shrunk and placed to fit it.
        EXPECT_TRUE(w->screen()->availableGeometry().contains(w->geometry())) << w->objectName().toStdString();
    }
    // The pictures come before the second click on Command4, since that click destroys the window
    // behind summe.
    speichereBild(summe, QStringLiteral("kurve_summe"));
    speichereBild(jahr, QStringLiteral("kurve_jahr"));
    speichereBild(monat, QStringLiteral("kurve_monat"));
    speichereBild(preis, QStringLiteral("kurve_preis"));

    // A second click replaces the window instead of piling them up.
    f.klicke("Command4");
    // The replaced window is only marked for deletion by then; delivering the event removes it, so
    // that the count sees the new one alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.form->findChildren<KurvenFenster*>(QStringLiteral("KurveSumme")).size(), 1);
}

TEST(Kurven, ZahlUeberDoubleIstKeinPunkt)
{
    // No axis reaches infinity: such a field is left out like an empty one, not drawn as 0.
    const QStringList liste{QStringLiteral("Kopf"),
                            QStringLiteral("01,1") + QString(400, u'0') + QStringLiteral(",6,,S")};
    const QList<KurvenDiagramm> d = kurvenJahr(werteJahrAus(QStringLiteral("Ja2011.csv"), liste));
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[0].reihen[0].werte.value(0), std::nullopt) << "gas";
    EXPECT_EQ(d[1].reihen[0].werte.value(0), 6.0) << "water";
    EXPECT_EQ(d[2].reihen[0].werte.value(0), std::nullopt) << "electricity: empty";
}

TEST(Kurven, JedeJahresdateiHatIhrenPlatzAufDerAchse)
{
    // A copy such as "Ja2008 - Kopie.csv" also reads as 2008; the chart axis would drop the
    // second "2008" and shift every later point onto the wrong year.
    QStringList liste{QStringLiteral("Kopf"), QStringLiteral("01,45,6,270,S,,,,,,,,,,")};
    const QList<JahresAuswertung> jahre{
        werteJahrAus(QStringLiteral("Ja2007.csv"), liste), werteJahrAus(QStringLiteral("Ja2008 - Kopie.csv"), liste),
        werteJahrAus(QStringLiteral("Ja2008.csv"), liste), werteJahrAus(QStringLiteral("Ja2009.csv"), liste)};
    // A year found once keeps its short label. As soon as two files give 2008, both fall back to
    // their full file names, not just the copy, so neither passes for the real year.
    const QStringList erwartet{"2007", "Ja2008 - Kopie.csv", "Ja2008.csv", "2009"};
    EXPECT_EQ(kurvenSumme(jahre)[0].kategorien, erwartet);
    EXPECT_EQ(kurvenPreis(jahre)[0].kategorien, erwartet);
    EXPECT_EQ(kurvenMonat(1, jahre)[2].kategorien, erwartet);
    // Built without a parent window, straight from the calculated diagrams; no Form6 is needed to
    // draw curves.
    KurvenFenster fenster(QStringLiteral("KurveSumme"), QStringLiteral("Kurve Summe"), kurvenSumme(jahre), nullptr);
    fenster.show();
    speichereBild(&fenster, QStringLiteral("kurve_summe_kopie"));
}
