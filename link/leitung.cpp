/*
 * Picks the line type once, at creation, by whether the COM1 entry parses as a network address.
 */
#include "link/leitung.h"

#include "kern/umgebung.h"
#include "link/geteilteleitung.h"
#include "link/netzadresse.h"
#include "link/netzleitung.h"

namespace warmex {

std::unique_ptr<Schnittstelle> erzeugeLeitung(Umgebung& umgebung, QObject* parent)
{
    if (const auto adresse = leseNetzAdresse(umgebung.portGeraete[1]))
        return std::make_unique<NetzLeitung>(umgebung, *adresse, parent);
    // No parsed address is not an error here; the entry counts as a device.
    return std::make_unique<GeteilteLeitung>(umgebung, parent);
}

}  // namespace warmex
