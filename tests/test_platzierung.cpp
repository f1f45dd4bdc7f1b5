// Where a window goes for each placement mode, on a screen of given size and twips per pixel.
#include <gtest/gtest.h>

#include "tests/testkit.h"
#include "views/platzierung.h"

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
