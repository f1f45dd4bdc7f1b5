/*
 * A single pass gathers the P, V and A keys into separate collectors, and ScanWerte and ScanArchiv
 * then work from those positions instead of searching the buffer again.
 */
#include "kern/zyklusscan.h"

namespace warmex {

ZyklusFunde scanZyklus(const Textteile& puffer, WerteTabelle& PWert, WerteTabelle& VWert, ArchivZeilen& AZeile,
                       const std::function<void(const QString&)>& MakeArchiv)
{
    ErsteSchluessel p, v;
    ArchivDurchgaenge a;
    bool pOffen = true, vOffen = true, aOffen = true;
    fuerJedenSchluessel(puffer, u"PVA", [&](const Schluesselfund& s) {
        switch (s.familie) {
        case u'P':
            pOffen = pOffen && p.nimm(s);
            break;
        case u'V':
            vOffen = vOffen && v.nimm(s);
            break;
        default:
            aOffen = aOffen && a.nimm(s);
            break;
        }
        // A family closes for good once its nimm returns false, and the pass is wanted while one
        // is open.
        return pOffen || vOffen || aOffen;
    });
    ZyklusFunde f;
    f.p001 = ScanWerte(puffer, p.pos, PWert);
    f.v001 = ScanWerte(puffer, v.pos, VWert);
    ScanArchiv(puffer, a, AZeile, MakeArchiv);
    return f;
}

}  // namespace warmex
