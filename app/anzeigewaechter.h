#pragma once

#include <QString>

namespace warmex {

/// The line for a window start without a display: none named, or the one named cannot be opened.
[[nodiscard]] QString keineAnzeigeMeldung();

/// Watches the window start while the platform plug-in connects to the display. A display that is
/// named but cannot be opened (DISPLAY=:99 without a server) makes the plug-in end the program with
/// abort(), status 134 and a core dump, after a message about reinstalling the program; while a
/// watcher lives, that ends it with keineAnzeigeMeldung() and status 2 instead, as a start
/// without any display does. The plug-in's warnings are held back and passed on when the watcher
/// goes, so a start that works shows them as before.
class AnzeigeWaechter {
public:
    AnzeigeWaechter();
    ~AnzeigeWaechter();
    AnzeigeWaechter(const AnzeigeWaechter&) = delete;
    AnzeigeWaechter& operator=(const AnzeigeWaechter&) = delete;
};

}  // namespace warmex
