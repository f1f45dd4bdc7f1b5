/*
 * Tests the parameter window Form5: its lists and layout after loading, the refresh of its eleven
 * boxes from the table PWert, the request button, closing, and how the main window Form1 opens it.
 * Cases that need values write raw strings into PWert with setze and then call Timer1_Timer
 * directly, so no test waits for the timer to run out. The button Command2 only asks for data and
 * enables the timer; the boxes change at the next Timer1_Timer, which disables the timer again.
 * The last two cases start from Form1 and use no Fenster.
 */
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/widgets/form1.h"
#include "common/widgets/vbcontrols.h"
#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "tests/testkit.h"
#include "views/platzierung.h"
#include "views/widgets/fensterplatzieren.h"
#include "views/widgets/form5.h"
#include "views/widgets/frmabout.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// Holds a test program and one Form5 built on it, so t must be declared before form. The plain
// pointer form dangles once the window has deleted itself, while lebt turns null at that moment;
// lebt is the one to ask whether the window still exists.
struct Fenster {
    TestProgramm t;
    Form5* form = new Form5(t.k());
    QPointer<Form5> lebt{form};

    // Deletes through lebt, not form: if the window closed and deleted itself during the test,
    // lebt is null and the delete does nothing, where form would be freed twice. The body runs
    // before t is destroyed, so the window still has its program while it goes.
    ~Fenster() { delete lebt.data(); }

    QComboBox* box(const char* name) { return steuerelement<QComboBox>(form, QString::fromLatin1(name)); }
    QString text(const char* name) { return box(name)->currentText(); }
    // Reads the items, not the edit field, so a value shown as text only, such as 52 in Combo1,
    // does not turn up here.
    QStringList eintraege(const char* name)
    {
        QStringList l;
        for (int i = 0; i < box(name)->count(); ++i)
            l << box(name)->itemText(i);
        return l;
    }
    // nr is the index in PWert itself, without an offset: setze(3, ...) feeds Combo1. The window
    // shows nothing of it until Timer1_Timer runs.
    void setze(int nr, const char* wert) { t.z().PWert[std::size_t(nr)] = QString::fromUtf8(wert); }
};

// Sorted by the PWert entry that each box shows, from 1 for Combo6 to 11 for Combo11, not by the
// number in the name.
const char* const alleBoxen[]
    = {"Combo6", "Combo7", "Combo1", "Combo2", "Combo3", "Combo4", "Combo5", "Combo8", "Combo9", "Combo10", "Combo11"};

}  // namespace

TEST(Form5, LadenFuelltDieListenUndStelltDenZeitgeber)
{
    Fenster f;
    EXPECT_EQ(f.form->windowTitle(), "Parameter für AT Mega");
    // Loading starts the timer and leaves the boxes empty; the loop at the end of this test relies
    // on no refresh having run yet.
    EXPECT_TRUE(f.form->timer1().isEnabled());
    EXPECT_EQ(f.form->timer1().interval(), 3000);

    // The items have two digits in every part, so a received time such as 7:0:00 matches one only
    // after it has been brought into this form.
    const QStringList morgens = {"04:00:00", "04:30:00", "05:00:00", "05:30:00", "06:00:00", "06:30:00",
                                 "07:00:00", "07:30:00", "08:00:00", "08:30:00", "09:00:00", "09:30:00"};
    const QStringList abends = {"17:00:00", "17:30:00", "18:00:00", "18:30:00", "19:00:00", "19:30:00",
                                "20:00:00", "20:30:00", "21:00:00", "21:30:00", "22:00:00", "22:30:00"};
    EXPECT_EQ(f.eintraege("Combo6"), morgens);
    EXPECT_EQ(f.eintraege("Combo8"), morgens);
    EXPECT_EQ(f.eintraege("Combo7"), abends);
    EXPECT_EQ(f.eintraege("Combo9"), abends);
    EXPECT_EQ(f.eintraege("Combo1"), QStringList({"35", "40", "45", "50", "55", "60"}));
    EXPECT_EQ(f.eintraege("Combo2"), QStringList({"10", "15", "20"}));
    EXPECT_EQ(f.eintraege("Combo3"), QStringList({"10", "15", "20", "25", "30"}));
    EXPECT_EQ(f.eintraege("Combo4"), QStringList({"60", "90", "120", "150", "180", "210", "240"}));
    EXPECT_EQ(f.eintraege("Combo5"), QStringList({"60", "90", "120", "150", "180", "210", "240", "270", "300"}));
    EXPECT_EQ(f.eintraege("Combo10"), QStringList({"18.0", "19.0", "20.0", "21.0", "22.0", "23.0", "24.0"}));
    EXPECT_EQ(f.eintraege("Combo11"), QStringList({"16.0", "16.5", "17.0", "17.5", "18.0", "18.5", "19.0", "19.5"}));

    for (const char* name : alleBoxen) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(f.box(name)->isEditable());
        EXPECT_TRUE(f.text(name).isEmpty()) << "nothing shown before the first refresh";
        EXPECT_EQ(f.box(name)->size(), QSize(tw(1095), tw(315)));
    }
}

TEST(Form5, PlaetzeInFensterUndRahmen)
{
    Fenster f;
    EXPECT_EQ(f.form->size(), QSize(tw(7710), tw(5355)));
    auto* frame1 = f.form->findChild<QGroupBox*>(QStringLiteral("Frame1"));
    auto* frame2 = f.form->findChild<QGroupBox*>(QStringLiteral("Frame2"));
    // Fatal on purpose of the lines below, which dereference both pointers.
    ASSERT_TRUE(frame1 && frame2);
    EXPECT_EQ(frame1->title(), "Wasser");
    EXPECT_EQ(frame2->title(), "Warmex");
    EXPECT_TRUE(frame1->font().bold());
    EXPECT_EQ(frame1->geometry(), QRect(tw(120), tw(240), tw(3615), tw(3975)));
    EXPECT_EQ(frame2->geometry(), QRect(tw(3960), tw(240), tw(3615), tw(3975)));

    struct Platz {
        const char* name;
        QWidget* eltern;
        int links, oben;
    };
    // Positions count from the parent of each box. The four time boxes hang on the window and the
    // others on a frame, yet they line up: Combo6 at 2400 minus the 120 where Frame1 begins gives
    // 2280, the left edge of Combo1, and Combo8 at 6360 minus 3960 gives the 2400 of Combo10.
    const Platz plaetze[] = {
        {"Combo6", f.form, 2400, 480},   {"Combo7", f.form, 2400, 840},   {"Combo8", f.form, 6360, 480},
        {"Combo9", f.form, 6360, 840},   {"Combo1", frame1, 2280, 1080},  {"Combo2", frame1, 2280, 1680},
        {"Combo3", frame1, 2280, 2160},  {"Combo4", frame1, 2280, 2760},  {"Combo5", frame1, 2280, 3480},
        {"Combo10", frame2, 2400, 1080}, {"Combo11", frame2, 2400, 1440},
    };
    for (const Platz& p : plaetze) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(f.box(p.name)->parentWidget(), p.eltern);
        EXPECT_EQ(f.box(p.name)->pos(), QPoint(tw(p.links), tw(p.oben)));
    }

    struct Beschriftung {
        const char* name;
        QWidget* eltern;
        const char* text;
        int links, oben;
    };
    const Beschriftung labels[] = {
        {"Label1", frame1, "Tag", 120, 360},
        {"Label2", frame1, "Nacht", 120, 720},
        {"Label3", frame1, "Wassertemperatur [°C]", 120, 1200},
        {"Label4", frame1, "Maximale Brennerzeit [min]", 120, 1800},
        {"Label6", frame1, "Pausenzeit Brenner [min]", 120, 2280},
        {"Label5", frame1, "Zeit Vorlauf/Nachlauf[sec]", 120, 2880},
        {"Label7", frame1, "Maximale Wartezeit [min]", 120, 3600},
        {"Label8", frame2, "Tag", 120, 360},
        {"Label9", frame2, "Nacht", 120, 720},
        {"Label10", frame2, "Raumtemperatur Tag [°C]", 120, 1200},
        {"Label11", frame2, "Raumtemperatur Nacht [°C]", 120, 1560},
    };
    // 2280 is the smallest left edge of a box when measured inside its frame, so one limit serves
    // the labels of both frames.
    for (const Beschriftung& b : labels) {
        SCOPED_TRACE(b.name);
        auto* l = f.form->findChild<QLabel*>(QString::fromLatin1(b.name));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->parentWidget(), b.eltern);
        EXPECT_EQ(l->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(l->pos(), QPoint(tw(b.links), tw(b.oben)));
        // A label must not run under the box of its row.
        EXPECT_LE(l->geometry().right(), tw(2280));
    }

    auto* c2 = f.form->findChild<QPushButton*>(QStringLiteral("Command2"));
    auto* c1 = f.form->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c2->text(), "Laden von der Warmex");
    EXPECT_EQ(c1->text(), "<<< Zurück");
    EXPECT_EQ(c2->geometry(), QRect(tw(120), tw(4320), tw(1815), tw(375)));
    EXPECT_EQ(c1->geometry(), QRect(tw(6480), tw(4800), tw(1095), tw(375)));
}

TEST(Form5, AuffrischenAusPWert)
{
    Fenster f;
    // One answer with every kind of value: times to normalise, values in and outside the lists.
    f.setze(1, "7:0:00");
    f.setze(2, "19:0:00");
    f.setze(3, "52");
    f.setze(4, "15");
    f.setze(5, "30");
    f.setze(6, "90");
    f.setze(7, "300");
    f.setze(8, "7:0:00");
    f.setze(9, "21:0:00");
    f.setze(10, "21.0");
    f.setze(11, "16.5");
    // Entry 12 belongs to none of the eleven boxes, so its 99 must not appear in the table of
    // expected texts.
    f.setze(12, "99");
    f.form->Timer1_Timer();
    EXPECT_FALSE(f.form->timer1().isEnabled());

    // Only the four times change on the way, as 7:0:00 to 07:00:00. The rest has to arrive
    // character for character, so 21.0 keeps its zero.
    const std::pair<const char*, const char*> erwartet[] = {
        {"Combo6", "07:00:00"}, {"Combo7", "19:00:00"}, {"Combo1", "52"},    {"Combo2", "15"},
        {"Combo3", "30"},       {"Combo4", "90"},       {"Combo5", "300"},   {"Combo8", "07:00:00"},
        {"Combo9", "21:00:00"}, {"Combo10", "21.0"},    {"Combo11", "16.5"},
    };
    for (const auto& [name, text] : erwartet) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f.text(name), QString::fromLatin1(text));
        EXPECT_EQ(f.box(name)->lineEdit()->text(), QString::fromLatin1(text));
    }
    // The list starts at 04:00:00 and runs in half hours, so 07:00:00 is item (7 - 4) * 2 = 6. The
    // 52 lies between the items 50 and 55 and therefore has no index.
    EXPECT_EQ(f.box("Combo6")->currentIndex(), 6) << "a listed value selects its item";
    EXPECT_EQ(f.box("Combo1")->currentIndex(), -1) << "52 is shown as text only";
    EXPECT_EQ(f.box("Combo1")->count(), 6) << "and does not join the list";

    // The next refresh follows the table again, down to empty values.
    f.t.z().PWert = {};
    f.form->Timer1_Timer();
    for (const char* name : alleBoxen)
        EXPECT_TRUE(f.text(name).isEmpty()) << name;
}

TEST(Form5, Zeitnormierung)
{
    // Received text and shown text. Hour and minute are filled up to two digits, while a time
    // already in that form stays as it is. Text that is no time passes through unchanged, and an
    // empty value stays empty instead of turning into 00:00:00.
    const std::pair<const char*, const char*> faelle[] = {
        {"07:5:00", "07:05:00"},  {"7:5:00", "07:05:00"}, {"7:30:00", "07:30:00"},
        {"12:30:00", "12:30:00"}, {"abc", "abc"},         {"", ""},
    };
    Fenster f;
    // One window serves all cases, so each refresh also has to replace what the case before left
    // behind; with the empty value last, abc must vanish from the boxes.
    for (const auto& [wert, text] : faelle) {
        SCOPED_TRACE(wert);
        // These are the entries behind the four time boxes Combo6, Combo7, Combo8 and Combo9.
        for (int nr : {1, 2, 8, 9})
            f.setze(nr, wert);
        f.setze(3, wert);  // not a time box: shown as received
        f.form->Timer1_Timer();
        for (const char* name : {"Combo6", "Combo7", "Combo8", "Combo9"})
            EXPECT_EQ(f.text(name), QString::fromLatin1(text)) << name;
        EXPECT_EQ(f.text("Combo1"), QString::fromLatin1(wert));
    }
}

TEST(Form5, GetippterTextBleibtBisZumNaechstenAuffrischenUndGehtNirgendsHin)
{
    Fenster f;
    // In this mode a request leaves its answer in the receive buffer, as the test of Command2
    // shows. An empty buffer further down therefore means that nothing was asked.
    f.t.z().SimModus = 1;
    f.setze(3, "45");
    f.form->Timer1_Timer();
    ASSERT_EQ(f.box("Combo1")->currentIndex(), 2);

    f.form->show();
    QLineEdit* edit = f.box("Combo1")->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99"));
    // With the default insert policy of an editable QComboBox, Return would append the typed text
    // as a seventh item.
    QTest::keyClick(edit, Qt::Key_Return);
    // Item 1 is 15, while the entry behind Combo2 was not filled; the next refresh must wipe this
    // choice.
    f.box("Combo2")->setCurrentIndex(1);
    EXPECT_EQ(f.text("Combo1"), "99");
    EXPECT_EQ(f.box("Combo1")->count(), 6) << "typed text never becomes an item";
    EXPECT_TRUE(f.t.puffer().text().isEmpty()) << "nothing is requested or sent";

    // Same parameter as before: the box still shows the parameter again, not the typed text.
    f.form->Timer1_Timer();
    EXPECT_EQ(f.text("Combo1"), "45");
    EXPECT_TRUE(f.text("Combo2").isEmpty());
    EXPECT_TRUE(f.t.puffer().text().isEmpty());
}

TEST(Form5, LadenFragtPUndFrischtEinmalAuf)
{
    Fenster f;
    f.t.z().SimModus = 1;
    // Uses up the refresh pending since loading, so that a timer found enabled after the click can
    // only have been enabled by it.
    f.form->Timer1_Timer();
    ASSERT_FALSE(f.form->timer1().isEnabled());

    f.form->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    EXPECT_EQ(f.t.puffer().text(), simAntwortText(u"P")) << "the request P, and only that";
    EXPECT_TRUE(f.form->timer1().isEnabled());
    EXPECT_TRUE(f.text("Combo6").isEmpty()) << "the boxes wait for the timer";

    f.setze(1, "5:30:00");
    f.form->Timer1_Timer();
    EXPECT_FALSE(f.form->timer1().isEnabled()) << "one refresh per enabling";
    EXPECT_EQ(f.text("Combo6"), "05:30:00");
}

TEST(Form5, ZurueckSchliesstUndBild)
{
    Fenster f;
    f.t.z().PWert = {};
    f.setze(1, "6:0:00");
    f.setze(2, "22:0:00");
    f.setze(3, "52");
    f.setze(4, "20");
    f.setze(5, "15");
    f.setze(6, "120");
    f.setze(7, "240");
    f.setze(8, "6:30:00");
    f.setze(9, "21:30:00");
    f.setze(10, "20.0");
    f.setze(11, "17.5");
    f.form->Timer1_Timer();
    f.form->show();
    // The picture has to be taken before the click below, which destroys the window.
    speichereBild(f.form, QStringLiteral("form5"));

    f.form->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    // Closing only schedules the deletion, and no event loop runs here to carry it out, so the
    // pending deletions are delivered by hand. From here on form dangles and only lebt may be
    // used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.lebt.isNull()) << "closing unloads the window";
}

TEST(Form5, HauptfensterOeffnetParameterUndAbout)
{
    TestProgramm t;
    Form1 haupt(t.betrieb());
    haupt.Command12_Click();
    // Form5 is a child of the main window and is destroyed with haupt, so the test must not delete
    // it.
    auto* form5 = haupt.findChild<Form5*>();
    ASSERT_NE(form5, nullptr);
    EXPECT_TRUE(form5->isVisible());
    EXPECT_FALSE(form5->isModal());
    haupt.Command12_Click();
    EXPECT_EQ(haupt.findChildren<Form5*>().size(), 1) << "a second click shows the same window";

    haupt.Picture1_Click();
    auto* about = haupt.findChild<frmAbout*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "About Warmex.exe");

    // Both stay above the main window on a desktop: they are its dialogs, not windows of their own.
    for (QWidget* w : {static_cast<QWidget*>(form5), static_cast<QWidget*>(about)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->windowType(), Qt::Dialog);
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_EQ(w->windowHandle()->transientParent(), haupt.windowHandle());
    }
}

TEST(Form5, HauptfensterZentriertSichBeimAktivieren)
{
    TestProgramm t;
    Form1 haupt(t.betrieb());
    // A spot away from the centre, so that the last check can tell a window that was moved from
    // one that stayed.
    haupt.move(5, 7);
    haupt.show();
    haupt.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &haupt);
    haupt.Form_Activate();
    const QRect schirm = haupt.screen()->geometry();
    // The size with the frame counts, because the corner of the frame is compared below. The place
    // from platzFuer is relative to the screen; adding schirm.topLeft() keeps the sum right on a
    // screen that does not begin at 0, 0.
    const QSize aussen = haupt.frameGeometry().size();
    const Platz p = platzFuer(1, aussen.width(), aussen.height(), bildschirmVon(*haupt.screen()));
    EXPECT_EQ(haupt.frameGeometry().topLeft(), schirm.topLeft() + QPoint(p.x, p.y));
    EXPECT_NE(haupt.frameGeometry().topLeft(), QPoint(5, 7));
}
