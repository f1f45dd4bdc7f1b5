// The main window's mode and on/off buttons: the flags and counters they set, the colours they
// paint, and that none of them reaches the controller.
#include <QCoreApplication>
#include <QPushButton>
#include <QStringList>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <pty.h>
#include <unistd.h>

#include "app/widgets/form1.h"
#include "common/widgets/vbcontrols.h"
#include "kern/anfrage.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/zustand.h"
#include "link/fsscom.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

/// The controller's side of a pseudo terminal: COM1 is its slave side.
struct Regler {
    // Stays -1 when no terminal could be opened, which tells the destructor that there is nothing
    // to close.
    int master = -1;
    QString geraet;

    Regler()
    {
        int slave = -1;
        std::array<char, 128> name{};
        // The two null pointers leave the terminal settings and the window size at their defaults.
        // On failure geraet stays empty, which a test can check.
        if (openpty(&master, &slave, name.data(), nullptr, nullptr) == 0) {
            ::close(slave);  // the program opens it by name
            // Without O_NONBLOCK the read loop below would hang as soon as nothing is waiting. The
            // flags already set are fetched first so that they are kept.
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
            geraet = QString::fromLocal8Bit(name.data());
        }
    }
    ~Regler()
    {
        if (master >= 0)
            ::close(master);
    }
    // A copy would close the same descriptor a second time.
    Regler(const Regler&) = delete;
    Regler& operator=(const Regler&) = delete;

    /// Everything the program has written so far.
    QByteArray empfangen() const
    {
        // Writes still queued in Qt's event loop have to go out first, or an empty result would
        // prove nothing.
        QCoreApplication::processEvents();
        QByteArray alles;
        std::array<char, 256> puffer{};
        for (;;) {
            const ssize_t n = ::read(master, puffer.data(), puffer.size());
            // An error ends the loop just as an end of file does: nothing waiting on the
            // non-blocking master, or no program holding the other side open. Either way the
            // result is what was read up to then.
            if (n <= 0)
                break;
            // The bytes are not terminated by a null, so exactly n of them are taken.
            alles.append(puffer.data(), n);
        }
        // Reading takes the bytes off the terminal, so a second call returns only what was written
        // after the first.
        return alles;
    }
};

// The order of the members matters: the program needs the terminal's name and the window needs the
// program's Betrieb. They are destroyed in reverse, so the window goes first and the terminal
// last.
struct Fenster {
    Regler regler;
    TestProgramm t{true, regler.geraet};
    Form1 form{t.betrieb()};

    Fenster()
    {
        // The start-up request of the first cycle is not what these tests are about.
        t.z().PWert[0] = QStringLiteral("Anlauf IO");
    }

    /// Runs steps: a button name clicks that button, "Z<n>" runs n one-second cycles.
    void fuehreAus(const QStringList& schritte)
    {
        for (const QString& s : schritte) {
            if (s.startsWith(u'Z')) {
                // The timer's handler is called directly, so "Z120" runs 120 cycles at once
                // instead of taking two minutes.
                for (int i = s.mid(1).toInt(); i > 0; --i)
                    form.Timer1_Timer();
            } else {
                // Buttons are found by object name. A failed ASSERT leaves only this method, so
                // the caller's checks still run afterwards.
                auto* knopf = form.findChild<QPushButton*>(s);
                ASSERT_NE(knopf, nullptr) << s.toStdString();
                // click() runs the connected slots before it returns, so flags and colours can be
                // checked at once.
                knopf->click();
            }
        }
    }
    std::uint32_t farbe(const char* name) { return form.findChild<VbKnopf*>(QString::fromLatin1(name))->backColor(); }
    std::uint32_t fuellung(const char* name) { return form.findChild<VbForm*>(QString::fromLatin1(name))->fillColor(); }
};

/// The three mode flags as one triple (winter, emergency, summer).
std::array<std::int32_t, 3> modi(const Zustand& z) { return {z.WinterEin, z.NotEin, z.SommerEin}; }

}  // namespace

TEST(LokaleModi, KnoepfeUndMinutenUeberDasHauptfenster)
{
    using A = std::array<std::int32_t, 3>;
    // One sequence of steps on a fresh window, and what must hold after the last of them.
    struct Fall {
        const char* name;
        QStringList schritte;
        std::function<void(Fenster&)> pruefe;
    };
    const Fall faelle[] = {
        {"Winter einmal",
         {"Command2"},
         [](Fenster& f) {
             // A flag that is on holds -1, not 1. The parentheses around A{...} keep the macro
             // from splitting its argument at the commas.
             EXPECT_EQ(modi(f.t.z()), (A{-1, 0, 0}));
             EXPECT_EQ(f.farbe("Command2"), Gruen);
             EXPECT_EQ(f.farbe("Command3"), Menueleiste);
             EXPECT_EQ(f.farbe("Command4"), Menueleiste);
         }},
        {"Winter zweimal",
         {"Command2", "Command2"},
         [](Fenster& f) {
             // A second press of the active mode's button switches it off and leaves no mode set.
             EXPECT_EQ(modi(f.t.z()), (A{0, 0, 0}));
             EXPECT_EQ(f.farbe("Command2"), Menueleiste);
         }},
        {"Not nach Winter, Ein wird ignoriert",
         {"Command2", "Command3", "Command7", "Command9", "Command6"},
         [](Fenster& f) {
             const Zustand& z = f.t.z();
             // Emergency replaces winter without winter being switched off first. The three
             // presses that follow find no winter mode and are ignored.
             EXPECT_EQ(modi(z), (A{0, -1, 0}));
             EXPECT_EQ(f.farbe("Command3"), Gruen);
             EXPECT_EQ(f.farbe("Command2"), Menueleiste);
             EXPECT_EQ(f.farbe("Command4"), Menueleiste);
             // A flag is 0 or -1, so the sum is 0 only when all three are off.
             EXPECT_EQ(z.BrennerEin + z.HeizpumpeEin + z.WasserpumpeEin, 0);
             EXPECT_EQ(z.BrennerSchaltungen + z.HeizpumpeSchaltungen + z.WasserpumpeSchaltungen, 0);
             EXPECT_EQ(f.fuellung("Shape3"), Weiss) << "an ignored press paints nothing";
         }},
        {"Sommer nach Not",
         {"Command3", "Command4"},
         [](Fenster& f) {
             EXPECT_EQ(modi(f.t.z()), (A{0, 0, -1}));
             EXPECT_EQ(f.farbe("Command4"), Gruen);
             EXPECT_EQ(f.farbe("Command2"), Menueleiste);
             EXPECT_EQ(f.farbe("Command3"), Menueleiste);
         }},
        {"Brenner zweimal Ein zaehlt 2",
         {"Command2", "Command7", "Command7"},
         [](Fenster& f) {
             EXPECT_EQ(f.t.z().BrennerEin, -1);
             // Presses of the on button are counted, not changes of state: the second one finds
             // the burner already on and still counts.
             EXPECT_EQ(f.t.z().BrennerSchaltungen, 2);
             EXPECT_EQ(f.fuellung("Shape4"), Gruen);
         }},
        {"Brenner Aus zaehlt nicht",
         {"Command2", "Command7", "Command8", "Command8"},
         [](Fenster& f) {
             EXPECT_EQ(f.t.z().BrennerEin, 0);
             EXPECT_EQ(f.t.z().BrennerSchaltungen, 1);
             // An output switched off by hand is painted in Menueleiste, not in the white of one
             // that was never pressed.
             EXPECT_EQ(f.fuellung("Shape4"), Menueleiste);
         }},
        {"Heizpumpe Ein",
         {"Command2", "Command9"},
         [](Fenster& f) {
             EXPECT_EQ(f.t.z().HeizpumpeEin, -1);
             EXPECT_EQ(f.t.z().HeizpumpeSchaltungen, 1);
             EXPECT_EQ(f.t.z().BrennerSchaltungen, 0);
             EXPECT_EQ(f.fuellung("Shape3"), Gruen);
         }},
        {"Heizpumpe Aus",
         {"Command2", "Command9", "Command10"},
         [](Fenster& f) {
             EXPECT_EQ(f.t.z().HeizpumpeEin, 0);
             EXPECT_EQ(f.fuellung("Shape3"), Menueleiste);
         }},
        {"Heizpumpe Aus ohne Winter malt nichts",
         {"Command2", "Command9", "Command2", "Command10"},
         [](Fenster& f) {
             // The second Command2 switches winter off, so Command10 is ignored and the pump keeps
             // both its flag and its colour.
             EXPECT_EQ(f.t.z().HeizpumpeEin, -1);
             EXPECT_EQ(f.fuellung("Shape3"), Gruen);
         }},
        {"Wasserpumpe Ein",
         {"Command2", "Command6"},
         [](Fenster& f) {
             EXPECT_EQ(f.t.z().WasserpumpeEin, -1);
             EXPECT_EQ(f.t.z().WasserpumpeSchaltungen, 1);
             EXPECT_EQ(f.fuellung("Shape2"), Gruen);
         }},
        {"Wasserpumpe Aus ohne Winter graut nur den Kreis",
         {"Command2", "Command6", "Command2", "Command5"},
         [](Fenster& f) {
             EXPECT_EQ(f.t.z().WasserpumpeEin, -1);
             // Unlike the heating pump, the circle is repainted even though the press leaves the
             // flag at -1. Colour and flag differ here, and the test holds on to that.
             EXPECT_EQ(f.fuellung("Shape2"), Menueleiste);
         }},
        {"Wasser Tag",
         {"Command13"},
         [](Fenster& f) {
             // The hot-water day flag needs no mode: no Command2 comes before it.
             EXPECT_EQ(f.t.z().WasserTagEin, -1);
             EXPECT_EQ(f.fuellung("Shape5"), Gruen);
         }},
        {"Wasser Tag dann Nacht",
         {"Command13", "Command14"},
         [](Fenster& f) {
             EXPECT_EQ(f.t.z().WasserTagEin, 0);
             EXPECT_EQ(f.fuellung("Shape5"), Menueleiste);
         }},
        {"Heizen Tag und Nacht tun nichts",
         {"Command17", "Command18"},
         [](Fenster& f) {
             EXPECT_EQ(f.t.z().WasserTagEin, 0);
             EXPECT_EQ(f.farbe("Command17"), Gruen);
             EXPECT_EQ(f.farbe("Command18"), Knopfflaeche);
         }},
        {"120 Zyklen mit Brenner geben 2 Minuten",
         {"Command2", "Command7", "Z120"},
         [](Fenster& f) {
             // Every 60 cycles make one minute, so 120 give 2. The pumps were never switched on
             // and stay at 0.
             EXPECT_EQ(f.t.z().BrennerMinuten, 2);
             EXPECT_EQ(f.t.z().HeizpumpeMinuten, 0);
             EXPECT_EQ(f.t.z().WasserpumpeMinuten, 0);
         }},
        {"erst der 60. Zyklus zaehlt",
         {"Command2", "Command9", "Command6", "Z59"},
         [](Fenster& f) {
             // 59 cycles leave the counter at 0, and the single call below is the 60th, which
             // brings it to 1.
             EXPECT_EQ(f.t.z().HeizpumpeMinuten, 0);
             f.form.Timer1_Timer();
             EXPECT_EQ(f.t.z().HeizpumpeMinuten, 1);
             EXPECT_EQ(f.t.z().WasserpumpeMinuten, 1);
         }},
        {"zaehlt nur was beim Schritt an ist",
         {"Z30", "Command2", "Command7", "Command9", "Z29", "Command10", "Z1"},
         [](Fenster& f) {
             // The 30 cycles before the burner went on count towards the minute: 30 + 29 + 1 = 60.
             // The burner gets a full minute for 30 cycles, while the pump, on for 29, gets none.
             EXPECT_EQ(f.t.z().BrennerMinuten, 1) << "switched on mid-minute, on at the step";
             EXPECT_EQ(f.t.z().HeizpumpeMinuten, 0) << "off again before the step";
         }},
        {"Winter aus stoppt das Zaehlen nicht",
         {"Command2", "Command7", "Command2", "Z60"},
         [](Fenster& f) { EXPECT_EQ(f.t.z().BrennerMinuten, 1); }},
        {"der naechste Zyklus malt nach dem Regler, die Zaehler bleiben",
         {"Command2", "Command7", "Command13", "Z1"},
         [](Fenster& f) {
             // No controller values yet: V008 empty means summer, outputs off, hot water at night.
             EXPECT_EQ(f.farbe("Command2"), Knopfflaeche);
             EXPECT_EQ(f.farbe("Command4"), Gruen);
             EXPECT_EQ(f.fuellung("Shape4"), Weiss);
             EXPECT_EQ(f.fuellung("Shape5"), Weiss);
             // The cycle repaints the window but leaves the local flags alone, so winter is still
             // set although the summer button is now green.
             EXPECT_EQ(modi(f.t.z()), (A{-1, 0, 0}));
             EXPECT_EQ(f.t.z().BrennerEin, -1);
             EXPECT_EQ(f.t.z().BrennerSchaltungen, 1);
             EXPECT_EQ(f.t.z().WasserTagEin, -1);
         }},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // A new window for each case, because modes, counters and the count of cycles would
        // otherwise carry over.
        Fenster f;
        f.fuehreAus(fall.schritte);
        fall.pruefe(f);
        EXPECT_TRUE(f.regler.empfangen().isEmpty()) << "nothing goes to the controller";
        EXPECT_TRUE(f.t.puffer().text().trimmed().isEmpty()) << "at most the blank the buffer starts with";
    }
}

TEST(LokaleModi, KeinKnopfStelltEineAnfrage)
{
    Fenster f;
    // Without a terminal the reads below would be empty whatever the buttons did.
    ASSERT_FALSE(f.regler.geraet.isEmpty());
    // In simulation every request would replace the buffer with a sample answer, so a buffer that
    // keeps the blank it starts with shows that no request was made at all, whichever way it
    // would have gone.
    for (const std::int16_t sim : {std::int16_t{0}, std::int16_t{1}}) {
        // The window is kept for both rounds, so the second starts from the modes and flags the
        // first one left behind.
        f.t.z().SimModus = sim;
        // These are all the buttons pressed in the table above, with Command2 a second time at the
        // end. No cycle runs in between, so whatever showed up would come from a button.
        f.fuehreAus({"Command2", "Command7", "Command9", "Command6", "Command8", "Command10", "Command5", "Command13",
                     "Command14", "Command17", "Command18", "Command3", "Command4", "Command2"});
        EXPECT_EQ(f.t.puffer().text(), " ");
        EXPECT_TRUE(f.regler.empfangen().isEmpty());
    }
    // The same line carries a real request once it is open, so the empty reads above mean something.
    if (f.t.k().com.istOffen()) {
        // The loop leaves simulation switched on, and a request would then be answered from a
        // sample instead of going out on the line.
        f.t.z().SimModus = 0;
        SendeAnfrage(f.t.k(), u"V");
        // The reads in the loop have emptied the terminal, so exactly this one letter must arrive.
        EXPECT_EQ(f.regler.empfangen(), "V");
    }
}
