/*
 * Checks the archive viewer, which lists the day files of the archive folder and loads the chosen
 * one into the record list and the shared counters. The viewer is opened through the main window's
 * button and belongs to that window. Two cycles have to be called by hand: the viewer's refreshes
 * its file list and number boxes, while the main window's counts on and writes the day file.
 * Choosing a file reads it at once, but the boxes follow only at the viewer's next refresh.
 */
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

#include "app/widgets/form1.h"
#include "common/ansi.h"
#include "common/widgets/vbcontrols.h"
#include "kern/empfangspuffer.h"
#include "kern/tagesdateischreiber.h"
#include "kern/zustand.h"
#include "tests/testkit.h"
#include "views/tagesarchiv.h"
#include "views/widgets/form2.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// The program comes first because the main window is built from it. The viewer is a child of
// haupt, so form is only a borrowed pointer and goes stale once the viewer is closed.
struct Fenster {
    TestProgramm t;
    Form1 haupt{t.betrieb()};
    Form2* form = nullptr;

    explicit Fenster(bool ordnerAnlegen = true) : t(ordnerAnlegen)
    {
        // The text that the main window's first cycle would leave here, set in advance so that the
        // tests begin with a window past its start-up.
        t.z().PWert[0] = QStringLiteral("Anlauf IO");
        haupt.findChild<QPushButton*>(QStringLiteral("Command11"))->click();
        form = haupt.findChild<Form2*>(QStringLiteral("Form2"));
    }

    template <typename W>
    W* c(const char* name)
    {
        return steuerelement<W>(form, QString::fromLatin1(name));
    }
    QListWidget* datei() { return c<QListWidget>("File1"); }
    QStringList liste(const char* name)
    {
        QStringList s;
        for (int i = 0; i < c<QListWidget>(name)->count(); ++i)
            s.append(c<QListWidget>(name)->item(i)->text());
        return s;
    }
    // Returns an empty string unless exactly one file is selected, so comparing with a name also
    // proves that there is no second selection.
    QString gewaehlt()
    {
        const auto gewaehlte = datei()->selectedItems();
        return gewaehlte.size() == 1 ? gewaehlte.first()->text() : QString();
    }
    QString text(int nr) { return form->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(nr))->text(); }
    // Takes bytes, not a QString, so a test can write single-byte characters just as they stand in
    // a day file.
    void schreibe(const char* name, const QByteArray& text)
    {
        schreibeBytes(QDir(t.archiv()).filePath(QString::fromLatin1(name)), text);
    }
    /// Clicks a file of the list with the mouse.
    void klicke(const QString& name)
    {
        const auto treffer = datei()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(treffer.size(), 1) << name.toStdString();
        // The item's rectangle is in viewport coordinates, so the click has to go to the viewport
        // and not to the list itself. The window must be shown beforehand. The assertion above
        // leaves only this helper, not the calling test.
        const QRect r = datei()->visualItemRect(treffer.first());
        QTest::mouseClick(datei()->viewport(), Qt::LeftButton, {}, r.center());
    }
};

}  // namespace

TEST(Form2, FensterUndSteuerelemente)
{
    Fenster f;
    ASSERT_NE(f.form, nullptr) << "the main window's Archiv button opens the viewer";
    Form2& w = *f.form;
    EXPECT_EQ(w.windowTitle(), "Archiv");
    EXPECT_EQ(w.size(), QSize(tw(9765), tw(6855)));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed border";
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(w.isWindow());
    EXPECT_EQ(w.parentWidget(), &f.haupt) << "a child window stays out of the task bar";
    EXPECT_EQ(w.windowType(), Qt::Dialog);
    EXPECT_FALSE(w.isModal());

    struct Teil {
        const char* name;
        const char* text;
        QRect twips;
    };
    // Positions are relative to the parent. That is why Text1 and Text10 share 1440, 480: they sit
    // in different frames.
    const Teil teile[] = {
        {"Frame1", "Brenner", {120, 240, 2295, 3495}},
        {"Frame2", "Warmexspumpe", {2520, 240, 2295, 3495}},
        {"Frame3", "Wasserpumpe", {4920, 240, 2295, 3495}},
        {"Frame4", "Temperatur", {7320, 240, 2295, 3495}},
        {"File1", nullptr, {120, 3840, 2295, 2235}},
        {"List1", nullptr, {2520, 3840, 7095, 2010}},
        {"Command3", "Löschen", {2520, 5760, 7095, 375}},
        {"Label11", nullptr, {120, 6120, 2295, 255}},
        {"Command2", "Laden von der Warmex", {120, 6360, 2295, 375}},
        {"Command1", "<<< &Zurück", {8640, 6360, 975, 375}},
        {"Text1", nullptr, {1440, 480, 735, 285}},
        {"Text5", nullptr, {1440, 840, 735, 285}},
        {"Text9", nullptr, {1440, 1560, 735, 285}},
        {"Text16", nullptr, {1440, 2280, 735, 285}},
        {"Text21", nullptr, {1440, 3000, 735, 285}},
        {"Text10", nullptr, {1440, 480, 615, 285}},
        {"Text12", nullptr, {1440, 1200, 615, 285}},
        {"Text13", nullptr, {1440, 2280, 615, 285}},
        {"Text15", nullptr, {1440, 3000, 615, 285}},
    };
    for (const Teil& t : teile) {
        SCOPED_TRACE(t.name);
        auto* wid = f.c<QWidget>(t.name);
        ASSERT_NE(wid, nullptr);
        const QRect& r = t.twips;
        EXPECT_EQ(wid->geometry(), QRect(tw(r.x()), tw(r.y()), tw(r.width()), tw(r.height())));
        if (auto* g = qobject_cast<QGroupBox*>(wid); g && t.text) {
            EXPECT_EQ(g->title(), QString::fromUtf8(t.text));
        }
        if (auto* k = qobject_cast<QPushButton*>(wid); k && t.text) {
            EXPECT_EQ(k->text(), QString::fromUtf8(t.text));
        }
    }
    // The boxes sit in their frames.
    EXPECT_EQ(f.c<QLineEdit>("Text6")->parentWidget()->objectName(), "Frame2");
    EXPECT_EQ(f.c<QLineEdit>("Text19")->parentWidget()->objectName(), "Frame3");
    EXPECT_EQ(f.c<QLineEdit>("Text14")->parentWidget()->objectName(), "Frame4");

    QStringList beschriftungen;
    for (const QLabel* l : w.findChildren<QLabel*>())
        beschriftungen.append(l->text());
    for (const char* s :
         {"Laufzeit [min]", "Schaltungen", "Verbrauch [qm]", "Verbrauch [KWh]", "Vorlauftemperatur [°C]",
          "Wassertemperatur [°C)", "Wohnraum [°C]", "Aussen [°C]", "Max", "Min", "8 Uhr"})
        EXPECT_TRUE(beschriftungen.contains(QString::fromUtf8(s))) << s;
    // contains() above cannot see a missing repetition, so captions that occur more than once are
    // counted.
    EXPECT_EQ(beschriftungen.count(QStringLiteral("Max")), 4);
    EXPECT_EQ(beschriftungen.count(QStringLiteral("Verbrauch [KWh]")), 2);
    EXPECT_EQ(f.c<QLabel>("Label11")->text(), QDir::toNativeSeparators(f.t.archiv()));

    // Before any file has been read.
    EXPECT_EQ(f.text(10), "0,");
    EXPECT_EQ(f.text(13), "0");
    EXPECT_EQ(f.text(1), "0000");
    EXPECT_EQ(f.text(3), "000.000");

    // Pressing "Archiv" again shows the same window.
    f.haupt.findChild<QPushButton*>(QStringLiteral("Command11"))->click();
    EXPECT_EQ(f.haupt.findChildren<Form2*>().size(), 1);
}

TEST(Form2, TagLadenAnzeigenUndWeiterzaehlen)
{
    Fenster f;
    // The string is broken after \xB0 because a hex escape takes every hex digit that follows, and
    // the C of the unit would be read as part of it. The single byte B0 must show as a degree sign
    // in the list.
    f.schreibe("A110523.csv", "23.05.11;23:10:05;A004;34;[min] Time Brenner\r\n"
                              "23.05.11;23:10:05;A006;-12;[\xB0"
                              "C] Temperatur min. Innen\r\n"
                              "23.05.11;23:10:05;A009;-5;[\xB0"
                              "C] Temperatur min. Aussen\r\n");
    f.form->Timer1_Timer();
    ASSERT_EQ(f.liste("File1"), QStringList{"A110523.csv"});
    f.form->show();
    f.klicke(QStringLiteral("A110523.csv"));
    // The first 18 characters of each line are replaced: the date is built from the file name,
    // A110523 giving 23.05.11, and the time becomes 23:59:59 instead of the 23:10:05 in the file.
    EXPECT_EQ(f.liste("List1"), (QStringList{"23.05.11;23:59:59;A004;34;[min] Time Brenner",
                                             QStringLiteral("23.05.11;23:59:59;A006;-12;[°C] Temperatur min. Innen"),
                                             QStringLiteral("23.05.11;23:59:59;A009;-5;[°C] Temperatur min. Aussen")}));
    // The counter is set by the click itself; the boxes need the refresh that follows. The
    // consumption is 0.03 for each minute, so 34 minutes give 001.020. The -12 appears as -1,2 in
    // Text11, whereas Text14 shows its -5 without a comma.
    EXPECT_EQ(f.t.z().BrennerMinuten, 34);
    f.form->Timer1_Timer();
    EXPECT_EQ(f.text(1), "0034");
    EXPECT_EQ(f.text(3), "001.020");
    EXPECT_EQ(f.text(11), "-1,2");
    EXPECT_EQ(f.text(14), "-5");
    speichereBild(f.form, QStringLiteral("form2"));

    // The counters count on from the file's values.
    f.haupt.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    f.haupt.findChild<QPushButton*>(QStringLiteral("Command7"))->click();
    for (int i = 0; i < 60; ++i)
        f.haupt.Timer1_Timer();
    f.form->Timer1_Timer();
    EXPECT_EQ(f.text(1), "0035");
    EXPECT_EQ(f.text(2), "0001");

    // "Löschen" empties the list only.
    f.c<QPushButton>("Command3")->click();
    EXPECT_TRUE(f.liste("List1").isEmpty());
    f.form->Timer1_Timer();
    EXPECT_EQ(f.text(1), "0035");
    EXPECT_EQ(f.text(11), "-1,2");

    // Closed and opened again, the day's temperatures are still there; the list is not.
    f.c<QPushButton>("Command1")->click();
    // Closing deletes the viewer through a deferred event, and no event loop runs here to deliver
    // it. Without this line the old window would still be found as a child and taken for the new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.haupt.findChild<Form2*>(), nullptr);
    f.haupt.findChild<QPushButton*>(QStringLiteral("Command11"))->click();
    f.form = f.haupt.findChild<Form2*>(QStringLiteral("Form2"));
    ASSERT_NE(f.form, nullptr);
    EXPECT_EQ(f.text(11), "-1,2");
    EXPECT_TRUE(f.liste("List1").isEmpty());
    EXPECT_TRUE(f.gewaehlt().isEmpty());
}

TEST(Form2, BreiteZahlenZeigenIhrenAnfang)
{
    // Weeks of burner time: the consumption no longer fits its box. The box must show the
    // leading digits, or "1200.000" would read as "200.000".
    Fenster f;
    // At 0.03 for each minute, 40000 minutes make 1200.000, one digit more than the usual three
    // before the point.
    f.t.z().BrennerMinuten = 40000;
    f.form->show();
    f.form->Timer1_Timer();
    auto* box = f.c<QLineEdit>("Text3");
    ASSERT_EQ(box->text(), "1200.000");
    ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width() - 6) << "the case needs a full box";
    // A QLineEdit scrolls to keep its cursor in view, so a cursor at 0 is what makes the start of
    // the number visible.
    EXPECT_EQ(box->cursorPosition(), 0);
    speichereBild(f.form, QStringLiteral("form2-breit"));
}

TEST(Form2, DateilisteFolgtDemOrdnerUndBehaeltDieAuswahl)
{
    Fenster f;
    f.schreibe("A110523.csv", "23.05.11;23:10:05;A004;34;x\r\n");
    f.schreibe("A110524.csv", "24.05.11;23:10:05;A004;50;x\r\n");
    f.form->Timer1_Timer();
    EXPECT_EQ(f.liste("File1"), (QStringList{"A110523.csv", "A110524.csv"}));
    EXPECT_TRUE(f.gewaehlt().isEmpty());
    EXPECT_EQ(f.t.z().BrennerMinuten, 0) << "listing reads nothing";

    // The keyboard moves the selection without a mouse click; that reads the file as well.
    f.datei()->setCurrentRow(1);
    EXPECT_EQ(f.t.z().BrennerMinuten, 50);

    // New files, one sorting in front of the selected one: the selection stays on its file and
    // the file is not read again.
    f.t.z().BrennerMinuten = 51;
    f.schreibe("A110522.csv", "22.05.11;23:10:05;A004;1;x\r\n");
    f.schreibe("readme", "012345678901234567frei\r\n");
    f.form->Timer1_Timer();
    EXPECT_EQ(f.liste("File1"), (QStringList{"A110522.csv", "A110523.csv", "A110524.csv", "readme"}));
    EXPECT_EQ(f.gewaehlt(), "A110524.csv");
    EXPECT_EQ(f.t.z().BrennerMinuten, 51);

    // Any file lists its lines; the prefix comes from whatever stands in its name.
    f.datei()->setCurrentRow(3);
    // The name is cut at fixed places, year from the second character, month from the fourth and
    // day from the sixth. For readme this gives ea, dm and e. The 18 digits at the start of the
    // line are dropped and frei remains.
    EXPECT_EQ(f.liste("List1"), QStringList{"e.dm.ea;23:59:59;frei"});

    // The selected file vanishes: the list loses it and the selection, the counters stay.
    QFile::remove(QDir(f.t.archiv()).filePath(QStringLiteral("readme")));
    f.form->Timer1_Timer();
    EXPECT_EQ(f.liste("File1"), (QStringList{"A110522.csv", "A110523.csv", "A110524.csv"}));
    EXPECT_TRUE(f.gewaehlt().isEmpty());
    EXPECT_EQ(f.t.z().BrennerMinuten, 51);

    // A file removed between listing and click: the record list empties, nothing else changes.
    f.datei()->setCurrentRow(-1);
    QFile::remove(QDir(f.t.archiv()).filePath(QStringLiteral("A110522.csv")));
    f.datei()->setCurrentRow(0);
    EXPECT_TRUE(f.liste("List1").isEmpty());
    EXPECT_EQ(f.t.z().BrennerMinuten, 51);
}

TEST(Form2, OhneArchivordner)
{
    Fenster f(false);
    ASSERT_NE(f.form, nullptr);
    f.form->Timer1_Timer();
    EXPECT_TRUE(f.liste("File1").isEmpty());
    EXPECT_TRUE(f.t.letzterFehler.isEmpty());
    // The folder appears later, with a file in it.
    f.schreibe("A110523.csv", "23.05.11;23:10:05;A004;34;x\r\n");
    f.form->Timer1_Timer();
    EXPECT_EQ(f.liste("File1"), QStringList{"A110523.csv"});
}

TEST(Form2, LadenVonDerWarmex)
{
    // In simulation the request is answered at once; the main window's next cycle writes the
    // day's file, and the viewer lists it at its next refresh.
    Fenster f;
    f.t.z().SimModus = 1;
    f.c<QPushButton>("Command2")->click();
    EXPECT_TRUE(f.t.puffer().text().contains(QStringLiteral("A000")));
    f.haupt.Timer1_Timer();
    f.form->Timer1_Timer();
    // 31 June is not a calendar date, yet it appears in both the file name and the line prefix.
    // The date is carried as text, and a calendar check on the way would break this case.
    ASSERT_EQ(f.liste("File1"), QStringList{"A110631.csv"});
    f.datei()->setCurrentRow(0);
    EXPECT_EQ(f.liste("List1").size(), 14) << "A001 to A014";
    EXPECT_EQ(f.liste("List1").value(3), "31.06.11;23:59:59;A004;34;[min] Time Brenner");
    f.form->Timer1_Timer();
    EXPECT_EQ(f.text(3), "001.020");
    EXPECT_EQ(f.text(9), "000.042");
    EXPECT_EQ(f.text(10), "44,");
    EXPECT_EQ(f.text(14), "248");
}

TEST(Form2, MausUndTastaturWaehlenDieDatei)
{
    Fenster f;
    f.schreibe("A110523.csv", "23.05.11;23:10:05;A004;23;x\r\n");
    f.schreibe("A110524.csv", "24.05.11;23:10:05;A004;24;x\r\n");
    f.form->Timer1_Timer();
    f.form->show();
    // Works out the place anew at each call, because the rectangle belongs to a row and not to a
    // certain file.
    auto mitte = [&](int zeile) { return f.datei()->visualItemRect(f.datei()->item(zeile)).center(); };

    f.klicke(QStringLiteral("A110524.csv"));
    EXPECT_EQ(f.t.z().BrennerMinuten, 24);
    // A second click on the chosen file reads it again.
    f.t.z().BrennerMinuten = 99;
    f.klicke(QStringLiteral("A110524.csv"));
    EXPECT_EQ(f.t.z().BrennerMinuten, 24);

    // Dragging to another file chooses and reads that one.
    QWidget* vp = f.datei()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, mitte(1));
    QTest::mouseMove(vp, mitte(0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, mitte(0));
    EXPECT_EQ(f.gewaehlt(), "A110523.csv");
    EXPECT_EQ(f.t.z().BrennerMinuten, 23);
    // A single line shows that reading a file replaces the record list and does not add to what
    // the press on the other row had loaded.
    EXPECT_EQ(f.liste("List1"), QStringList{"23.05.11;23:59:59;A004;23;x"});

    // The keyboard moves the choice as well.
    f.datei()->setFocus();
    QTest::keyClick(f.datei(), Qt::Key_Down);
    EXPECT_EQ(f.gewaehlt(), "A110524.csv");
    EXPECT_EQ(f.t.z().BrennerMinuten, 24);
}
