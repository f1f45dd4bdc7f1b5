#pragma once

#include "kern/archivscan.h"
#include "kern/werte.h"

namespace warmex {

/// The scans of one cycle in their order: ScanWerte for "P" and for "V", then ScanArchiv, with
/// the keys of all three families found in a single pass over the buffer, which may be large
/// while the receive buffer window is open.
struct ZyklusFunde {
    /// The offsets of the first "P001" and of the first "V001", or -1.
    qsizetype p001 = -1;
    qsizetype v001 = -1;
};
ZyklusFunde scanZyklus(const Textteile& puffer, WerteTabelle& PWert, WerteTabelle& VWert, ArchivZeilen& AZeile,
                       const std::function<void(const QString&)>& MakeArchiv);

}  // namespace warmex
