#include "link/msscom.h"

#include "kern/zustand.h"
#include "link/fsscom.h"

namespace warmex {

std::int16_t SchnittstelleInit(Zustand& zustand, Schnittstelle& com)
{
    for (int n = 1; n <= 4; ++n) {
        PortEintrag& e = zustand.PortTab[n];
        e.Baud = 9600;
        e.Paritaet = QStringLiteral("N");
        e.DatenBits = 8;
        e.StopBits = 1.0f;
        e.Name = QStringLiteral("COM %1").arg(n);
        e.ProtokollTyp = 0;
    }
    zustand.AktPort = 1;
    // Started in the simulation, the current entry says so, as the port dialog would have left it:
    // the dialog shows "Simulation", and its protocol options keep the simulation running.
    if (zustand.SimModus == 1)
        zustand.PortTab[zustand.AktPort].ProtokollTyp = 1;
    zustand.PortEinstellung = QStringLiteral("19200,N,8,1");
    const std::int16_t r = com.ComPortAuf();
    zustand.ZeilenNr = 1;
    return r;
}

void SchnittstelleEnde(Schnittstelle& com) { com.ComPortZu(); }

}  // namespace warmex
