/*
 * Checks where a window lands for a mode byte, first as plain arithmetic over a table and then on
 * real Qt windows. The table tests feed aktionFuer, zuoberstFuer and platzFuer directly with
 * made-up screens. The window tests call FensterPlatzieren, which finds its window by title or
 * takes the active one, and compare the frame's corner with what platzFuer gives for the real
 * screen. The arithmetic proved by the table is thus the yardstick for the windows. The Probe
 * windows carry distinct titles, so that a call reaches just the one it means.
 */
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/testkit.h"
#include "views/platzierung.h"
#include "views/widgets/fensterplatzieren.h"

using namespace warmex;

namespace {

// One row of the table: the input is the mode, the screen and the window size in pixels, the rest
// is the expected result. The place is compared only in rows that expect Platzieren, so the others
// leave it as {}.
struct Fall {
    std::uint8_t modus;
    int schirmB, schirmH;  // pixels
    double tpp;  // twips per pixel, both directions
    int w, h;
    FensterAktion aktion;
    Platz platz;
    bool zuoberst;
};

// Builds the screen as platzFuer takes it, with its size in twips: 1024 pixels at 15 twips each
// become 15360, which platzFuer has to turn back into pixels.
Bildschirm schirm(int b, int h, double tpp) { return {b * tpp, h * tpp, tpp, tpp}; }

}  // namespace

TEST(Platzierung, Tabelle)
{
    using A = FensterAktion;
    // The bits 1, 2, 4, 8 and 16 mean centre, top right, top left, bottom right and bottom left,
    // and two of them together do nothing. With 2, the bit 0x40 makes the window topmost and
    // lowers it to y = 28, but with 0x20 set as well (0x62) it stays topmost at y = 0.
    const Fall faelle[] = {
        // The five actions on 1024 x 768 at 15 twips per pixel.
        {1, 1024, 768, 15, 400, 300, A::Platzieren, {312, 234}, false},
        {2, 1024, 768, 15, 400, 300, A::Platzieren, {624, 0}, false},
        {4, 1024, 768, 15, 400, 300, A::Platzieren, {0, 0}, false},
        {8, 1024, 768, 15, 400, 300, A::Platzieren, {624, 468}, false},
        {16, 1024, 768, 15, 400, 300, A::Platzieren, {0, 468}, false},
        // Half pixels go to the even neighbour, across and down.
        {1, 1024, 768, 15, 403, 300, A::Platzieren, {310, 234}, false},  // 310.5
        {1, 1024, 768, 15, 401, 300, A::Platzieren, {312, 234}, false},  // 311.5
        {1, 1024, 768, 15, 400, 301, A::Platzieren, {312, 234}, false},  // 233.5
        {1, 1024, 768, 15, 400, 303, A::Platzieren, {312, 232}, false},  // 232.5
        // The topmost bit and the 28-pixel top.
        {0x21, 1024, 768, 15, 400, 300, A::Platzieren, {312, 234}, true},
        {0x42, 1024, 768, 15, 400, 300, A::Platzieren, {624, 28}, true},
        {0x62, 1024, 768, 15, 400, 300, A::Platzieren, {624, 0}, true},
        {0x02, 1024, 768, 15, 400, 300, A::Platzieren, {624, 0}, false},
        {0x41, 1024, 768, 15, 400, 300, A::Platzieren, {312, 234}, false},  // 0x40 belongs to action 2 only
        {0x48, 1024, 768, 15, 400, 300, A::Platzieren, {624, 468}, false},
        {0x88, 1024, 768, 15, 400, 300, A::Platzieren, {624, 468}, false},  // 0x80 means nothing
        // Other screens and pixel factors; a factor is taken as a whole number.
        {8, 1920, 1080, 15, 640, 480, A::Platzieren, {1280, 600}, false},
        {1, 1280, 1024, 12, 515, 357, A::Platzieren, {382, 334}, false},  // 382.5, 333.5
        {16, 800, 600, 14.6, 100, 50, A::Platzieren, {0, 534}, false},  // 8760 / 15 - 50 = 534
        // A window larger than the screen goes off its top-left.
        {1, 800, 600, 15, 1001, 700, A::Platzieren, {-100, -50}, false},  // -100.5
        // Close, and the codes that do nothing at all.
        {0, 1024, 768, 15, 400, 300, A::Schliessen, {}, false},
        {0x20, 1024, 768, 15, 400, 300, A::Schliessen, {}, true},
        {0x80, 1024, 768, 15, 400, 300, A::Schliessen, {}, false},
        {3, 1024, 768, 15, 400, 300, A::Nichts, {}, false},
        {5, 1024, 768, 15, 400, 300, A::Nichts, {}, false},
        {31, 1024, 768, 15, 400, 300, A::Nichts, {}, false},
        {0xFF, 1024, 768, 15, 400, 300, A::Nichts, {}, true},
    };
    for (const Fall& f : faelle) {
        // The cast makes the mode print as a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << "modus " << int(f.modus) << ", screen " << f.schirmB << "x" << f.schirmH
                                        << "@" << f.tpp << ", window " << f.w << "x" << f.h);
        EXPECT_EQ(aktionFuer(f.modus), f.aktion);
        EXPECT_EQ(zuoberstFuer(f.modus), f.zuoberst);
        if (f.aktion == A::Platzieren) {
            const Platz p = platzFuer(f.modus, f.w, f.h, schirm(f.schirmB, f.schirmH, f.tpp));
            EXPECT_EQ(p.x, f.platz.x);
            EXPECT_EQ(p.y, f.platz.y);
        }
    }
}

// A factor of 0.2 becomes 0 as a whole number, just like the plain 0 for the other direction. The
// result must then be the corner 0, 0, not a division by zero.
TEST(Platzierung, PixelfaktorNullTeiltNicht)
{
    EXPECT_EQ(platzFuer(1, 400, 300, {15360, 11520, 0.2, 0}), (Platz{0, 0}));
}

namespace {

/// A real top-level window of known size, shown on the offscreen screen.
struct Probe {
    QWidget w;
    explicit Probe(const QString& titel, QPoint pos = {37, 41})
    {
        w.setWindowTitle(titel);
        // The odd width makes the centre fall on a half pixel on a screen of even width: without a
        // frame, (800 - 403) / 2 = 198.5 must become 198.
        w.setFixedSize(403, 301);
        w.move(pos);
        w.show();
        QApplication::processEvents();
    }
    // Uses the outer size with the frame, as it is at the time of the call, so the tests ask for
    // it after placing the window.
    [[nodiscard]] Platz erwartet(std::uint8_t modus) const
    {
        const QSize s = w.frameGeometry().size();
        return platzFuer(modus, s.width(), s.height(), bildschirmVon(*w.screen()));
    }
    // Counted from the screen's own corner, because platzFuer knows no screen offset.
    [[nodiscard]] QPoint ecke() const { return w.frameGeometry().topLeft() - w.screen()->geometry().topLeft(); }
};

}  // namespace

TEST(FensterPlatzieren, BewegtEinEchtesFensterWieBerechnet)
{
    Probe p(QStringLiteral("Probe A"));
    const QRect schirm = p.w.screen()->geometry();
    ASSERT_GT(schirm.width(), 403);

    // 0x42 has to come last: the call with mode 1 after the loop carries no topmost bit, and the
    // check of the flag shows that it does not take the state away again.
    for (std::uint8_t modus : {1, 2, 4, 8, 16, 0x42}) {
        SCOPED_TRACE(int(modus));
        FensterPlatzieren(modus, QStringLiteral("Probe A"));
        const Platz e = p.erwartet(modus);
        EXPECT_EQ(p.ecke(), QPoint(e.x, e.y));
    }
    // The centre with the odd size in whole numbers of the screen, rounded to even.
    FensterPlatzieren(1, QStringLiteral("Probe A"));
    const QSize aussen = p.w.frameGeometry().size();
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
    EXPECT_TRUE(p.w.isVisible());
    const Platz e = p.erwartet(1);
    EXPECT_EQ(p.ecke(), QPoint(e.x, e.y));
}

TEST(FensterPlatzieren, UnbekannterTitelUndLeereAktionenTunNichts)
{
    Probe p(QStringLiteral("Probe C"));
    // Minimized first, so that a call that wrongly acts on this window shows up as a restored one.
    p.w.showMinimized();
    QApplication::processEvents();
    const QPoint vorher = p.w.pos();

    FensterPlatzieren(1, QStringLiteral("Kein solches Fenster"));
    FensterPlatzieren(0, QStringLiteral("Kein solches Fenster"));
    FensterPlatzieren(1, QStringLiteral("Probe"));  // the whole title, not a part of it
    // 3, 5 and 31 combine several places. 0x23 adds the topmost bit to 3, and since there is no
    // action, the flag must not be set either.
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
    FensterPlatzieren(0, QStringLiteral("Probe E"));
    EXPECT_FALSE(a.w.isVisible());
    EXPECT_TRUE(b.w.isVisible());

    // Without a title the active window is meant.
    b.w.activateWindow();
    QApplication::processEvents();
    // Without this, the call without a title could act on another window and the checks below
    // would mean nothing.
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
    // Starts away from the corner, so that arriving there proves the move.
    nurVerborgen.move(50, 60);
    FensterPlatzieren(4, QStringLiteral("Verborgen"));
    EXPECT_TRUE(nurVerborgen.isVisible());
    EXPECT_EQ(nurVerborgen.frameGeometry().topLeft(), nurVerborgen.screen()->geometry().topLeft());
}
