#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace warmex {

/// A program to start with its arguments, never through a shell.
struct Befehl {
    QString programm;
    QStringList argumente;
    /// Windows only: the command line after the program's name, passed as it stands.
    QString windowsZeile;
};

/// The desktop's date and time settings. On Windows the control panel applet; elsewhere the first
/// settings program that `finde` locates (a path, or empty when missing), those of the desktop
/// named in `desktop` (XDG_CURRENT_DESKTOP, ":"-separated) first. Nothing when none is found.
[[nodiscard]] std::optional<Befehl> zeitEinstellung(const QString& desktop,
                                                    const std::function<QString(const QString&)>& finde);

}  // namespace warmex
