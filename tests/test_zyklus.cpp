// The one-second cycle on its own, without a window.
#include <gtest/gtest.h>

#include "kern/empfangspuffer.h"
#include "kern/simulation.h"
#include "kern/zustand.h"
#include "kern/zyklus.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

TEST(Zyklus, AnlaufAnfrageEinmal)
{
    TestProgramm t;
    t.z().SimModus = 1;
    Zyklus zyklus(t.k());
    EXPECT_EQ(t.puffer().text(), "") << "nothing requested before the first cycle";
    zyklus.schritt(false);
    EXPECT_EQ(t.z().PWert[0], "Anlauf IO");
    EXPECT_EQ(t.puffer().text(), SimText(u"P"));
    zyklus.schritt(false);
    EXPECT_EQ(t.z().PWert[1], "7:0:00");
    EXPECT_TRUE(t.puffer().text().isEmpty()) << "the simulated answer is complete and goes";
    zyklus.schritt(false);
    EXPECT_TRUE(t.puffer().text().isEmpty()) << "only the first cycle requests P";
}

TEST(Zyklus, EmpfangsanzeigeUndMinutenschritt)
{
    TestProgramm t;
    Zyklus zyklus(t.k());
    t.z().EmpfangsZaehler = 1;  // text has just arrived
    t.z().BrennerEin = -1;
    for (int n = 1; n <= 60; ++n) {
        const ZyklusErgebnis e = zyklus.schritt(false);
        EXPECT_EQ(e.empfang, n <= 23) << n;
        EXPECT_EQ(t.z().BrennerMinuten, n == 60 ? 1 : 0) << n;
        EXPECT_EQ(zyklus.sekunden(), n % 60) << n;
    }
}

TEST(Zyklus, PufferDesOffenenFenstersBleibt)
{
    TestProgramm t;
    Zyklus zyklus(t.k());
    const QString text = QStringLiteral("frei getippt\r\n") + SimText(u"V");
    t.puffer().setText(text);
    for (int n = 0; n < 3; ++n) {
        const ZyklusErgebnis e = zyklus.schritt(true);
        EXPECT_EQ(t.puffer().text(), text);
        EXPECT_EQ(e.reglerDatum, "01.07.11");
        EXPECT_EQ(e.reglerZeit, "08:04:41");
    }
    EXPECT_EQ(t.z().VWert[2], "-264");
    zyklus.schritt(false);
    EXPECT_TRUE(t.puffer().text().isEmpty());
}
