// Answers arriving in arbitrary pieces over arbitrary cycles, with the hidden buffer's emptying
// keeping what may still be arriving: the kept text is always the tail of what was there, begins
// with an answer (or is a line cut short), stays within its limits, and goes once nothing more
// arrives.
#include <QString>
#include <cstdint>

#include "common/ansi.h"
#include "fuzz/fuzzhilfe.h"
#include "kern/antworthalter.h"
#include "kern/empfangspuffer.h"
#include "kern/zyklusscan.h"

using namespace warmex;

namespace {

void zyklus(EmpfangsPuffer& puffer, AntwortHalter& halter, WerteTabelle& p, WerteTabelle& v, ArchivZeilen& a)
{
    QString vorher = puffer.text();
    halter.vorDemScan(puffer);
    pruefe(vorher.endsWith(puffer.text()));
    scanZyklus(puffer.text(), p, v, a, [](const QString&) {});
    vorher = puffer.text();
    halter.leere(puffer);
    const QString& jetzt = puffer.text();
    if (!jetzt.isEmpty()) {
        pruefe(vorher.endsWith(jetzt));
        pruefe(jetzt.size() <= AntwortHalter::HoechstensZeichen);
        // An answer, or a line cut short that may become one.
        pruefe(letzterAntwortAnfang(jetzt) == 0
               || (!jetzt.contains(u'\n') && jetzt.size() <= AntwortHalter::HoechstensZeile));
        pruefe(halter.zyklen() >= 1 && halter.zyklen() <= AntwortHalter::HoechstensZyklen);
    }
    // What arrives next goes behind it.
    pruefe(puffer.position() == jetzt.size() && puffer.anker() == jetzt.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    // Pieces are separated by a 0xFF byte; the byte after it says how many cycles run first.
    EmpfangsPuffer puffer;
    AntwortHalter halter;
    WerteTabelle p, v;
    ArchivZeilen a;
    std::size_t anfang = 0;
    while (anfang <= laenge) {
        std::size_t ende = anfang;
        while (ende < laenge && daten[ende] != 0xFF)
            ++ende;
        puffer.einfuegen(vonAnsi(QByteArrayView(daten + anfang, qsizetype(ende - anfang))));
        const int zyklen = ende + 1 < laenge ? 1 + daten[ende + 1] % 4 : 1;
        for (int i = 0; i < zyklen; ++i)
            zyklus(puffer, halter, p, v, a);
        anfang = ende + 2;
    }
    for (int i = 0; i < AntwortHalter::HoechstensZyklen; ++i)
        zyklus(puffer, halter, p, v, a);
    pruefe(puffer.text().isEmpty());
    return 0;
}
