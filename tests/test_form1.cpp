#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "app/empfangspuffer.h"
#include "app/simulation.h"
#include "app/widgets/form1.h"
#include "common/widgets/vbcontrols.h"
#include "link/widgets/form4.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

struct Fenster {
    TestProgramm t;
    Form1 form{t.k()};

    template <typename W>
    W* c(const char* name)
    {
        auto* w = form.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* name) { return c<QLineEdit>(name)->text(); }
    std::uint32_t farbe(const char* name) { return c<VbKnopf>(name)->backColor(); }
    std::uint32_t fuellung(const char* name) { return c<VbForm>(name)->fillColor(); }
};

}  // namespace

TEST(Form1, LadenUndErsterZyklusInDerSimulation)
{
    Fenster f;
    f.t.z().SimModus = 1;
    EXPECT_EQ(f.form.windowTitle(), "Warmex V250611");
    EXPECT_TRUE(f.t.z().PWert[0].isEmpty());
    EXPECT_TRUE(f.t.puffer().text().isEmpty()) << "Load issues no request";
    f.form.Timer1_Timer();
    EXPECT_EQ(f.t.z().PWert[0], "Anlauf IO");
    EXPECT_EQ(f.t.puffer().text(), SimText(u"P"));
    f.form.Timer1_Timer();
    EXPECT_EQ(f.t.z().PWert[1], "7:0:00");
    EXPECT_EQ(f.text("Text9"), "07:00:00");
    EXPECT_TRUE(f.t.puffer().text().isEmpty()) << "a hidden buffer is emptied by the cycle";
    f.form.Timer1_Timer();
    EXPECT_TRUE(f.t.puffer().text().isEmpty()) << "only the first cycle requests P";
    f.form.show();
    speichereBild(&f.form, QStringLiteral("form1"));
}
