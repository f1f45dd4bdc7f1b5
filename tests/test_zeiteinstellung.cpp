// Which program of the desktop sets the clock, for the About box's time button.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "tests/testkit.h"
#include "views/zeiteinstellung.h"

using namespace warmex;

// Runs zeitEinstellung against a lookup with a fixed set of installed programs, so the outcome
// hangs on the desktop string and not on the machine running the test.
TEST(ZeitEinstellung, WaehltDasProgrammDesDesktops)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    GTEST_SKIP() << "desktop programs are chosen on Linux and the BSDs only";
#else
    const QStringList vorhanden = {"gnome-control-center", "systemsettings", "time-admin"};
    // An empty result means not installed; a listed name comes back as the full path that the
    // table expects.
    const auto finde = [&](const QString& name) {
        return vorhanden.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    };
    struct Fall {
        const char* desktop;
        const char* programm;
        QStringList argumente;
    };
    // All three programs are present for each row, so "XFCE" must pick time-admin although
    // systemsettings is there too.
    const Fall faelle[] = {
        {"KDE", "/usr/bin/systemsettings", {"kcm_clock"}},
        {"GNOME", "/usr/bin/gnome-control-center", {"datetime"}},
        {"ubuntu:GNOME", "/usr/bin/gnome-control-center", {"datetime"}},
        {"XFCE", "/usr/bin/time-admin", {}},
        {"", "/usr/bin/systemsettings", {"kcm_clock"}},  // no desktop named: the list's order
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.desktop);
        const auto b = zeitEinstellung(QString::fromLatin1(f.desktop), finde);
        // Ends the test here on an empty optional, since the next lines dereference it.
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->programm, QString::fromLatin1(f.programm));
        EXPECT_EQ(b->argumente, f.argumente);
    }
    // A known desktop without an installed program gives no value.
    EXPECT_FALSE(zeitEinstellung(QStringLiteral("KDE"), [](const QString&) { return QString(); }).has_value());
#endif
}
