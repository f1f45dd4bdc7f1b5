// FensterPlatzieren on real windows of the offscreen screen: moved where the placement says,
// restored, closed, raised, found by title.
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/testkit.h"
#include "views/platzierung.h"
#include "views/widgets/fensterplatzieren.h"

using namespace warmex;

namespace {

/// A real top-level window of known size, shown on the offscreen screen.
struct Probe {
    QWidget w;
    // Both dimensions are odd, so centring on an even-sized area can end in a half pixel. The
    // events are processed here so that the window is really shown before a test reads its frame.
    explicit Probe(const QString& titel, QPoint pos = {37, 41})
    {
        w.setWindowTitle(titel);
        w.setFixedSize(403, 301);
        w.move(pos);
        w.show();
        QApplication::processEvents();
    }
    // Takes the frame size and screen as they are at the call, so call it after placing. The
    // numbers come from platzFuer itself: a match proves that the window was moved there, not that
    // the arithmetic is right.
    [[nodiscard]] Platz erwartet(std::uint8_t modus) const
    {
        const QSize s = w.frameGeometry().size();
        return platzFuer(modus, s.width(), s.height(), bildschirmVon(*w.screen()));
    }
    // Frame corner relative to its screen's origin, the form in which it is compared with a Platz.
    [[nodiscard]] QPoint ecke() const { return w.frameGeometry().topLeft() - w.screen()->geometry().topLeft(); }
};

}  // namespace

TEST(FensterPlatzieren, BewegtEinEchtesFensterWieBerechnet)
{
    Probe p(QStringLiteral("Probe A"));
    const QRect schirm = p.w.screen()->geometry();
    ASSERT_GT(schirm.width(), 403);

    // 0x42 (0x40 + 0x02) has to stay last: the topmost flag it sets outlives the later call with
    // mode 1, which is checked below.
    for (std::uint8_t modus : {1, 2, 4, 8, 16, 0x42}) {
        SCOPED_TRACE(int(modus));
        FensterPlatzieren(modus, QStringLiteral("Probe A"));
        const Platz e = p.erwartet(modus);
        EXPECT_EQ(p.ecke(), QPoint(e.x, e.y));
    }
    // The centre with the odd size in whole numbers of the screen, rounded to even.
    FensterPlatzieren(1, QStringLiteral("Probe A"));
    const QSize aussen = p.w.frameGeometry().size();
    // Worked out without platzFuer. nearbyint takes halves to the even neighbour: 198.5 gives 198,
    // 199.5 gives 200, where cutting off would give 199.
    EXPECT_EQ(p.ecke().x(), int(std::nearbyint((schirm.width() - aussen.width()) / 2.0)));
    EXPECT_EQ(p.ecke().y(), int(std::nearbyint((schirm.height() - aussen.height()) / 2.0)));
    EXPECT_TRUE(p.w.windowFlags() & Qt::WindowStaysOnTopHint) << "0x42 made it topmost, and it stays so";
    EXPECT_TRUE(p.w.isVisible());
}

TEST(FensterPlatzieren, ObenRechtsOhneZuoberstBleibtNormal)
{
    Probe p(QStringLiteral("Probe B"));
    FensterPlatzieren(0x02, QStringLiteral("Probe B"));
    EXPECT_FALSE(p.w.windowFlags() & Qt::WindowStaysOnTopHint);
    FensterPlatzieren(0x21, QStringLiteral("Probe B"));
    EXPECT_TRUE(p.w.windowFlags() & Qt::WindowStaysOnTopHint);
    // QWidget::setWindowFlags() hides a shown window, so setting the topmost flag must not leave
    // it hidden.
    EXPECT_TRUE(p.w.isVisible());
    // 0x21 is 0x20 + 1: the extra bit changes the stacking, and the place is still that of mode 1.
    const Platz e = p.erwartet(1);
    EXPECT_EQ(p.ecke(), QPoint(e.x, e.y));
}

TEST(FensterPlatzieren, UnbekannterTitelUndLeereAktionenTunNichts)
{
    Probe p(QStringLiteral("Probe C"));
    // Minimised beforehand, so that even a call that merely restored the window would show.
    p.w.showMinimized();
    QApplication::processEvents();
    const QPoint vorher = p.w.pos();

    FensterPlatzieren(1, QStringLiteral("Kein solches Fenster"));
    FensterPlatzieren(0, QStringLiteral("Kein solches Fenster"));
    FensterPlatzieren(1, QStringLiteral("Probe"));  // the whole title, not a part of it
    // Each mode combines several places (3 = 1 + 2, 5 = 1 + 4, 31 = all five). With 0x23 the
    // topmost bit has no effect either.
    for (std::uint8_t modus : {3, 5, 31, 0x23})
        FensterPlatzieren(modus, QStringLiteral("Probe C"));
    QApplication::processEvents();

    EXPECT_TRUE(p.w.isMinimized()) << "neither restored nor brought forward";
    EXPECT_TRUE(p.w.isVisible());
    EXPECT_EQ(p.w.pos(), vorher);
    EXPECT_FALSE(p.w.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(FensterPlatzieren, MinimiertesFensterWirdErstWiederhergestellt)
{
    Probe p(QStringLiteral("Probe D"));
    p.w.showMinimized();
    QApplication::processEvents();
    FensterPlatzieren(1, QStringLiteral("Probe D"));
    QApplication::processEvents();
    EXPECT_FALSE(p.w.isMinimized());
    EXPECT_EQ(p.w.size(), QSize(403, 301));
    const Platz e = p.erwartet(1);
    EXPECT_EQ(p.ecke(), QPoint(e.x, e.y));
}

TEST(FensterPlatzieren, SchliessenUndAktivesFenster)
{
    Probe a(QStringLiteral("Probe E"));
    Probe b(QStringLiteral("Probe F"));
    // Mode 0 closes the window; the widget is a member of the probe, so it can still be queried
    // afterwards.
    FensterPlatzieren(0, QStringLiteral("Probe E"));
    EXPECT_FALSE(a.w.isVisible());
    EXPECT_TRUE(b.w.isVisible());

    // Without a title the active window is meant.
    b.w.activateWindow();
    QApplication::processEvents();
    // Without this precondition the call without a title would act on some other window or none.
    ASSERT_EQ(QApplication::activeWindow(), &b.w);
    FensterPlatzieren(16);
    const Platz e = b.erwartet(16);
    EXPECT_EQ(b.ecke(), QPoint(e.x, e.y));
    EXPECT_EQ(zielFenster({}), &b.w);
}

TEST(FensterPlatzieren, TitelFindetAuchVerborgenesUndZeigtEs)
{
    QWidget sichtbar, verborgen;
    sichtbar.setWindowTitle(QStringLiteral("Doppelt"));
    verborgen.setWindowTitle(QStringLiteral("Doppelt"));
    sichtbar.show();
    EXPECT_EQ(zielFenster(QStringLiteral("Doppelt")), &sichtbar) << "a shown window comes first";

    // Placing a hidden window shows it, as restoring does.
    QWidget nurVerborgen;
    nurVerborgen.setWindowTitle(QStringLiteral("Verborgen"));
    nurVerborgen.setFixedSize(200, 100);
    // Starts away from the corner, so that ending at the screen's top left proves mode 4 moved it.
    nurVerborgen.move(50, 60);
    FensterPlatzieren(4, QStringLiteral("Verborgen"));
    EXPECT_TRUE(nurVerborgen.isVisible());
    EXPECT_EQ(nurVerborgen.frameGeometry().topLeft(), nurVerborgen.screen()->geometry().topLeft());
}
