/*
 * Drives the about box frmAbout through its widgets: texts and places, the switch for the time
 * button, centring on activation and unloading by Ok. Fenster fills the program state first and
 * only then makes the form, so the values are in place whenever the form reads them. The first
 * three tests show or activate the box themselves, while the last moves the focus between windows
 * and another program.
 */
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "common/widgets/vbcontrols.h"
#include "kern/zustand.h"
#include "tests/echteanzeige.h"
#include "tests/testkit.h"
#include "views/platzierung.h"
#include "views/widgets/fensterplatzieren.h"
#include "views/widgets/frmabout.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// The destructor body runs before the members go, so the form is deleted while its program t still
// lives. The QPointer turns null when the form deletes itself, and the delete then does nothing.
struct Fenster {
    TestProgramm t;
    QPointer<frmAbout> form;

    explicit Fenster(std::int16_t zeitKnopf = 0)
    {
        // What the main window's Load sets.
        t.z().ProgName = QStringLiteral("Warmex.exe");
        t.z().ProgVersion = QStringLiteral("V250611");
        t.z().ZeitKnopfSichtbar = zeitKnopf;
        form = new frmAbout(t.k());
    }
    ~Fenster() { delete form.data(); }

    template <typename W>
    W* c(const char* name)
    {
        return steuerelement<W>(form, QString::fromLatin1(name));
    }
};

}  // namespace

TEST(frmAbout, LadenTexteUndPlaetze)
{
    Fenster f;
    f.form->show();
    EXPECT_EQ(f.form->windowTitle(), "About Warmex.exe");
    EXPECT_EQ(f.form->size(), QSize(tw(4965), tw(4590)));
    EXPECT_FALSE(f.form->windowFlags() & Qt::WindowCloseButtonHint) << "no control box";
    EXPECT_EQ(f.c<QLabel>("Label11")->text(), "Warmex.exe for 32 Bit Windows Development");
    EXPECT_EQ(f.c<QLabel>("Label4")->text(), "V250611");
    EXPECT_EQ(f.c<QPushButton>("Command1")->text(), "&Ok");
    EXPECT_EQ(f.c<QPushButton>("Command11")->text(), "System &Zeit ...");
    EXPECT_FALSE(f.c<QLabel>("Picture1")->pixmap().isNull());
    EXPECT_FALSE(f.form->windowIcon().isNull());

    // The QRects only carry x, y, width and height as arguments for tw(); they are not pixel
    // rectangles.
    const std::pair<const char*, QRect> plaetze[] = {
        {"Picture1", {120, 120, 495, 495}},     {"Label11", {840, 480, 3975, 255}},
        {"Label4", {840, 960, 2295, 255}},      {"Frame2", {120, 2760, 4695, 135}},
        {"Command11", {3360, 3480, 1455, 375}}, {"Command1", {3360, 4080, 1455, 375}},
    };
    for (const auto& [name, r] : plaetze)
        EXPECT_EQ(f.c<QWidget>(name)->geometry(), QRect(tw(r.x()), tw(r.y()), tw(r.width()), tw(r.height()))) << name;
    // The caption fits its label.
    auto* l11 = f.c<QLabel>("Label11");
    EXPECT_LE(l11->fontMetrics().horizontalAdvance(l11->text()), l11->width());
}

TEST(frmAbout, ZeitKnopfNachSchalter)
{
    // Zero hides the button and -1, 1 and 2 all show it, so a comparison with a single "true"
    // value would fail here.
    for (std::int16_t wert : {std::int16_t(0), std::int16_t(-1), std::int16_t(1), std::int16_t(2)}) {
        Fenster f(wert);
        f.form->show();
        EXPECT_EQ(f.c<QPushButton>("Command11")->isVisible(), wert != 0) << wert;
        EXPECT_TRUE(f.c<QPushButton>("Command1")->isVisible());
        if (wert == -1)
            speichereBild(f.form, QStringLiteral("frmabout-zeitknopf"));
        else if (wert == 0)
            speichereBild(f.form, QStringLiteral("frmabout"));
    }
}

TEST(frmAbout, AktivierenZentriertUndOkSchliesst)
{
    Fenster f;
    // Starts away from the centre, so that the position checked below cannot be the one it began
    // with.
    f.form->move(3, 5);
    f.form->show();
    f.form->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), f.form.data());
    f.form->Form_Activate();
    const QSize aussen = f.form->frameGeometry().size();
    // The place is worked out from the outer size, frame included, and is relative to the screen.
    // On a screen starting at x = 1920, a p.x of 700 means 2620.
    const Platz p = platzFuer(1, aussen.width(), aussen.height(), bildschirmVon(*f.form->screen()));
    EXPECT_EQ(f.form->frameGeometry().topLeft(), f.form->screen()->geometry().topLeft() + QPoint(p.x, p.y));
    EXPECT_FALSE(f.form->windowFlags() & Qt::WindowStaysOnTopHint);

    f.c<QPushButton>("Command1")->click();
    // A deferred deletion waits for the event loop, so it is flushed here before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.form.isNull()) << "Ok unloads the box";
}

// Centred whenever another window of the program hands the activation over, but left where the
// user put it when the user comes back to it from another program.
TEST(frmAboutAufEchterAnzeige, ZentriertNurWennDieAktivierungAusDemProgrammKommt)
{
    AUF_ECHTER_ANZEIGE();
    Fenster f;
    f.form->show();
    ASSERT_TRUE(wirdAktiv(*f.form));
    EXPECT_LE(abstandZurMitte(*f.form), 30) << "centred when first shown";

    const QPoint verschoben(5, 30);
    f.form->move(verschoben);
    // The window system may carry out a move later, so the test waits until the frame has really
    // arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.form->frameGeometry().topLeft() == verschoben; }, 5000));
    ASSERT_EQ(fokusBeiEinemAnderenProgramm(), "");
    ASSERT_TRUE(wirdAktiv(*f.form)) << "the focus did not come back";
    // Gives a late centring time to happen; checked at once, the old position could pass too
    // early.
    QTest::qWait(200);
    EXPECT_EQ(f.form->frameGeometry().topLeft(), verschoben) << "back from another program: stays where it was";

    // Without a parent, but in the same process, so closing it hands the activation over within
    // the program. The box still stands at (5, 30), so a distance of 0 proves a new centring.
    QWidget anderes;
    anderes.setWindowTitle(QStringLiteral("Noch ein Fenster"));
    anderes.resize(200, 100);
    anderes.show();
    ASSERT_TRUE(wirdAktiv(anderes));
    anderes.close();
    ASSERT_TRUE(wirdAktiv(*f.form));
    EXPECT_EQ(abstandZurMitte(*f.form), 0) << "another window of the program closed: centred again";
}
