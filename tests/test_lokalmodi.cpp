// The local modes and on/off flags, as the main window's buttons set them, counted on by the
// running program's cycle.
#include <QString>
#include <gtest/gtest.h>
#include <limits>

#include "app/betrieb.h"
#include "kern/lokalmodi.h"
#include "kern/zustand.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

TEST(LokaleModi, ZaehlerBleibenAnIhrerObergrenze)
{
    // A daily file may load a counter at the top of its range; counting on must not wrap it.
    constexpr auto oben = std::numeric_limits<std::int32_t>::max();
    TestProgramm t;
    // The start-up request of the first cycle is not what this test is about.
    t.z().PWert[0] = QStringLiteral("Anlauf IO");
    Betrieb& betrieb = t.betrieb();
    betrieb.oeffneLeitung();
    Zustand& z = t.z();
    z.BrennerMinuten = oben;
    z.BrennerSchaltungen = oben;
    z.WasserpumpeMinuten = oben - 1;
    // Winter, then the burner and the hot-water pump on (the buttons Command2, Command7, Command6).
    ASSERT_EQ(WechsleBetrieb(z, 1), -1);
    (void)BrennerSchalten(z, -1);
    (void)WasserpumpeSchalten(z, -1);
    for (int i = 0; i < 120; ++i)
        (void)betrieb.schritt(false);
    EXPECT_EQ(z.BrennerMinuten, oben);
    EXPECT_EQ(z.BrennerSchaltungen, oben);
    EXPECT_EQ(z.WasserpumpeMinuten, oben);
}
