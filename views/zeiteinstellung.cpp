/*
 * Picks the command that opens the date and time settings, with one branch compiled per platform.
 * Programs are looked up only through `finde`, so the choice depends on the two arguments alone.
 * Nothing is started here; the caller runs the result.
 */
#include "views/zeiteinstellung.h"

#include <algorithm>
#include <vector>

namespace warmex {

namespace {

struct Kandidat {
    const char* desktop;  // as XDG_CURRENT_DESKTOP names it, upper case
    const char* programm;
    QStringList argumente;
};

}  // namespace

std::optional<Befehl> zeitEinstellung(const QString& desktop, const std::function<QString(const QString&)>& finde)
{
#ifdef Q_OS_WIN
    (void)desktop;
    // rundll32 parses its own command line, so the applet's name keeps its quotes.
    const QString rundll = finde(QStringLiteral("rundll32"));
    // The bare name stands in when the lookup fails, so this branch always returns a command.
    return Befehl{rundll.isEmpty() ? QStringLiteral("rundll32") : rundll,
                  {},
                  QStringLiteral("shell32.dll,Control_RunDLL \"timedate.cpl\"")};
#elif defined(Q_OS_MACOS)
    (void)desktop;
    const QString open = finde(QStringLiteral("open"));
    if (open.isEmpty())
        return std::nullopt;
    return Befehl{open, {QStringLiteral("/System/Library/PreferencePanes/DateAndTime.prefPane")}, {}};
#else
    // Table order is the order of trial within a desktop and among the rest: for KDE,
    // systemsettings comes before kcmshell5.
    std::vector<Kandidat> kandidaten = {
        {"KDE", "systemsettings", {QStringLiteral("kcm_clock")}},
        {"KDE", "kcmshell5", {QStringLiteral("clock")}},
        {"GNOME", "gnome-control-center", {QStringLiteral("datetime")}},
        {"X-CINNAMON", "cinnamon-settings", {QStringLiteral("calendar")}},
        {"UNITY", "unity-control-center", {QStringLiteral("datetime")}},
        {"MATE", "time-admin", {}},
        {"XFCE", "time-admin", {}},
    };
    // Upper case matches the table's spelling: "ubuntu:GNOME" becomes UBUNTU and GNOME.
    const QStringList eigene = desktop.toUpper().split(u':', Qt::SkipEmptyParts);
    // Only moves the matching entries to the front, keeping the order inside both groups. With
    // GNOME, gnome-control-center is tried first, then systemsettings and the others, so a foreign
    // tool still serves as a fallback.
    std::stable_partition(kandidaten.begin(), kandidaten.end(),
                          [&](const Kandidat& k) { return eigene.contains(QLatin1String(k.desktop)); });
    for (const Kandidat& k : kandidaten) {
        const QString pfad = finde(QString::fromLatin1(k.programm));
        if (!pfad.isEmpty())
            return Befehl{pfad, k.argumente, {}};
    }
    return std::nullopt;
#endif
}

}  // namespace warmex
