#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "app/befehlszeile.h"
#include "app/datenordner.h"
#include "app/heimautomation.h"
#include "kern/umgebung.h"

class QCoreApplication;

namespace warmex {

/// True when the command line only asks for the help or version text, or for a password line.
[[nodiscard]] bool nurAuskunft(int argc, char* argv[]);

/// A window start's command line, checked before the display is opened (the platform plug-in
/// would abort the program with a message of its own): a wrong option or a malformed value (a
/// broker URL that does not parse) is answered first, then one line says that no display is
/// there. The exit status of a start that ends here.
[[nodiscard]] std::optional<int> pruefeVorAnzeige(int argc, char* argv[]);

/// Names the application as every start does.
void benenneAnwendung();

/// What a start has read before it builds the running program.
struct Start {
    Startwerte werte;
    /// The environment of the running program, from the start values and the data folder.
    Umgebung umgebung;
    Datenordner ordner;
    std::optional<MqttStart> mqtt;
};

/// The command line processed once the application is there (--help and --version end the
/// program in it), --hash-password answered, the settings read and laid under it, the data folder
/// chosen and what cannot be written there told. The start, or the exit status of a start that
/// ends here: --control without the window, a wrong setting.
[[nodiscard]] std::variant<Start, int> leseStart(const QCoreApplication& app, bool ohneFenster);

/// The start without a window: the core application alone (no display, no platform plug-in),
/// the running program and the service for it; the exit status.
[[nodiscard]] int starteOhneFenster(int& argc, char* argv[]);

}  // namespace warmex
