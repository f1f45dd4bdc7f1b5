/*
 * Routes a request by SimModus: 0 sends it through com, 1 hands it to SimAntwort, any other value
 * drops it.
 */
#include "app/empfangspuffer.h"
#include "app/kontext.h"
#include "app/simulation.h"
#include "app/zustand.h"
#include "link/fsscom.h"

namespace warmex {

void SendeAnfrage(Kontext& k, QStringView zeichen)
{
    if (k.zustand.SimModus == 0)
        k.com.ComSende(zeichen);
    else if (k.zustand.SimModus == 1)
        SimAntwort(k.puffer, zeichen);
}

}  // namespace warmex
