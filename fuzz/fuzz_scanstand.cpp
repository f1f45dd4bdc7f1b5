// The cycle's kept scan over a receive buffer that grows, is edited anywhere and replaced, cycle
// after cycle: every cycle gives exactly what a full scan of the same text gives.
#include <cstdint>

#include "fuzz/fuzzhilfe.h"
#include "tests/scanvergleich.h"

using namespace warmex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    vergleich::Spiel spiel;
    pruefe(spiel.spiele(QByteArrayView(daten, qsizetype(laenge))));
    return 0;
}
