/*
 * Routes a request by simulation mode; a simulated answer goes straight into the receive buffer,
 * without passing the serial line.
 */
#include "kern/anfrage.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/schnittstelle.h"
#include "kern/simulation.h"
#include "kern/zustand.h"

namespace warmex {

void SendeAnfrage(Kontext& k, QStringView zeichen)
{
    if (k.zustand.SimModus == 0)
        k.com.ComSende(zeichen);
    else if (k.zustand.SimModus == 1)
        SimAntwort(k.puffer, zeichen);
}

}  // namespace warmex
