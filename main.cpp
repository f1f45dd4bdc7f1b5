// Warmex: the main window, or with --headless the service, for one home heating controller.
#include "app/befehlszeile.h"
#include "app/start.h"
#include "app/widgets/fensterstart.h"
#include "common/speicherrueckgabe.h"

int main(int argc, char* argv[])
{
    warmex::halteGrosseBloeckeEinzeln();
    // Without a window the program runs on the core application alone: no display, no platform
    // plug-in.
    if (warmex::hatOhneFenster(argc, argv))
        return warmex::starteOhneFenster(argc, argv);
    return warmex::starteFenster(argc, argv);
}
