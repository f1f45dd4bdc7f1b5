/*
 * Picks the kind of line by parsing the device text; whatever leseNetzAdresse does not accept is
 * taken as the name of a serial device, without a message here.
 */
#include "link/leitung.h"

#include "kern/umgebung.h"
#include "link/geteilteleitung.h"
#include "link/netzadresse.h"
#include "link/netzleitung.h"

namespace warmex {

std::unique_ptr<Schnittstelle> erzeugeLeitung(Zustand& zustand, Umgebung& umgebung, EmpfangsPuffer& puffer,
                                              QObject* parent)
{
    if (const auto adresse = leseNetzAdresse(umgebung.portGeraete[1]))
        return std::make_unique<NetzLeitung>(zustand, umgebung, puffer, *adresse, parent);
    return std::make_unique<GeteilteLeitung>(zustand, umgebung, puffer, parent);
}

}  // namespace warmex
